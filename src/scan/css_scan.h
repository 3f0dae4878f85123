// The links of CSS under /M: those of a stylesheet file, of a <style> element and of a style
// attribute, found by FindCssLinks and reported as the links of the file being scanned, so that
// they are classified, counted, checked and shown as that file's own. Each URL is taken as a
// browser takes it (AsUrl). An @import names a stylesheet: its link is recorded as one
// (ClassifyModernLink), so that the walk reads what it reaches as CSS in its turn.
#ifndef WEBTRAWL_SCAN_CSS_SCAN_H_
#define WEBTRAWL_SCAN_CSS_SCAN_H_

#include <cstdint>
#include <string_view>

#include "scan/scan_report.h"

namespace webtrawl::scan {

// The links of `css`, a stylesheet or the text of a <style> element that begins on
// `first_line`, each on the line of its own token.
void ScanStyleText(FileScan& scan, std::string_view css, std::uint32_t first_line);

// The links of a style attribute's value, all on `line` (the line of its tag, as for every other
// attribute). A declaration list holds no rules, so an @import in it is nothing.
void ScanStyleAttribute(FileScan& scan, std::string_view css, std::uint32_t line);

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_CSS_SCAN_H_
