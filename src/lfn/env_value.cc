// The lookup of an environment variable.
#include "common/short_string.h"
#include "lfn/file_layer.h"

namespace webtrawl::lfn {
namespace {

// Calls `visit(name, value)` for each "NAME=value" string of the environment block, in order,
// until it returns true; strings without "=" are passed over.
template <typename Visit>
void ForEachVariable(std::string_view block, Visit visit) {
  while (!block.empty() && block.front() != '\0') {
    const std::size_t zero = block.find('\0');
    const std::string_view entry = block.substr(0, zero);
    block.remove_prefix(zero == std::string_view::npos ? block.size() : zero + 1);
    const std::size_t equals = entry.find('=');
    if (equals == std::string_view::npos) continue;
    if (visit(entry.substr(0, equals), entry.substr(equals + 1))) return;
  }
}

}  // namespace

std::string FileLayer::EnvValue(std::string_view name) {
  return IsLong(kEnvValue) ? LongEnvValue(name) : ShortEnvValue(name);
}

std::string FileLayer::LongEnvValue(std::string_view name) {
  const std::string wanted = UpStr(name);
  std::string value;
  ForEachVariable(dos_.EnvironmentBlock(), [&](std::string_view var, std::string_view text) {
    if (UpStr(var) != wanted) return false;
    value = Cut(text, kMaxString);
    return true;
  });
  return value;
}

std::string FileLayer::ShortEnvValue(std::string_view name) {
  const std::string wanted = UpStr(name);
  std::string value;
  ForEachVariable(dos_.EnvironmentBlock(), [&](std::string_view var, std::string_view text) {
    if (var != wanted) return false;
    value = Cut(text, kMaxString);
    return true;
  });
  return value;
}

}  // namespace webtrawl::lfn
