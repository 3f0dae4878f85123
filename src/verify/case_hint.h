// Names that differ only in letter case: what a link in the wrong case would find on a host whose
// names are matched in any case, and finds nowhere on one that matches them exactly.
#ifndef WEBTRAWL_VERIFY_CASE_HINT_H_
#define WEBTRAWL_VERIFY_CASE_HINT_H_

#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webtrawl::verify {

// Whether `on_disk` is `written` in other letter case (and not `written` itself).
bool OtherCaseOnly(std::string_view written, std::string_view on_disk);

// The folders looked in so far, each read once: a site of many missing names in one large folder
// costs one reading of the folder and a search a name.
class CaseHints {
 public:
  // The entry of the folder of `name` (a "/"-separated name relative to the working directory)
  // whose name is the last component of `name` in other letter case (OtherCaseOnly); of several,
  // the first in the folder's order. Empty when there is none, when the folder cannot be read,
  // and on a system whose names are matched in any case (Windows), where the name itself is
  // found.
  std::string NameInOtherCase(std::string_view name);

 private:
  // A folder's entries by their names in upper case, each with the name as it stands; in the
  // folder's order among equal keys.
  using Entries = std::vector<std::pair<std::string, std::string>>;
  std::map<std::string, Entries, std::less<>> folders_;
};

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_CASE_HINT_H_
