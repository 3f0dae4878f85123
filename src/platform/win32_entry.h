// Small pieces shared by the service files of the Win32 back end.
#ifndef WEBTRAWL_PLATFORM_WIN32_ENTRY_H_
#define WEBTRAWL_PLATFORM_WIN32_ENTRY_H_

#include <windows.h>

#include <cstdint>

#include "platform/dos_back_end.h"
#include "platform/dos_layouts.h"

namespace webtrawl::platform {

// 10h for a directory, 20h for anything else, plus the read-only, hidden and system bits.
inline std::uint8_t AttributesOf(DWORD attributes) {
  std::uint8_t dos = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? 0x10 : 0x20;
  dos |= static_cast<std::uint8_t>(
      attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM));
  return dos;
}

inline std::uint64_t ValueOf(const FILETIME& t) {
  return static_cast<std::uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime;
}

inline FILETIME FileTimeOfValue(std::uint64_t v) {
  FILETIME t;
  t.dwLowDateTime = static_cast<DWORD>(v);
  t.dwHighDateTime = static_cast<DWORD>(v >> 32);
  return t;
}

inline std::uint64_t NowValue() {
  FILETIME now;
  ::GetSystemTimeAsFileTime(&now);
  return ValueOf(now);
}

struct DosStampW {
  std::uint16_t date = (1 << 5) | 1;  // 1980-01-01
  std::uint16_t time = 0;
  std::uint8_t centiseconds = 0;
};

// A file time (UTC) as a local DOS date and time, held at 1980 and 2107.
inline DosStampW DosStampOfValue(std::uint64_t value) {
  DosStampW stamp;
  FILETIME utc = FileTimeOfValue(value), local;
  SYSTEMTIME st;
  if (!::FileTimeToLocalFileTime(&utc, &local) || !::FileTimeToSystemTime(&local, &st) ||
      st.wYear < 1980) {
    return stamp;
  }
  if (st.wYear > 2107) {
    stamp.date = static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31);
    stamp.time = static_cast<std::uint16_t>((23 << 11) | (59 << 5) | 29);
    return stamp;
  }
  stamp.date = static_cast<std::uint16_t>(((st.wYear - 1980) << 9) | (st.wMonth << 5) | st.wDay);
  stamp.time = static_cast<std::uint16_t>((st.wHour << 11) | (st.wMinute << 5) | (st.wSecond / 2));
  stamp.centiseconds = static_cast<std::uint8_t>((st.wSecond % 2) * 100 + st.wMilliseconds / 10);
  return stamp;
}

// A local DOS date and time as a file time (UTC); 0 for a date that is no date.
inline std::uint64_t ValueOfDosStamp(std::uint16_t date, std::uint16_t time,
                                     std::uint8_t centiseconds = 0) {
  SYSTEMTIME st = {};
  st.wYear = static_cast<WORD>((date >> 9) + 1980);
  st.wMonth = static_cast<WORD>((date >> 5) & 15);
  st.wDay = static_cast<WORD>(date & 31);
  st.wHour = static_cast<WORD>(time >> 11);
  st.wMinute = static_cast<WORD>((time >> 5) & 63);
  st.wSecond = static_cast<WORD>((time & 31) * 2 + (centiseconds >= 100 && centiseconds < 200));
  st.wMilliseconds = static_cast<WORD>((centiseconds % 100) * 10);
  FILETIME local, utc;
  if (!::SystemTimeToFileTime(&st, &local) || !::LocalFileTimeToFileTime(&local, &utc)) return 0;
  return ValueOf(utc);
}

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_WIN32_ENTRY_H_
