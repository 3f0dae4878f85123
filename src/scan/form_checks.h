// The form checks on a link value about to be recorded. Each writes one problem (WriteProblem) for
// the file `name` and `line` when the value fails, and raises its counter after the line has been
// ended (so after any pause). The caller decides whether a check is made.
#ifndef WEBTRAWL_SCAN_FORM_CHECKS_H_
#define WEBTRAWL_SCAN_FORM_CHECKS_H_

#include <cstdint>
#include <string_view>

#include "common/run_context.h"

namespace webtrawl::scan {

// A component between slashes longer than 8 characters before its first dot or 3 after it, or a
// blank anywhere, up to the first "#": the "\" not 8.3" line, pausing when Check83 is 2; counts
// LinksOver83.
void ReportNot83(RunContext& run, std::string_view name, std::string_view value,
                 std::uint32_t line);

// A letter A to Z before the first "#": the "\" not lower case" line, pausing when CheckUpperCase
// is 2; counts LinksUpperCase.
void ReportNotLowerCase(RunContext& run, std::string_view name, std::string_view value,
                        std::uint32_t line);

// An empty value: the '"" value empty' line, ended with EndProblem; counts EmptyValues.
void ReportEmptyValue(RunContext& run, std::string_view name, std::string_view value,
                      std::uint32_t line);

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_FORM_CHECKS_H_
