// Names as webtrawl-ci holds them (bytes; UTF-8 on Windows, where the checker's names are UTF-8
// too) and the paths of the file system library.
#ifndef WEBTRAWL_CI_PATHS_H_
#define WEBTRAWL_CI_PATHS_H_

#include <filesystem>
#include <string>
#include <string_view>

namespace webtrawl::ci {

// The path of the name `name`.
std::filesystem::path PathOf(std::string_view name);

// The name of `path`, its parts separated by "/".
std::string NameOf(const std::filesystem::path& path);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_PATHS_H_
