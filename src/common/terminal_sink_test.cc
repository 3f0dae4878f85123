#include "common/terminal_sink.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <fstream>
#include <new>
#include <sstream>
#include <string>

#include "common/console.h"

namespace webtrawl {
namespace {

// The ends of a console on the terminal sink, each in a process of its own: the exit status,
// standard error, the report in its file, and the end action that stands for closing the list file.
class TerminalSinkDeathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests run in parallel processes: each one names its own files.
    const std::string base = ::testing::TempDir() + "/console_test_" + std::to_string(::getpid());
    report_ = base + "_report";
    closed_ = base + "_closed";
    ::unlink(report_.c_str());
    ::unlink(closed_.c_str());
  }
  void TearDown() override {
    ::unlink(report_.c_str());
    ::unlink(closed_.c_str());
  }

  // A console on `fd` with one end action that leaves a mark in closed_.
  void Prepare(Console& console) {
    console.AtEnd([this] { std::ofstream(closed_) << "closed"; });
  }
  static std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  int OpenReport() const { return ::open(report_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644); }

  std::string report_, closed_;
};

TEST_F(TerminalSinkDeathTest, EndProgramFlushesAndExitsWithZero) {
  EXPECT_EXIT(
      {
        TerminalSink sink(OpenReport(), -1);
        Console console(sink);
        Prepare(console);
        console.Write("report\r\n");
        console.EndProgram();
      },
      ::testing::ExitedWithCode(0), "^$");
  EXPECT_EQ(Content(report_), "report\r\n");
  EXPECT_EQ(Content(closed_), "closed");
}

TEST_F(TerminalSinkDeathTest, AReportThatCannotBeWrittenEndsWithStatusOneAndOneLine) {
  EXPECT_EXIT(
      {
        TerminalSink sink(::open("/dev/full", O_WRONLY), -1);
        Console console(sink);
        Prepare(console);
        console.Write("report\r\n");
        console.ReadLine();  // the flush before a pause fails
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1),
      "^webtrawl: cannot write the report: No space left on device\n$");
  EXPECT_EQ(Content(closed_), "closed");

  // At the end, after the end actions have run.
  ::unlink(closed_.c_str());
  EXPECT_EXIT(
      {
        TerminalSink sink(::open("/dev/full", O_WRONLY), -1);
        Console console(sink);
        Prepare(console);
        console.Write("report\r\n");
        console.EndProgram();
      },
      ::testing::ExitedWithCode(1),
      "^webtrawl: cannot write the report: No space left on device\n$");
  EXPECT_EQ(Content(closed_), "closed");

  // A closed descriptor, and a write that fails in the middle of a long report.
  EXPECT_EXIT(
      {
        TerminalSink sink(99, -1);
        Console console(sink);
        console.Write(std::string(1 << 17, 'x'));
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1), "^webtrawl: cannot write the report: Bad file descriptor\n$");
}

TEST_F(TerminalSinkDeathTest, ABrokenPipeEndsWithStatusOneAndNoLine) {
  EXPECT_EXIT(
      {
        std::signal(SIGPIPE, SIG_IGN);
        int ends[2];
        if (::pipe(ends) != 0) std::_Exit(4);
        ::close(ends[0]);
        TerminalSink sink(ends[1], -1);
        Console console(sink);
        Prepare(console);
        console.Write("report\r\n");
        console.Flush();
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1), "^$");
  EXPECT_EQ(Content(closed_), "closed");
}

TEST_F(TerminalSinkDeathTest, RunningOutOfMemoryEndsWithStatusOneAndOneLine) {
  // The new-handler as operator new calls it when an allocation fails.
  EXPECT_EXIT(
      {
        TerminalSink sink(OpenReport(), -1);
        Console console(sink);
        Prepare(console);
        EndOnOutOfMemory(console);
        console.Write("report so far\r\n");
        std::get_new_handler()();
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1), "^webtrawl: out of memory\n$");
  EXPECT_EQ(Content(report_), "report so far\r\n");
  EXPECT_EQ(Content(closed_), "closed");
}

// Memory that runs out again while the end runs: the same line, and the status the program
// asked for, not the one its own end would have picked.
TEST_F(TerminalSinkDeathTest, RunningOutOfMemoryAgainAtTheEndEndsAtOnce) {
  for (const int status : {1, 2}) {
    SCOPED_TRACE(status);
    EXPECT_EXIT(
        {
          TerminalSink sink(OpenReport(), -1);
          Console console(sink);
          if (status == 1) {
            EndOnOutOfMemory(console);
          } else {
            EndOnOutOfMemory(console, status);
          }
          console.AtEnd([] { std::get_new_handler()(); });
          console.Write("report so far\r\n");
          std::get_new_handler()();
          std::_Exit(3);
        },
        ::testing::ExitedWithCode(status), "^webtrawl: out of memory\n$");
  }
}

#if !defined(__SANITIZE_ADDRESS__)
// An allocation that really fails. (Under the address sanitizer its own allocator ends the
// process first.)
TEST_F(TerminalSinkDeathTest, AnAllocationThatFailsEndsTheRun) {
  EXPECT_EXIT(
      {
        TerminalSink sink(OpenReport(), -1);
        Console console(sink);
        Prepare(console);
        EndOnOutOfMemory(console);
        char* volatile block = new char[std::size_t{1} << 60];
        delete[] block;
        std::_Exit(3);
      },
      ::testing::ExitedWithCode(1), "^webtrawl: out of memory\n$");
  EXPECT_EQ(Content(closed_), "closed");
}
#endif

}  // namespace
}  // namespace webtrawl
