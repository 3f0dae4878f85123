/*
 * Translates names between DOS and POSIX form purely as text; only the current-directory lookup
 * asks the system. A DOS name is checked for control characters and drive before its separators
 * are converted, and the splitting and absolute-path helpers expect that converted form, since
 * they look for "/" alone. The conversion back prefixes the drive and does no checks.
 */
#include "platform/dos_path.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "common/short_string.h"
#include "platform/dos_errors.h"

namespace webtrawl::platform {

bool ReadName(const void* p, std::string& name) {
  if (p == nullptr) return false;
  name.assign(static_cast<const char*>(p));
  return true;
}

PosixName ToPosix(std::string_view dos_name) {
  PosixName result;
  // This comes before the drive test, so a bad byte in a name on drive D: gives 2, not 3. Either
  // error leaves `path` empty.
  if (HasControlCharacter(dos_name)) {
    result.error = kFileNotFound;
    return result;
  }
  std::string_view rest = dos_name;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (UpChar(rest[0]) != 'C') {
      result.error = kPathNotFound;
      return result;
    }
    rest.remove_prefix(2);
  }
  result.path.assign(rest);
  for (char& c : result.path) {
    if (c == '\\') c = '/';
  }
  result.null_device = IsNullDevice(dos_name);
  return result;
}

std::string_view LastComponent(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view DirectoryPart(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? std::string_view() : path.substr(0, slash + 1);
}

bool IsNullDevice(std::string_view dos_name) {
  return SameUpper(dos_name, "NUL");
}

bool HasControlCharacter(std::string_view name) {
  for (const char c : name) {
    // Where char is signed, bytes from 128 up would be negative and count as control characters
    // without the cast.
    if (static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

bool HasWildcards(std::string_view component) {
  return component.find_first_of("*?") != std::string_view::npos;
}

std::string Absolute(std::string_view path, std::string_view cwd) {
  std::vector<std::string_view> parts;
  auto add = [&parts](std::string_view text) {
    while (!text.empty()) {
      std::size_t slash = text.find('/');
      std::string_view part = text.substr(0, slash);
      if (part == "..") {
        // At the root ".." has nothing to remove and is dropped: "../../x" in "/w" gives "/x".
        if (!parts.empty()) parts.pop_back();
      } else if (!part.empty() && part != ".") {
        parts.push_back(part);
      }
      if (slash == std::string_view::npos) break;
      text.remove_prefix(slash + 1);
    }
  };
  if (path.empty() || path[0] != '/') add(cwd);
  add(path);
  std::string result;
  for (std::string_view part : parts) {
    result += '/';
    result += part;
  }
  return result.empty() ? "/" : result;
}

std::string ToDos(std::string_view absolute) {
  std::string result = "C:";
  result += absolute;
  for (std::size_t i = 2; i < result.size(); ++i) {
    if (result[i] == '/') result[i] = '\\';
  }
  // Only an empty input reaches this; "/" has already become the backslash.
  if (result.size() == 2) result += '\\';
  return result;
}

std::string CurrentDirectory() {
  std::vector<char> buffer(256);
  for (;;) {
    // The size is a size_t here, an int in the Windows C library (the buffer stays far below).
    const auto size = static_cast<int>(buffer.size());
    if (::getcwd(buffer.data(), size) != nullptr) return buffer.data();
    // Only a too-small buffer is retried, doubling from 256 bytes up to a last try at 2 MiB.
    if (errno != ERANGE || buffer.size() > (1u << 20)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace webtrawl::platform
