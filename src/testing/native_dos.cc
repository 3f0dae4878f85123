/*
 * Picks the back end at compile time and gives it a fixed program name, no arguments and an empty
 * environment.
 */
#include "testing/native_dos.h"

#if defined(_WIN32)
#include "platform/win32_dos.h"
#else
#include "platform/posix_dos.h"
#endif

namespace webtrawl::testing {

std::unique_ptr<platform::DosServices> NativeDos(Console& console) {
#if defined(_WIN32)
  // The literal's own terminator follows the written zero, and two zeros end an empty block.
  return std::make_unique<platform::Win32Dos>(console, L"webtrawl.exe", L"\0", L"C:\\webtrawl.exe");
#else
  auto dos = std::make_unique<platform::PosixDos>(console, std::vector<std::string>{},
                                                  "/usr/bin/webtrawl", std::vector<std::string>{});
  dos->set_long_search_aliases(false);
  return dos;
#endif
}

}  // namespace webtrawl::testing
