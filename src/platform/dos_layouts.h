// The byte layouts that the DOS services seam (platform/dos_services.h) fills: the disk transfer
// area of the classic find first, the find data of the long-name search, the file information of
// 71A6h and the path buffers. The emulation writes them, the long-name layer reads them and the
// scripted fake builds its answers with them, so all three agree on every offset.
// Numbers are little-endian; texts are zero-terminated within their field.
#ifndef WEBTRAWL_PLATFORM_DOS_LAYOUTS_H_
#define WEBTRAWL_PLATFORM_DOS_LAYOUTS_H_

#include <cstddef>
#include <cstdint>
#include <string>

namespace webtrawl::platform {

// 4Eh: the disk transfer area at ES:DI.
namespace dta {
inline constexpr std::size_t kSize = 43;
inline constexpr std::size_t kReserved = 21;  // bytes 0 to 20: the search state
inline constexpr std::size_t kAttribute = 21;
inline constexpr std::size_t kTime = 22;  // 16-bit DOS time, then the date
inline constexpr std::size_t kDate = 24;
inline constexpr std::size_t kFileSize = 26;    // 32 bits
inline constexpr std::size_t kName = 30;        // 8.3, zero-terminated
inline constexpr std::size_t kNameLength = 12;  // "NAME1234.EXT"
}  // namespace dta

// 714Eh: the find data at ES:DI. Times are 64-bit file times, or DOS time and date when SI = 1.
namespace find_data {
inline constexpr std::size_t kSize = 318;
inline constexpr std::size_t kAttributes = 0x00;  // 32 bits
inline constexpr std::size_t kCreationTime = 0x04;
inline constexpr std::size_t kAccessTime = 0x0C;
inline constexpr std::size_t kLastWriteTime = 0x14;
inline constexpr std::size_t kSizeHigh = 0x1C;
inline constexpr std::size_t kSizeLow = 0x20;
inline constexpr std::size_t kLongName = 0x2C;  // 260 bytes
inline constexpr std::size_t kLongNameField = 260;
inline constexpr std::size_t kShortName = 0x130;  // 14 bytes
inline constexpr std::size_t kShortNameField = 14;
}  // namespace find_data

// 71A6h: the file information at DS:DX. Times are 64-bit file times.
namespace file_info {
inline constexpr std::size_t kSize = 52;
inline constexpr std::size_t kAttributes = 0x00;
inline constexpr std::size_t kCreationTime = 0x04;
inline constexpr std::size_t kAccessTime = 0x0C;
inline constexpr std::size_t kLastWriteTime = 0x14;
inline constexpr std::size_t kVolumeSerial = 0x1C;
inline constexpr std::size_t kSizeHigh = 0x20;
inline constexpr std::size_t kSizeLow = 0x24;
inline constexpr std::size_t kLinks = 0x28;
inline constexpr std::size_t kIndexHigh = 0x2C;
inline constexpr std::size_t kIndexLow = 0x30;
}  // namespace file_info

// The buffer of a long path (7160h at ES:DI, 7147h at DS:SI): at most 260 characters and the
// zero.
inline constexpr std::size_t kPathBuffer = 261;
// The buffer of the classic current directory (47h at DS:SI): at most 63 characters and the zero.
inline constexpr std::size_t kShortPathBuffer = 64;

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

inline std::uint32_t Get32(const void* at) {
  const unsigned char* p = static_cast<const unsigned char*>(at);
  return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
         static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

inline std::uint64_t Get64(const void* at) {
  const unsigned char* p = static_cast<const unsigned char*>(at);
  return static_cast<std::uint64_t>(Get32(p + 4)) << 32 | Get32(p);
}

// The zero-terminated text at `at`, of at most `room` bytes (all of them when no zero comes).
inline std::string TextAt(const void* at, std::size_t room) {
  const char* p = static_cast<const char*>(at);
  std::size_t n = 0;
  while (n < room && p[n] != '\0') ++n;
  return std::string(p, n);
}

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_DOS_LAYOUTS_H_
