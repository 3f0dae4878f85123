// The one place where a Win32 error (GetLastError) becomes a DOS error code.
#ifndef WEBTRAWL_PLATFORM_WIN32_ERROR_H_
#define WEBTRAWL_PLATFORM_WIN32_ERROR_H_

#include <cstdint>
#include <string>

namespace webtrawl::platform {

// The DOS code for the Win32 error `error` met while working on the absolute wide path `path`
// ("" when no name was involved). A missing name (file or path not found) is 2 when the part of
// `path` before its last "\" is an existing directory, else 3, as the POSIX emulation decides;
// a name the file system cannot take (invalid, too long, a file used as a directory) is 3;
// a drive that is not there 3; too many open files 4; access denied, a sharing or lock
// violation, a directory that is not empty and anything else 5; a bad handle 6; an existing name
// 50h.
std::uint16_t DosErrorOf(unsigned long error, const std::wstring& path);

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_WIN32_ERROR_H_
