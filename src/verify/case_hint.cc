#include "verify/case_hint.h"

#if !defined(_WIN32)
#include <dirent.h>
#endif

#include <algorithm>

#include "common/short_string.h"

namespace webtrawl::verify {

bool OtherCaseOnly(std::string_view written, std::string_view on_disk) {
  return written != on_disk && SameUpper(written, on_disk);
}

std::string CaseHints::NameInOtherCase(std::string_view name) {
#if defined(_WIN32)
  (void)name;
  return {};
#else
  const std::size_t slash = name.rfind('/');
  const std::string_view folder =
      slash == std::string_view::npos ? std::string_view() : name.substr(0, slash + 1);
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  auto known = folders_.find(folder);
  if (known == folders_.end()) {
    Entries entries;
    const std::string path = folder.empty() ? std::string(".") : std::string(folder);
    if (DIR* dir = ::opendir(path.c_str())) {
      while (const dirent* entry = ::readdir(dir)) {
        entries.emplace_back(UpStr(entry->d_name), entry->d_name);
      }
      ::closedir(dir);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    known = folders_.emplace(std::string(folder), std::move(entries)).first;
  }
  const Entries& entries = known->second;
  const std::string key = UpStr(base);
  for (auto it =
           std::lower_bound(entries.begin(), entries.end(), key,
                            [](const auto&entry, const std::string&k) { return entry.first < k; });
       it != entries.end() && it->first == key; ++it) {
    if (it->second != base) return it->second;
  }
  return {};
#endif
}

}  // namespace webtrawl::verify
