// How a run meets the world around it while it goes on: a standard output that makes it wait,
// and a signal that asks it to stop. The program is started here by hand, so that the test holds
// its standard handles and can signal it mid-run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class RunEnds : public Site {
 protected:
  struct Started {
    pid_t pid = -1;
    int out = -1;  // the reading end of the program's standard output
    int in = -1;   // the writing end of its standard input, when it is a pipe
  };

  // Starts the program in the site with `args`, its standard output a pipe (non-blocking on the
  // program's side when `non_blocking`), its standard input a pipe when `input_pipe`, else the
  // null device. WEBTRAWL_THREADS is `threads`.
  Started Start(const std::vector<std::string>& args, bool non_blocking, bool input_pipe,
                const std::string& threads) {
    int out[2], in[2] = {-1, -1};
    EXPECT_EQ(::pipe(out), 0);
    if (input_pipe) {
      EXPECT_EQ(::pipe(in), 0);
    }
    if (non_blocking) ::fcntl(out[1], F_SETFL, ::fcntl(out[1], F_GETFL) | O_NONBLOCK);
    std::vector<std::string> argv = {program_};
    argv.insert(argv.end(), args.begin(), args.end());
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      const int input = input_pipe ? in[0] : ::open("/dev/null", O_RDONLY);
      ::dup2(input, STDIN_FILENO);
      for (int fd = 3; fd < 256; ++fd) ::close(fd);
      if (::chdir(root_.c_str()) != 0) ::_exit(126);
      ::setenv("WEBTRAWL_THREADS", threads.c_str(), 1);
      std::vector<char*> raw;
      for (std::string& arg : argv) raw.push_back(arg.data());
      raw.push_back(nullptr);
      ::execv(raw[0], raw.data());
      ::_exit(127);
    }
    ::close(out[1]);
    if (input_pipe) ::close(in[0]);
    return {pid, out[0], in[1]};
  }

  // Reads the rest of `fd` and closes it; with `slow`, a little at a time with a pause before
  // each read, so that the writer finds the pipe full again and again.
  static std::string Drain(int fd, bool slow) {
    std::string got;
    char buffer[4096];
    for (;;) {
      if (slow) std::this_thread::sleep_for(std::chrono::microseconds(300));
      const ssize_t n = ::read(fd, buffer, slow ? 1024 : sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return got;
  }

  // The exit status, or -1 (with the signal in the failure) for a program a signal killed.
  static int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // An index linking to `count` missing pages: one problem line each, about 45 bytes apiece.
  void MissingLinks(int count) {
    std::string index;
    for (int i = 0; i < count; ++i) index += "<a href=\"missing" + std::to_string(i) + ".htm\">\n";
    File("index.htm", index);
  }
};

// A reader that hands the program a non-blocking pipe and reads it slowly gets the whole report:
// a write that would block waits, and is no failure.
TEST_F(RunEnds, ANonBlockingStandardOutputReadSlowlyGetsTheWholeReport) {
  POSIX_ONLY("the pipe is set non-blocking through POSIX calls");
  MissingLinks(6000);
  const std::vector<std::string> args = {"/V2", "/Jlist.txt", "index.htm"};
  const std::string expected = Run(args, "", {.threads = "1"});
  ASSERT_EQ(exit_code_, 0);
  ASSERT_GT(expected.size(), 4u << 16) << "the report must fill the pipe many times over";
  for (const char* threads : {"1", "8"}) {
    SCOPED_TRACE(std::string("threads ") + threads);
    const Started run = Start(args, true, false, threads);
    // The program fills the pipe and its own buffer before anything is read.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const std::string got = Drain(run.out, true);
    EXPECT_EQ(Wait(run.pid), 0);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
  }
}

}  // namespace
}  // namespace webtrawl::e2e
