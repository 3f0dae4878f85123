#include "ci/paths.h"

namespace webtrawl::ci {

#if defined(_WIN32)
std::filesystem::path PathOf(std::string_view name) {
  return std::filesystem::path(
      std::u8string(reinterpret_cast<const char8_t*>(name.data()), name.size()));
}

std::string NameOf(const std::filesystem::path& path) {
  const std::u8string name = path.generic_u8string();
  return std::string(reinterpret_cast<const char*>(name.data()), name.size());
}
#else
// The bytes stay as they are: a name need not be UTF-8.
std::filesystem::path PathOf(std::string_view name) {
  return std::filesystem::path(std::string(name));
}

std::string NameOf(const std::filesystem::path& path) {
  return path.generic_string();
}
#endif

}  // namespace webtrawl::ci
