#include "common/problem.h"

#include <gtest/gtest.h>

#include "common/short_string.h"
#include "testing/string_sink.h"

namespace webtrawl {
namespace {

TEST(ShortString, CutUpStrAndNumbers) {
  EXPECT_EQ(Cut("abcdef", 3), "abc");
  EXPECT_EQ(Cut("ab", 3), "ab");
  EXPECT_EQ(UpStr("az AZ09\xE4{`"), "AZ AZ09\xE4{`");
  EXPECT_EQ(Decimal(-1), "-1");
  EXPECT_EQ(RightAligned(7, 4), "   7");
  EXPECT_EQ(RightAligned(12345, 4), "12345");
}

TEST(ProblemAt, RightAlignsTheLineInFourColumns) {
  EXPECT_EQ(ProblemAt("a.htm", 0), "@ a.htm    0");
  EXPECT_EQ(ProblemAt("index.htm", 7), "@ index.htm    7");
  EXPECT_EQ(ProblemAt("a.htm", 65535), "@ a.htm 65535");
  EXPECT_EQ(ProblemAt("a.htm", 1234567), "@ a.htm 1234567");
  EXPECT_EQ(ProblemAt(std::string(300, 'x'), 1), "@ " + std::string(300, 'x') + "    1");
}

struct EndCase {
  int volubility;
  bool stop;
  const char* output;
  const char* input_left;  // what of "one\ntwo\n" the pause did not read
};

TEST(EndProblem, PausesOnlyAtVolubilityTwoOrMore) {
  const EndCase cases[] = {
      {2, true, " <cr>", "two\n"},      {5, true, " <cr>", "two\n"},
      {1, true, "\r\n", "one\ntwo\n"},  {-56, true, "\r\n", "one\ntwo\n"},
      {2, false, "\r\n", "one\ntwo\n"}, {0, false, "\r\n", "one\ntwo\n"},
      {127, true, " <cr>", "two\n"},
  };
  for (const EndCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "volubility " << c.volubility << " stop " << c.stop);
    testing::StringConsole console("one\ntwo\n");
    RunContext run(console);
    run.options.Volubility = static_cast<Volubility>(c.volubility);
    EndProblemIf(run, c.stop);
    EXPECT_EQ(console.Captured(), c.output);
    EXPECT_EQ(console.InputLeft(), c.input_left);
  }
}

TEST(EndProblem, EachPauseReadsOneLineAndTheEndOfInputReturnsAtOnce) {
  testing::StringConsole console("one\n\ntwo");
  RunContext run(console);
  EndProblem(run);
  EXPECT_EQ(console.InputLeft(), "\ntwo");
  EndProblem(run);
  EXPECT_EQ(console.InputLeft(), "two");
  EndProblem(run);
  EndProblem(run);
  EndProblem(run);
  EXPECT_EQ(console.InputLeft(), "");
  EXPECT_EQ(console.Captured(), " <cr> <cr> <cr> <cr> <cr>");
}

TEST(ReportDosError, NamesTheOperationAboveVolubilityTwo) {
  struct Case {
    int volubility;
    int code;
    const char* output;
  } cases[] = {
      {3, 5, " Open: file access denied <cr>"},
      {2, 5, " file access denied <cr>"},
      {2, 8, " Error #8 <cr>"},
      {3, 18, " Open: not found <cr>"},
      {1, 2, " file not found\r\n"},
      {1, -3, " Error #-3\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.output);
    testing::StringConsole console;
    RunContext run(console);
    run.options.Volubility = static_cast<Volubility>(c.volubility);
    ReportDosError(run, "", "Open", c.code);
    EXPECT_EQ(console.Captured(), c.output);
  }
}

}  // namespace
}  // namespace webtrawl
