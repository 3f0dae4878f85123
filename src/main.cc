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
  webtrawl::lfn::FileLayer files(dos, console);
  webtrawl::RunContext run(console);
  webtrawl::RunProgram(run, files);
}

#else  // POSIX

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/run_context.h"
#include "common/terminal_sink.h"
#include "driver/command_line.h"
#include "lfn/file_layer.h"
#include "platform/posix_dos.h"
#include "verify/read_ahead.h"

extern char** environ;

namespace {

// A standard handle that is closed when the program starts would be taken by the next file the
// run opens: the report would land in the list file, or a pause would read a line of a page.
// The null device holds its place instead.
void OpenClosedStandardHandles() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    const int opened = ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  OpenClosedStandardHandles();
  // A reader of the report that goes away makes the write fail with EPIPE, which ends the run
  // with status 1, in place of a signal that would leave the list file unclosed.
  std::signal(SIGPIPE, SIG_IGN);
  webtrawl::TerminalSink terminal(STDOUT_FILENO, STDIN_FILENO);
  webtrawl::Console console(terminal);
  webtrawl::EndOnOutOfMemory(console);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> environment;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) environment.emplace_back(*e);
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string program = n > 0 ? std::string(self, static_cast<std::size_t>(n))
                              : std::string(argc > 0 ? argv[0] : "webtrawl");
  webtrawl::platform::PosixDos dos(console, std::move(args), std::move(program),
                                   std::move(environment));
  webtrawl::lfn::FileLayer files(dos, console);
  webtrawl::RunContext run(console);
  // Files are read ahead of the walk on as many threads as the setting asks for.
  const char* threads = std::getenv("WEBTRAWL_THREADS");
  webtrawl::RunProgram(run, files,
                       webtrawl::verify::ThreadsFromSetting(threads != nullptr ? threads : "",
                                                            webtrawl::verify::AvailableCores()));
}

#endif  // POSIX
