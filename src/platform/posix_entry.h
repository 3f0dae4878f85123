// Small pieces shared by the service files of the POSIX emulation.
#ifndef WEBTRAWL_PLATFORM_POSIX_ENTRY_H_
#define WEBTRAWL_PLATFORM_POSIX_ENTRY_H_

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "platform/dos_back_end.h"
#include "platform/dos_layouts.h"

namespace webtrawl::platform {

// DOS read-only: no one may write.
inline bool IsReadOnly(const struct stat& st) {
  return (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

// 10h for a directory, 20h for anything else, plus 01h when read-only.
inline std::uint8_t AttributesOf(const struct stat& st) {
  std::uint8_t attributes = S_ISDIR(st.st_mode) ? 0x10 : 0x20;
  if (IsReadOnly(st)) attributes |= 0x01;
  return attributes;
}

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_POSIX_ENTRY_H_
