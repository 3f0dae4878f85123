// How a run meets the world around it while it goes on: a standard output that makes it wait,
// and a signal that asks it to stop. The program is started here by hand, so that the test holds
// its standard handles and can signal it mid-run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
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
  // null device. WEBTRAWL_THREADS is `threads`; `ignored_signal`, when not 0, is ignored when the
  // program starts, as nohup leaves SIGHUP.
  Started Start(const std::vector<std::string>& args, bool non_blocking, bool input_pipe,
                const std::string& threads, int ignored_signal = 0) {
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
      // A run that does not end is ended by SIGALRM, which the test sees as a kill.
      ::alarm(20);
      if (ignored_signal != 0) std::signal(ignored_signal, SIG_IGN);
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

  // Returns once the pipe whose reading end is `fd` holds 64 KiB (or after a minute), unread.
  static void WaitForAFullPipe(int fd) {
    int held = 0;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (held < 65536 && std::chrono::steady_clock::now() < give_up) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ASSERT_EQ(::ioctl(fd, FIONREAD, &held), 0);
    }
  }

  // The exit status, or -1 (with the signal in the failure) for a program a signal killed.
  static int Wait(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    EXPECT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  // A site of `count` pages over ten folders, each page linking to the next two of a binary tree,
  // so the walk goes down and up again; the index is page 0. Links are written from the root,
  // whatever the folder of the page.
  void Tree(int count) {
    auto name = [](int i) {
      return i == 0 ? std::string("index.htm")
                    : "d" + std::to_string(i % 10) + "/p" + std::to_string(i) + ".htm";
    };
    for (int i = 0; i < count; ++i) {
      std::string page = "<p>page " + std::to_string(i) + "</p>\n";
      for (int child : {2 * i + 1, 2 * i + 2}) {
        if (child < count) page += "<a href=\"/" + name(child) + "\">\n";
      }
      File(name(i), page);
    }
  }

  // Whether `list` is made of whole lines only, each one a line of `whole` in its place.
  static ::testing::AssertionResult WholeLinesOf(const std::string& list,
                                                 const std::string& whole) {
    if (list.empty()) return ::testing::AssertionFailure() << "the list file is empty";
    if (!list.ends_with("\r\n")) {
      return ::testing::AssertionFailure()
             << "the list file ends inside a line: ..."
             << list.substr(list.size() - std::min<std::size_t>(40, list.size()));
    }
    if (whole.compare(0, list.size(), list) != 0) {
      return ::testing::AssertionFailure() << "the list file is not the start of the whole list";
    }
    return ::testing::AssertionSuccess();
  }

  static std::size_t FileSize(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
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

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// With nothing on the report, the walk itself looks for the stop between links: the list file
// is closed with whole lines, and the status is 128 + the signal's number.
TEST_F(RunEnds, ASignalMidWalkEndsTheRunThroughItsEnd) {
  POSIX_ONLY("the program is signalled through POSIX calls");
  constexpr int kPages = 20000;
  Tree(kPages);
  const std::vector<std::string> args = {"/V0", "/Jlist.txt", "index.htm"};
  Run(args, "", {.threads = "1"});
  ASSERT_EQ(exit_code_, 0);
  const std::string whole = Read("list.txt");
  for (const char* threads : {"1", "8"}) {
    for (int signal : kStopSignals) {
      SCOPED_TRACE(std::string("threads ") + threads + ", signal " + ::strsignal(signal));
      ::unlink((root_ + "/list.txt").c_str());
      const Started run = Start(args, false, false, threads);
      // Well into the walk, and far from its end: a few hundred of the pages are listed.
      const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(60);
      while (FileSize(root_ + "/list.txt") < 4096 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
      }
      ::kill(run.pid, signal);
      const std::string report = Drain(run.out, false);
      EXPECT_EQ(Wait(run.pid), 128 + signal);
      const std::string list = Read("list.txt");
      EXPECT_TRUE(WholeLinesOf(list, whole));
      EXPECT_LT(list.size(), whole.size()) << "the run ended before the signal came";
      EXPECT_EQ(report, "");
    }
  }
}

// The report stands still while its reader does not read: the stop waits for the line being
// written, and the report, like the list file, ends with a whole line.
TEST_F(RunEnds, ASignalWhileTheReportWaitsEndsAfterAWholeLine) {
  POSIX_ONLY("the program is signalled through POSIX calls");
  Tree(6000);
  const std::vector<std::string> args = {"/Jlist.txt", "index.htm"};
  const std::string full_report = Run(args, "", {.threads = "1"});
  ASSERT_EQ(exit_code_, 0);
  ASSERT_GT(full_report.size(), 3u << 16);
  const std::string whole = Read("list.txt");
  for (int signal : kStopSignals) {
    SCOPED_TRACE(::strsignal(signal));
    ::unlink((root_ + "/list.txt").c_str());
    const Started run = Start(args, false, false, "1");
    // Until the pipe is full: the program then waits to write.
    WaitForAFullPipe(run.out);
    ::kill(run.pid, signal);
    const std::string report = Drain(run.out, false);
    EXPECT_EQ(Wait(run.pid), 128 + signal);
    EXPECT_TRUE(report.ends_with("\r\n"));
    EXPECT_LT(report.size(), full_report.size());
    EXPECT_TRUE(full_report.starts_with(report));
    EXPECT_TRUE(WholeLinesOf(Read("list.txt"), whole));
  }
}

// webtrawl-ci ends a stopped run as the checker does, 128 + the signal's number, and its JSON
// result is whole and says why the site was not checked whole.
TEST_F(RunEnds, ASignalEndsARunOfCiWithItsResultWhole) {
  POSIX_ONLY("the program is signalled through POSIX calls");
  program_ = (std::filesystem::path(program_).parent_path() / "webtrawl-ci").string();
  if (!std::filesystem::exists(program_)) GTEST_SKIP() << "no webtrawl-ci beside the program";
  Tree(6000);
  const std::vector<std::string> args = {"--classic", "--json", "r.json", "/Jlist.txt",
                                         "index.htm"};
  for (int signal : kStopSignals) {
    SCOPED_TRACE(::strsignal(signal));
    const Started run = Start(args, false, false, "1");
    // Until the pipe is full: the program then waits to write, far from the end of its run.
    WaitForAFullPipe(run.out);
    ::kill(run.pid, signal);
    Drain(run.out, false);
    EXPECT_EQ(Wait(run.pid), 128 + signal);
    const std::string json = Read("r.json");
    EXPECT_TRUE(json.ends_with("\n}\n")) << json.substr(0, 400);
    EXPECT_NE(json.find("  \"fault\": \"stopped by signal " + std::to_string(signal) + "\",\n"),
              std::string::npos)
        << json.substr(0, 400);
    EXPECT_NE(json.find("  \"exit_status\": " + std::to_string(128 + signal) + ",\n"),
              std::string::npos);
  }
}

// A pause waiting for its line on standard input is woken by the signal, whichever thread of the
// program took it.
TEST_F(RunEnds, ASignalAtAPauseEndsTheRun) {
  POSIX_ONLY("the program is signalled through POSIX calls");
  File("index.htm", "<a href=\"a.htm\">\n");
  File("a.htm", "<a href=\"missing.htm\">\n<a href=\"index.htm\">\n");
  const std::string paused =
      Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n LinkSeek   2,   2; a.htm\n") +
      "@ a.htm    1 \"missing.htm\": file not found <cr>";
  for (const char* threads : {"1", "8"}) {
    for (int signal : kStopSignals) {
      SCOPED_TRACE(std::string("threads ") + threads + ", signal " + ::strsignal(signal));
      const Started run = Start({"/Jlist.txt", "index.htm"}, false, true, threads);
      std::string report;
      char buffer[256];
      while (!report.ends_with("<cr>")) {
        const ssize_t n = ::read(run.out, buffer, sizeof buffer);
        if (n <= 0) break;
        report.append(buffer, static_cast<std::size_t>(n));
      }
      ASSERT_EQ(report, paused);
      ::kill(run.pid, signal);
      report += Drain(run.out, false);
      EXPECT_EQ(Wait(run.pid), 128 + signal);
      ::close(run.in);
      EXPECT_EQ(report, paused);
      EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest a.htm\n"));
      if (HasFailure()) return;
    }
  }
}

// A signal ignored when the program starts (nohup) stays ignored: the run goes on to its end.
TEST_F(RunEnds, ASignalIgnoredAtTheStartStaysIgnored) {
  POSIX_ONLY("the program is signalled through POSIX calls");
  // A program that ended on the signal leaves no reader of its input: the write must fail, not
  // kill the test.
  std::signal(SIGPIPE, SIG_IGN);
  File("index.htm", "<a href=\"missing.htm\">\n");
  const Started run = Start({"/Jlist.txt", "index.htm"}, false, true, "1", SIGHUP);
  std::string report;
  char buffer[256];
  while (!report.ends_with("<cr>")) {
    const ssize_t n = ::read(run.out, buffer, sizeof buffer);
    if (n <= 0) break;
    report.append(buffer, static_cast<std::size_t>(n));
  }
  ::kill(run.pid, SIGHUP);
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(::write(run.in, "\n", 1), 1);
  ::close(run.in);
  report += Drain(run.out, false);
  EXPECT_EQ(Wait(run.pid), 0);
  EXPECT_TRUE(report.ends_with(Crlf("WEBTRAWL Done.\n"))) << report;
}

}  // namespace
}  // namespace webtrawl::e2e
