/*
 * Lists a folder's entries in the order readdir gives them, unsorted and with "." and ".." among
 * them.
 */
#include "platform/folder_names.h"

#include <dirent.h>

namespace webtrawl::platform {

std::vector<std::string> FolderNames(std::string_view folder) {
  std::vector<std::string> names;
  const std::string path = folder.empty() ? std::string(".") : std::string(folder);
  // A folder that cannot be opened gives an empty list.
  if (DIR* dir = ::opendir(path.c_str())) {
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  return names;
}

bool NamesMatchInAnyCase() {
  return false;
}

}  // namespace webtrawl::platform
