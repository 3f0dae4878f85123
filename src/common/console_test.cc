#include "common/console.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "testing/program_end.h"
#include "testing/string_sink.h"

namespace webtrawl {
namespace {

using webtrawl::testing::EndOf;
using webtrawl::testing::StringConsole;

TEST(Console, TheEndsOfAStringConsoleCarryTheirStatusOutputAndLine) {
  StringConsole console;
  std::string order;
  console.Write("report");
  console.AtEnd([&] { order += "1"; });
  console.AtEnd([&] {
    order += "2";
    console.Write(" list closed");
  });
  // The exception leaves the console alive, so a second end can be asked of the same object below.
  ProgramEnded end = EndOf([&] { console.EndProgram(); });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.output, "report list closed");
  EXPECT_EQ(end.error_line, "");
  // The end actions run once: a later end finds none.
  end = EndOf([&] { console.EndWithFault("out of memory"); });
  EXPECT_EQ(order, "12");
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.output, "report list closed");
  EXPECT_EQ(end.error_line, "webtrawl: out of memory\n");
  EXPECT_NE(std::string(end.what()).find("exit status 1"), std::string::npos);

  StringConsole quiet;
  quiet.AtEnd([&] { order += "3"; });
  // An empty fault still exits with status 1; only the error line is dropped.
  end = EndOf([&] { quiet.EndWithFault(""); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.error_line, "");
  EXPECT_EQ(order, "123");
}

// A sink whose writes fail from the n-th on, to see what the console makes of a failure.
class FailingSink final : public ConsoleSink {
 public:
  explicit FailingSink(int writes_left) : writes_left_(writes_left) {}
  bool Write(std::string_view bytes) override {
    written += bytes;
    // The bytes are recorded even when the call fails: with 2 the first write leaves 1 and
    // succeeds, the second leaves 0 and fails.
    return --writes_left_ > 0;
  }
  bool Flush() override {
    ++flushes;
    return writes_left_ > 0;
  }
  std::string Fault() const override { return "cannot write the report: disk full"; }
  bool ReadLine() override {
    ++reads;
    // The first read succeeds and the second reports the end of the input.
    return reads < 2;
  }
  [[noreturn]] void Exit(int status, std::string_view error_line) override {
    // Throwing satisfies [[noreturn]] and keeps Console::Exit from reaching its abort.
    throw ProgramEnded(status, written, std::string(error_line));
  }

  std::string written;
  int flushes = 0;
  int reads = 0;

 private:
  int writes_left_;
};

TEST(Console, AWriteThatFailsEndsTheRunOnceAndTheSinkGetsNoMore) {
  FailingSink sink(2);
  Console console(sink);
  int closed = 0;
  console.AtEnd([&] {
    ++closed;
    console.Write(" closing");
  });
  console.Write("one");
  // The failed write sets output_failed_ before the end actions run, so " closing" is dropped
  // instead of failing again.
  const ProgramEnded end = EndOf([&] { console.Write(" two"); });
  EXPECT_EQ(end.status, 1);
  EXPECT_EQ(end.error_line, "webtrawl: cannot write the report: disk full\n");
  EXPECT_EQ(closed, 1);
  // The end action's write and the flush of the end never reach the failed sink.
  EXPECT_EQ(sink.written, "one two");
  EXPECT_EQ(sink.flushes, 0);
}

TEST(Console, APauseFlushesAndAsksNoMoreOnceTheInputHasEnded) {
  FailingSink sink(100);
  Console console(sink);
  // Pauses one and two each flush and read; the second read ends the input, so three and four
  // return before either.
  for (int i = 0; i < 4; ++i) console.ReadLine();
  EXPECT_EQ(sink.reads, 2);
  EXPECT_EQ(sink.flushes, 2);
}

// A stop asked for by a signal ends the run at the first safe point where the report stands at
// the start of a line: its end actions run, and the status is 128 + the signal's number.
TEST(Console, AStopEndsTheRunAtTheFirstSafePointAtTheStartOfALine) {
  std::atomic<int> signal = 0;
  {
    SCOPED_TRACE("no stop asked for");
    StringConsole console;
    console.StopWhen(&signal);
    console.WriteLine("line");
    console.CheckStop();
    console.ReadLine();
  }
  signal = 15;
  {
    SCOPED_TRACE("no flag to look at");
    StringConsole console;
    console.WriteLine("line");
    console.CheckStop();
  }
  {
    SCOPED_TRACE("at the start of a line");
    StringConsole console;
    int closed = 0;
    console.AtEnd([&] { ++closed; });
    console.WriteLine("one");
    console.StopWhen(&signal);
    const ProgramEnded end = EndOf([&] { console.CheckStop(); });
    EXPECT_EQ(end.status, 128 + 15);
    EXPECT_EQ(end.output, "one\r\n");
    EXPECT_EQ(end.error_line, "");
    EXPECT_EQ(closed, 1);
  }
  {
    SCOPED_TRACE("inside a line: at its end");
    StringConsole console;
    console.StopWhen(&signal);
    console.Write("Doing");
    console.CheckStop();
    console.Write(" index.htm");
    const ProgramEnded end = EndOf([&] { console.LineEnd(); });
    EXPECT_EQ(end.status, 128 + 15);
    EXPECT_EQ(end.output, "Doing index.htm\r\n");
  }
  {
    SCOPED_TRACE("at a pause, whose mark ends the line");
    StringConsole console;
    console.StopWhen(&signal);
    console.Write("@ problem <cr>");
    const ProgramEnded end = EndOf([&] { console.ReadLine(); });
    EXPECT_EQ(end.status, 128 + 15);
    EXPECT_EQ(end.output, "@ problem <cr>");
  }
}

// Once the end has begun, a stop changes nothing: the end actions write their lines, and the
// status is the one of the end under way.
TEST(Console, AStopDuringTheEndLeavesTheEndAsItWas) {
  std::atomic<int> signal = 0;
  StringConsole console;
  console.StopWhen(&signal);
  console.AtEnd([&] {
    signal = 2;
    console.WriteLine("** List file closed");
    console.WriteLine("second line");
  });
  const ProgramEnded end = EndOf([&] { console.EndProgram(); });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.output, "** List file closed\r\nsecond line\r\n");
}

}  // namespace
}  // namespace webtrawl
