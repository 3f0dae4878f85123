// The identity of a file named by the DOS name the services would open: the name mapped as the
// back end maps it (dos_path.h on POSIX, win32_path.h on Windows), asked from any thread without
// the services, which keep state of their own.
#ifndef WEBTRAWL_PLATFORM_FILE_IDENTITY_H_
#define WEBTRAWL_PLATFORM_FILE_IDENTITY_H_

#include <cstdint>
#include <string_view>

namespace webtrawl::platform {

// What 71A6h tells of a file: the volume, the file's index on it, its size and its last-write
// time (a 64-bit file time), with the same values the services give of the same file.
struct FileIdentity {
  std::uint32_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::uint64_t last_write = 0;
};

// The identity of what `name` names now (a symbolic link followed), without reading it: a
// directory or special file too. False when nothing stands under the name, or it cannot be looked
// at; the null device and the empty name are nothing.
bool IdentifyName(std::string_view name, FileIdentity& id);

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_FILE_IDENTITY_H_
