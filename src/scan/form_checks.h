// The form checks on a link value about to be recorded. Each reports one problem of the scan's
// file on `line` when the value fails. The caller decides whether a check is made.
#ifndef WEBTRAWL_SCAN_FORM_CHECKS_H_
#define WEBTRAWL_SCAN_FORM_CHECKS_H_

#include <cstdint>
#include <string_view>

#include "scan/scan_report.h"

namespace webtrawl::scan {

// A component between slashes longer than 8 characters before its first dot or 3 after it, or a
// blank anywhere, up to the first "#": kNot83, pausing when Check83 is 2.
void ReportNot83(FileScan& scan, std::string_view value, std::uint32_t line);

// A letter A to Z before the first "#": kNotLowerCase, pausing when CheckUpperCase is 2.
void ReportNotLowerCase(FileScan& scan, std::string_view value, std::uint32_t line);

// An empty value: kValueEmpty, pausing.
void ReportEmptyValue(FileScan& scan, std::string_view value, std::uint32_t line);

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_FORM_CHECKS_H_
