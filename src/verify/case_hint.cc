#include "verify/case_hint.h"

#if !defined(_WIN32)
#include <dirent.h>
#endif

#include "common/short_string.h"

namespace webtrawl::verify {

bool OtherCaseOnly(std::string_view written, std::string_view on_disk) {
  return written != on_disk && SameUpper(written, on_disk);
}

std::string NameInOtherCase(std::string_view name) {
#if defined(_WIN32)
  (void)name;
  return {};
#else
  const std::size_t slash = name.rfind('/');
  const std::string folder =
      slash == std::string_view::npos ? std::string(".") : std::string(name.substr(0, slash + 1));
  const std::string_view base = slash == std::string_view::npos ? name : name.substr(slash + 1);
  std::string found;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return found;
  while (const dirent* entry = ::readdir(dir)) {
    if (OtherCaseOnly(base, entry->d_name)) {
      found = entry->d_name;
      break;
    }
  }
  ::closedir(dir);
  return found;
#endif
}

}  // namespace webtrawl::verify
