#if defined(_WIN32)

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "common/console.h"
#include "common/run_context.h"
#include "common/terminal_sink.h"
#include "driver/command_line.h"
#include "lfn/file_layer.h"
#include "platform/win32_dos.h"
#include "start/stop_signals.h"
#include "verify/resolve.h"

namespace {

// A standard handle that is closed when the program starts would be taken by the next file the
// run opens; the null device holds its place instead. Every standard handle carries bytes as they
// are: the report's CR LF is its own, and must not become CR CR LF.
void PrepareStandardHandles() {
  static constexpr DWORD kStd[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (int fd = 0; fd <= 2; ++fd) {
    const intptr_t os_handle = ::_get_osfhandle(fd);
    // A handle that the system does not know is as closed as one that is not there; so is an
    // output handle that takes no write at all (what wine hands on for a closed descriptor).
    const HANDLE handle = reinterpret_cast<HANDLE>(os_handle);
    ::SetLastError(NO_ERROR);
    DWORD written = 0;
    const bool closed =
        os_handle == -1 || os_handle == -2 ||
        (::GetFileType(handle) == FILE_TYPE_UNKNOWN && ::GetLastError() != NO_ERROR) ||
        (fd != 0 && !::WriteFile(handle, "", 0, &written, nullptr) &&
         ::GetLastError() == ERROR_INVALID_HANDLE);
    if (closed) {
      const int opened = ::_open("NUL", fd == 0 ? _O_RDONLY : _O_WRONLY);
      if (opened >= 0 && opened != fd) {
        ::_dup2(opened, fd);
        ::_close(opened);
      }
      ::SetStdHandle(kStd[fd], reinterpret_cast<HANDLE>(::_get_osfhandle(fd)));
    }
    ::_setmode(fd, _O_BINARY);
  }
}

std::wstring ProgramPath() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (n == 0) return L"webtrawl.exe";
    if (n < path.size()) {
      path.resize(n);
      return path;
    }
    path.resize(path.size() * 2);
  }
}

}  // namespace

int main() {
  PrepareStandardHandles();
  // Names and texts are UTF-8: a console shows them as such.
  ::SetConsoleOutputCP(CP_UTF8);
  webtrawl::TerminalSink terminal(1, 0);
  webtrawl::Console console(terminal);
  webtrawl::EndOnOutOfMemory(console);
  wchar_t* environment = ::GetEnvironmentStringsW();
  webtrawl::platform::Win32Dos dos(console, ::GetCommandLineW(), environment, ProgramPath());
  if (environment != nullptr) ::FreeEnvironmentStringsW(environment);
  // The list file never empties a page, whatever name or link it is given.
  dos.set_page_test(webtrawl::verify::IsHtmlName);
  webtrawl::lfn::FileLayer files(dos, console);
  webtrawl::RunContext run(console);
  webtrawl::start::CatchStopSignals(console, terminal);
  webtrawl::RunProgram(run, files);
}

#else  // POSIX

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/terminal_sink.h"
#include "driver/command_line.h"
#include "start/posix_start.h"
#include "start/stop_signals.h"

int main(int argc, char** argv) {
  webtrawl::start::PrepareProcess();
  webtrawl::TerminalSink terminal(STDOUT_FILENO, STDIN_FILENO);
  webtrawl::start::PosixStart start(
      terminal, 1, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), argc, argv,
      "webtrawl");
  webtrawl::start::CatchStopSignals(start.console, terminal);
  webtrawl::RunProgram(start.run, start.files, webtrawl::start::ThreadsFromEnvironment());
}

#endif  // POSIX
