/*
 * Finds, for a name, an entry of its folder that differs only in letter case, by binary search in
 * a listing sorted on upper-cased names.
 */
#include "verify/case_hint.h"

#include <algorithm>

#include "common/short_string.h"
#include "platform/folder_names.h"

namespace webtrawl::verify {

bool OtherCaseOnly(std::string_view written, std::string_view on_disk) {
  return written != on_disk && SameUpper(written, on_disk);
}

std::string CaseHints::NameInOtherCase(std::string_view name) {
  if (platform::NamesMatchInAnyCase()) return {};
  const std::size_t slash = name.rfind('/');
  // The slash stays with the folder: "docs/A.htm" gives "docs/" and "A.htm", a bare name an empty
  // folder.
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  auto known = folders_.find(folder);
  if (known == folders_.end()) {
    Entries entries;
    for (std::string& entry : platform::FolderNames(folder)) {
      // The key is made first, since the next line moves the entry away.
      std::string key = UpStr(entry);
      entries.emplace_back(std::move(key), std::move(entry));
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // Kept as long as this object, so later changes to the folder go unseen.
    known = folders_.emplace(std::string(folder), std::move(entries)).first;
  }
  const Entries& entries = known->second;
  const std::string key = UpStr(base);
  for (auto it =
           std::lower_bound(entries.begin(), entries.end(), key,
                            [](const auto&entry, const std::string&k) { return entry.first < k; });
       it != entries.end() && it->first == key; ++it) {
    // An exact match is skipped: for "a.htm" among "a.htm" and "A.htm", the answer is "A.htm".
    if (it->second != base) return it->second;
  }
  return {};
}

}  // namespace webtrawl::verify
