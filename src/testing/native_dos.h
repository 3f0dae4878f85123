// The platform's own DOS services, set as the program sets them (no aliases in a long search),
// for tests that read real files through them: the POSIX back end, or the Win32 one on Windows.
#ifndef WEBTRAWL_TESTING_NATIVE_DOS_H_
#define WEBTRAWL_TESTING_NATIVE_DOS_H_

#include <memory>

#include "common/console.h"
#include "platform/dos_services.h"

namespace webtrawl::testing {

std::unique_ptr<platform::DosServices> NativeDos(Console& console);

}  // namespace webtrawl::testing

#endif  // WEBTRAWL_TESTING_NATIVE_DOS_H_
