// Time stamps. DOS date and time are local time, as the FAT file system keeps them; a file time
// (the 64-bit count of 100-ns intervals since 1601-01-01) is UTC, as under Windows. A DOS time
// has a resolution of 2 seconds; times before 1980 or after 2107 are held at those ends.
#ifndef WEBTRAWL_PLATFORM_DOS_TIME_H_
#define WEBTRAWL_PLATFORM_DOS_TIME_H_

#include <time.h>

#include <cstdint>

namespace webtrawl::platform {

struct DosStamp {
  std::uint16_t date = 0;         // bits 15-9 year - 1980, 8-5 month, 4-0 day
  std::uint16_t time = 0;         // bits 15-11 hour, 10-5 minute, 4-0 seconds / 2
  std::uint8_t centiseconds = 0;  // 0 to 199: what the 2-second steps leave out
};

DosStamp DosStampOf(const timespec& t);
timespec TimespecOf(std::uint16_t date, std::uint16_t time, std::uint8_t centiseconds = 0);

std::uint64_t FileTimeOf(const timespec& t);
timespec TimespecOfFileTime(std::uint64_t file_time);

timespec Now();

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_DOS_TIME_H_
