#include "platform/dos_time.h"

#include <array>
#include <cstddef>

namespace webtrawl::platform {

namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochShift = 11644473600;

// The local times of the last few seconds asked for, on this thread. The files of a tree are
// often written in the same second (an unpacked archive, a generated site), and the C library's
// conversion takes a lock and looks at the time zone on every call; a file found gives its
// write time and its access time, which are seldom the same second, so one remembered second
// would be lost at every other call.
bool LocalTime(time_t seconds, struct tm& local) {
  struct Remembered {
    time_t seconds = 0;
    struct tm local = {};
    bool known = false;
  };
  thread_local std::array<Remembered, 4> remembered;
  thread_local std::size_t next = 0;
  for (const Remembered& one : remembered) {
    if (one.known && one.seconds == seconds) {
      local = one.local;
      return true;
    }
  }
  if (localtime_r(&seconds, &local) == nullptr) return false;
  remembered[next] = {seconds, local, true};
  next = (next + 1) % remembered.size();
  return true;
}

}  // namespace

DosStamp DosStampOf(const timespec& t) {
  DosStamp stamp;
  struct tm local;
  if (!LocalTime(t.tv_sec, local) || local.tm_year < 80) {
    stamp.date = (1 << 5) | 1;  // 1980-01-01 00:00:00
    return stamp;
  }
  if (local.tm_year > 207) {
    stamp.date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    stamp.time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    return stamp;
  }
  stamp.date = static_cast<std::uint16_t>(((local.tm_year - 80) << 9) | ((local.tm_mon + 1) << 5) |
                                          local.tm_mday);
  stamp.time =
      static_cast<std::uint16_t>((local.tm_hour << 11) | (local.tm_min << 5) | (local.tm_sec / 2));
  stamp.centiseconds = static_cast<std::uint8_t>((local.tm_sec % 2) * 100 + t.tv_nsec / 10'000'000);
  return stamp;
}

timespec TimespecOf(std::uint16_t date, std::uint16_t time, std::uint8_t centiseconds) {
  struct tm local = {};
  local.tm_year = (date >> 9) + 80;
  local.tm_mon = ((date >> 5) & 15) - 1;
  local.tm_mday = date & 31;
  local.tm_hour = time >> 11;
  local.tm_min = (time >> 5) & 63;
  local.tm_sec = (time & 31) * 2 + (centiseconds >= 100 && centiseconds < 200 ? 1 : 0);
  local.tm_isdst = -1;
  timespec t = {};
  t.tv_sec = mktime(&local);
  t.tv_nsec = (centiseconds % 100) * 10'000'000L;
  return t;
}

std::uint64_t FileTimeOf(const timespec& t) {
  std::int64_t units =
      (static_cast<std::int64_t>(t.tv_sec) + kEpochShift) * 10'000'000 + t.tv_nsec / 100;
  return units < 0 ? 0 : static_cast<std::uint64_t>(units);
}

timespec TimespecOfFileTime(std::uint64_t file_time) {
  timespec t = {};
  t.tv_sec = static_cast<time_t>(static_cast<std::int64_t>(file_time / 10'000'000) - kEpochShift);
  t.tv_nsec = static_cast<long>((file_time % 10'000'000) * 100);
  return t;
}

timespec Now() {
  timespec t = {};
  clock_gettime(CLOCK_REALTIME, &t);
  return t;
}

}  // namespace webtrawl::platform
