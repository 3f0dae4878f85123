// The one place where a POSIX errno becomes a DOS error code.
#ifndef WEBTRAWL_PLATFORM_DOS_ERROR_H_
#define WEBTRAWL_PLATFORM_DOS_ERROR_H_

#include <cstdint>
#include <string_view>

#include "platform/dos_errors.h"

namespace webtrawl::platform {

// The DOS code for `err` met while working on the POSIX path `path`. A missing name (ENOENT) is
// 2 when the part of `path` before its last "/" is an existing directory or there is no "/",
// else 3; a non-directory used as a directory and a name too long are 3; permission denied 5;
// too many open files 4; a bad descriptor 6; an existing name 50h; anything else 5.
std::uint16_t DosError(int err, std::string_view path);

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_DOS_ERROR_H_
