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
