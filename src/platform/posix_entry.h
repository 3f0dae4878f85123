// Small pieces shared by the service files of the POSIX emulation.
#ifndef WEBTRAWL_PLATFORM_POSIX_ENTRY_H_
#define WEBTRAWL_PLATFORM_POSIX_ENTRY_H_

#include <sys/stat.h>

#include <cstdint>
#include <cstring>

#include "platform/dos_services.h"

namespace webtrawl::platform {

inline void Fail(Regs& r, std::uint16_t code) {
  r.carry = true;
  r.ax = code;
}

inline void Succeed(Regs& r) {
  r.carry = false;
}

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

inline void Put16(void* at, std::uint16_t v) {
  unsigned char* p = static_cast<unsigned char*>(at);
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
}

inline void Put32(void* at, std::uint32_t v) {
  Put16(at, static_cast<std::uint16_t>(v));
  Put16(static_cast<unsigned char*>(at) + 2, static_cast<std::uint16_t>(v >> 16));
}

inline void Put64(void* at, std::uint64_t v) {
  Put32(at, static_cast<std::uint32_t>(v));
  Put32(static_cast<unsigned char*>(at) + 4, static_cast<std::uint32_t>(v >> 32));
}

inline std::uint64_t Get64(const void* at) {
  const unsigned char* p = static_cast<const unsigned char*>(at);
  std::uint64_t v = 0;
  for (int i = 7; i >= 0; --i) v = (v << 8) | p[i];
  return v;
}

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_POSIX_ENTRY_H_
