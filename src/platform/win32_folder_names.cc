/*
 * Lists a folder by searching its absolute wide path with "*" and converting each found name to
 * UTF-8. An empty name means the current directory; a folder that cannot be searched gives an
 * empty list.
 */
#include "platform/folder_names.h"

#include <windows.h>

#include "platform/win32_path.h"

namespace webtrawl::platform {

std::vector<std::string> FolderNames(std::string_view folder) {
  std::vector<std::string> names;
  const WinName wn = ToWin32(folder.empty() ? std::string_view(".") : folder);
  if (wn.error != 0 || wn.null_device) return names;
  std::wstring pattern = wn.path;
  if (pattern.empty() || pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW found;
  HANDLE h = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found, FindExSearchNameMatch,
                                nullptr, 0);
  if (h == INVALID_HANDLE_VALUE) return names;
  do {
    // "." and ".." are kept too, where the search reports them.
    names.push_back(Narrow(found.cFileName));
  } while (::FindNextFileW(h, &found));
  ::FindClose(h);
  return names;
}

bool NamesMatchInAnyCase() {
  return true;
}

}  // namespace webtrawl::platform
