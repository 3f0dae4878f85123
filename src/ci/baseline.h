// The baseline: the known problems of a site, so that a run fails only on new ones. Its text is
// made to be kept under version control and read in a diff: a header comment line, then one
// problem a line, "PAGE<tab>LINK<tab>KIND", sorted by byte, each line once. Line numbers are left
// out, so that editing a page elsewhere changes nothing. In the names, "\\" stands for a
// backslash, "\t", "\n" and "\r" for a tab, a line feed and a carriage return, and "\xNN" (two
// lower-case hex digits) for any other byte below 20h or 7Fh, and for a "#" that begins a page
// name. Lines that begin with "#" and empty lines are comments.
#ifndef WEBTRAWL_CI_BASELINE_H_
#define WEBTRAWL_CI_BASELINE_H_

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ci/kinds.h"

namespace webtrawl::ci {

extern const char kBaselineHeader[];

// The line of a problem of `kind` in page `file` (empty for a root) about the link `value`.
std::string BaselineKey(std::string_view file, std::string_view value, Kind kind);

// The baseline's text of `keys` (lines of BaselineKey, in any order, repeats allowed): the
// header, then each key once, sorted, each ending with a line feed.
std::string BaselineText(std::vector<std::string> keys);

// Reads baseline text into `keys`. A carriage return at the end of a line is dropped, for a file
// edited on Windows. On a line that does not have three fields, or whose kind is not known,
// returns false with "line N: " and what is wrong in `error`.
bool ParseBaseline(std::string_view text, std::set<std::string>& keys, std::string& error);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_BASELINE_H_
