// Value classification and recording: decides what a value cut out of a tag is (ignored, an
// address with a scheme, a BASE HREF, or a relative link or anchor) and records relative links and
// anchors on the file's node.
#ifndef WEBTRAWL_SCAN_CLASSIFY_H_
#define WEBTRAWL_SCAN_CLASSIFY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "scan/attributes.h"
#include "scan/scan_report.h"

namespace webtrawl::scan {

// Classifies `value` (at most 255 characters) of the given kind found on `line` of the scan's
// file, and reports what it is to scan.report (a recorded text is valid for the call only: the
// report keeps a copy):
// - a value that begins with "!" is ignored;
// - from the first "?" on the value is dropped;
// - a Link or Anchor with a ":" is a kMakeRelative problem, a far URL (FarUrl, given the value
//   with its query) or a kLocal problem (written above Volubility 0, else Unwritten), and is not
//   recorded;
// - a Link is checked for a backslash (kBackslash) or else for 8.3 form and case (when Check83 /
//   CheckUpperCase are above 0); a Link or Anchor for being empty;
// - a Base value may change scan.CRD and scan.LinkPrefix, announcing what it does in " ?? " notes;
//   it is compared as written, and a CRD it sets has its dot segments removed
//   (RemoveDotSegments), so the files it reaches get the names that links written without them
//   give;
// - a Link (percent-decoded in one left-to-right pass) or an Anchor (cut to 20 characters) is
//   reported as LinkPrefix + value, whole (Link or Anchor).
void ClassifyValue(FileScan& scan, std::string_view value, RefKind kind, std::uint32_t line);

// True when the shorter of `a` and `b` is a prefix of the longer (so also when one is empty).
bool PrefixMatch(std::string_view a, std::string_view b);

// Reports `value`, a link to the author's own disk (a drive or "file:"), as "local?": a line that
// pauses under /:, or only counted at volubility 0.
void ReportLocal(FileScan& scan, std::string_view value, std::uint32_t line);

// Replaces each "%" at or after `from` followed by two hexadecimal digits by the byte they give,
// left to right in one pass: a byte produced by decoding is not read again ("%2541" gives "%41").
// A "%" without two hexadecimal digits after it stays.
void PercentDecode(std::string& value, std::size_t from = 0);

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_CLASSIFY_H_
