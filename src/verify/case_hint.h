// Names that differ only in letter case: what a link in the wrong case would find on a host whose
// names are matched in any case, and finds nowhere on one that matches them exactly.
#ifndef WEBTRAWL_VERIFY_CASE_HINT_H_
#define WEBTRAWL_VERIFY_CASE_HINT_H_

#include <string>
#include <string_view>

namespace webtrawl::verify {

// The entry of the folder of `name` (a "/"-separated name relative to the working directory)
// whose name equals the last component of `name` when the letters A to Z and a to z are taken as
// equal, and differs from it; the first such entry in the folder's order. Empty when there is
// none, when the folder cannot be read, and on a system whose names are matched in any case
// (Windows), where the name itself is found.
std::string NameInOtherCase(std::string_view name);

// Whether `on_disk` is `written` in other letter case (and not `written` itself).
bool OtherCaseOnly(std::string_view written, std::string_view on_disk);

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_CASE_HINT_H_
