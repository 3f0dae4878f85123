// The names a folder holds, for the hints about names in the wrong letter case.
#ifndef WEBTRAWL_PLATFORM_FOLDER_NAMES_H_
#define WEBTRAWL_PLATFORM_FOLDER_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

namespace webtrawl::platform {

// The names of the entries of `folder` (a path as the file system takes it, relative to the
// working directory; "" is the working directory), "." and ".." included where the system lists
// them, in the order the system lists them. Empty when the folder cannot be read.
std::vector<std::string> FolderNames(std::string_view folder);

// Whether the file system of the system built for finds a name in any letter case (Windows).
bool NamesMatchInAnyCase();

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_FOLDER_NAMES_H_
