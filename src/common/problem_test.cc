/*
 * Checks, against exact text, the string helpers that problem lines are built from, then the "@
 * file line" prefix, the pause at a line's end and the whole lines WriteProblem writes. Tests that
 * need a console give a StringConsole to a new RunContext, set Volubility, make the call and
 * compare what was captured; those about pauses also compare the input left unread. Most run a
 * table of cases with one trace per row, so a failing row names itself. The console has to outlive
 * the context, which holds only a reference to it.
 */
#include "common/problem.h"

#include <gtest/gtest.h>

#include "common/short_string.h"
#include "testing/string_sink.h"

namespace webtrawl {
namespace {

TEST(ShortString, CutUpStrAndNumbers) {
  EXPECT_EQ(Cut("abcdef", 3), "abc");
  EXPECT_EQ(Cut("ab", 3), "ab");
  // The bytes next to the folded range are the ones at risk: "`" comes just before "a" and "{"
  // just after "z". Both must stay, as must \xE4, which is above 127.
  EXPECT_EQ(UpStr("az AZ09\xE4{`"), "AZ AZ09\xE4{`");
  EXPECT_EQ(Decimal(-1), "-1");
  EXPECT_EQ(RightAligned(7, 4), "   7");
  EXPECT_EQ(RightAligned(12345, 4), "12345");
}

TEST(ProblemAt, RightAlignsTheLineInFourColumns) {
  EXPECT_EQ(ProblemAt("a.htm", 0), "@ a.htm    0");
  EXPECT_EQ(ProblemAt("index.htm", 7), "@ index.htm    7");
  // Five digits overflow the four columns, so no fill is added and only the separating blank
  // stands before the number; with 7, three fill blanks join it.
  EXPECT_EQ(ProblemAt("a.htm", 65535), "@ a.htm 65535");
  EXPECT_EQ(ProblemAt("a.htm", 1234567), "@ a.htm 1234567");
  // 300 characters is more than kMaxString (255), so this fails if the name is ever passed through
  // Cut with its default length.
  EXPECT_EQ(ProblemAt(std::string(300, 'x'), 1), "@ " + std::string(300, 'x') + "    1");
}

struct EndCase {
  // Kept as an int and cast in the loop, so that a row can hold values at the edges, such as -56
  // and 127. The negative one must still compare as below 2; read as unsigned it would be large
  // and the line would pause.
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

// The input holds three lines, the second empty and the third without a line end. Five calls
// therefore read "one", an empty line and "two", then twice find nothing left, yet each still
// writes its " <cr>".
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

// Two limits meet here: the pause starts at Volubility 2, the operation shows only from 3. Code 5
// at both levels separates them, since both rows pause but only the one at 3 has "Open: ". Codes 8
// and -3 take the "Error #" form.
TEST(WriteProblem, ADosErrorNamesTheOperationAboveVolubilityTwo) {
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
    // With no file given, the line has no "@" part and starts at the blank before the words.
    // `stop` keeps its default of true, so Volubility alone decides the ending.
    WriteProblem(run, {.kind = ProblemKind::kDosError, .operation = "Open", .code = c.code});
    EXPECT_EQ(console.Captured(), c.output);
  }
}

// Every kind's line at Volubility 1, where no line pauses.
TEST(WriteProblem, EachKindHasItsLine) {
  using K = ProblemKind;
  // The records hold views, not copies; they point at string literals, which outlive the loop. A
  // value with a zero byte inside needs its length spelled out (12 in the row with "b\0c"), or the
  // view would stop after "b".
  struct Case {
    Problem problem;
    const char* line;
  } cases[] = {
      {{.kind = K::kNot83, .file = "a.htm", .line = 7, .value = "LongName.htm"},
       "@ a.htm    7 \"LongName.htm\" not 8.3"},
      {{.kind = K::kNotLowerCase, .file = "a.htm", .line = 7, .value = "A.htm"},
       "@ a.htm    7 \"A.htm\" not lower case"},
      {{.kind = K::kValueEmpty, .file = "a.htm", .line = 7}, "@ a.htm    7 \"\" value empty"},
      {{.kind = K::kBackslash, .file = "a.htm", .line = 7, .value = "a\\b"},
       "@ a.htm    7 \"a\\b\" has \"\\\""},
      {{.kind = K::kMakeRelative, .file = "a.htm", .line = 7, .value = "http://x/"},
       "@ a.htm    7 \"http://x/\" make relative?"},
      {{.kind = K::kLocal, .file = "a.htm", .line = 7, .value = "c:x"},
       "@ a.htm    7 \"c:x\": local?"},
      {{.kind = K::kNotInQuotes, .file = "a.htm", .line = 7, .value = "b.htm"},
       "@ a.htm    7 \"b.htm\": not in quotes"},
      {{.kind = K::kOddARef, .file = "a.htm", .line = 7, .value = "HRE"},
       "@ a.htm    7 <A HRE ...> eh?"},
      {{.kind = K::kBaseNotFullyHandled, .file = "a.htm", .line = 7},
       "@ a.htm    7 <BASE HREF= ...> not (yet?) fully handled OK ?"},
      {{.kind = K::kTrebleDot, .file = "a.htm", .line = 7, .value = "b...htm"},
       "@ a.htm    7 \"b...htm\": treble-dot"},
      {{.kind = K::kTrebleDot, .value = "b...htm"}, " treble-dot"},
      {{.kind = K::kAlreadyNotFound, .file = "a.htm", .line = 12345, .value = "b.htm"},
       "@ a.htm 12345 \"b.htm\": already not found"},
      {{.kind = K::kNonDirectory, .file = "a.htm", .line = 7, .value = "b/"},
       "@ a.htm    7 \"b/\": non-directory found"},
      {{.kind = K::kDirectoryFound, .file = "a.htm", .line = 7, .value = "b"},
       "@ a.htm    7 \"b\": directory found"},
      {{.kind = K::kNameNotFound, .file = "a.htm", .line = 7, .value = "b.htm#x"},
       "@ a.htm    7 \"b.htm#x\": NAME not found"},
      {{.kind = K::kDosError, .file = "a.htm", .line = 7, .value = "b.htm", .code = 2},
       "@ a.htm    7 \"b.htm\": file not found"},
      {{.kind = K::kDosError, .code = 3}, " path not found"},
      {{.kind = K::kRepeated, .file = "a.htm", .line = 7, .value = "x", .other_line = 9},
       "@ a.htm    7 9 \"x\" repeated"},
      {{.kind = K::kUnusedName, .file = "a.htm", .line = 7, .value = "x"},
       "@ a.htm 7 \"x\": unused NAME."},
      // A control character of a name or value never reaches the report: it is escaped.
      {{.kind = K::kDosError,
        .file = "a.htm",
        .line = 7,
        .value = std::string_view("b\0c\n\r\x1F\x20\x7F.htm", 12),
        .code = 2},
       "@ a.htm    7 \"b%00c%0A%0D%1F \x7F.htm\": file not found"},
      {{.kind = K::kNot83, .file = "d\te/a.htm", .line = 7, .value = "x\x01"},
       "@ d%09e/a.htm    7 \"x%01\" not 8.3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    testing::StringConsole console;
    RunContext run(console);
    // Every row leaves `stop` true, so it is this 1 that gives the plain CR LF expected below. It
    // also keeps the operation out of the DOS error lines.
    run.options.Volubility = 1;
    WriteProblem(run, c.problem);
    EXPECT_EQ(console.Captured(), std::string(c.line) + "\r\n");
  }
}

// A line that pauses ends in " <cr>" and waits for one line of input; one that does not, or any
// line below Volubility 2, ends in CR LF and reads nothing; with an observer or without one.
TEST(WriteProblem, EndsEachLineAsItsPauseSays) {
  struct Seen final : RunObserver {
    explicit Seen(const testing::StringConsole& c) : console(c) {}
    // Copies all the console has captured at the moment of the call, which is what lets the test
    // tell whether the line's end was already written.
    void OnProblem(const Problem&) override { written = console.Captured(); }
    void OnFileTested(std::string_view) override {}
    void OnHelp() override {}
    void OnDone() override {}
    const testing::StringConsole& console;
    std::string written;
  };
  struct Case {
    int volubility;
    bool stop;
    const char* end;
    const char* input_left;
  } cases[] = {
      {2, true, " <cr>", "two\n"},      {4, true, " <cr>", "two\n"},
      {2, false, "\r\n", "one\ntwo\n"}, {1, true, "\r\n", "one\ntwo\n"},
      {0, false, "\r\n", "one\ntwo\n"},
  };
  const std::string line = "@ a.htm    7 <A CLAS ...> eh?";
  for (const Case& c : cases) {
    for (const bool observed : {false, true}) {
      SCOPED_TRACE(::testing::Message() << c.volubility << " " << c.stop << " " << observed);
      testing::StringConsole console("one\ntwo\n");
      RunContext run(console);
      run.options.Volubility = static_cast<Volubility>(c.volubility);
      // Declared outside the `if` so that it is still alive when WriteProblem calls it through the
      // raw pointer in `run`.
      Seen seen(console);
      if (observed) run.observer = &seen;
      WriteProblem(run, {.kind = ProblemKind::kOddARef,
                         .file = "a.htm",
                         .line = 7,
                         .value = "CLAS",
                         .stop = c.stop});
      EXPECT_EQ(console.Captured(), line + c.end);
      EXPECT_EQ(console.InputLeft(), c.input_left);
      // The observer hears of the problem once its line is written, before the line's end.
      if (observed) {
        // `written` starts empty, so this also fails if the observer is never called. An end
        // written too early would show up as an extra " <cr>" or CR LF.
        EXPECT_EQ(seen.written, line);
      }
    }
  }
}

}  // namespace
}  // namespace webtrawl
