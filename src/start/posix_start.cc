#include "start/posix_start.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <utility>

#include "common/terminal_sink.h"
#include "verify/read_ahead.h"
#include "verify/resolve.h"

extern char** environ;

namespace webtrawl::start {

namespace {

// Goes upward because open returns the lowest free descriptor: with 0 open and 1 closed, the open
// made for 1 lands on 1 itself and needs no dup2.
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

std::vector<std::string> Environment() {
  std::vector<std::string> environment;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) environment.emplace_back(*e);
  return environment;
}

std::string ProgramPath(int argc, char** argv, const char* fallback_name) {
  char self[4096];
  // readlink writes no terminator, so n alone sets the length; a path longer than 4095 bytes is
  // cut there.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  return n > 0 ? std::string(self, static_cast<std::size_t>(n))
               : std::string(argc > 0 ? argv[0] : fallback_name);
}

}  // namespace

void PrepareProcess() {
  OpenClosedStandardHandles();
  std::signal(SIGPIPE, SIG_IGN);
}

unsigned ThreadsFromEnvironment() {
  const char* value = std::getenv("WEBTRAWL_THREADS");
  return verify::ThreadsFromSetting(value != nullptr ? value : "", verify::AvailableCores());
}

PosixStart::OutOfMemoryEnd::OutOfMemoryEnd(Console& console, int status) {
  EndOnOutOfMemory(console, status);
}

PosixStart::PosixStart(ConsoleSink& sink, int out_of_memory_status, std::vector<std::string> args,
                       int argc, char** argv, const char* fallback_name)
    : console(sink),
      out_of_memory_end_(console, out_of_memory_status),
      dos(console, std::move(args), ProgramPath(argc, argv, fallback_name), Environment()),
      files(dos, console),
      run(console) {
  // The file layer keeps only the long name of what a long search finds, so the alias of each
  // name the checker probes would be worked out for nothing.
  dos.set_long_search_aliases(false);
  // The list file never empties a page, whatever name or link it is given.
  dos.set_page_test(verify::IsHtmlName);
}

}  // namespace webtrawl::start
