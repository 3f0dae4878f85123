/*
 * Runs MakeRecord over a table of problems and compares the target and the message with the exact
 * strings expected. The cases cover a target that differs from the link, one that equals it, a
 * missing fragment, problems without a target, and a root without a page. A change to the wording
 * of the report's lines shows up here too, because the messages are cut from them.
 */
#include "ci/record.h"

#include <gtest/gtest.h>

#include "testing/string_sink.h"

namespace webtrawl::ci {
namespace {

TEST(Record, TheTargetAndTheMessageOfEachSortOfProblem) {
  testing::StringConsole console;
  RunContext run{console};
  // Fields a case leaves out keep their defaults, so an absent target stands for a problem that
  // follows no link.
  const struct {
    Problem problem;
    std::string target;
    std::string message;
  } cases[] = {
      {{.kind = ProblemKind::kDosError,
        .file = "sub/a.htm",
        .line = 7,
        .value = "../gone.htm#top",
        .operation = "FindFirst",
        .code = 2,
        .target = "gone.htm"},
       "gone.htm",
       "\"../gone.htm#top\": file not found (resolves to gone.htm)"},
      {{.kind = ProblemKind::kNameNotFound,
        .file = "a.htm",
        .line = 12345,
        .value = "#nope",
        .target = "a.htm"},
       "a.htm#nope",
       "\"#nope\": NAME not found (resolves to a.htm#nope)"},
      {{.kind = ProblemKind::kAlreadyNotFound,
        .file = "a.htm",
        .line = 3,
        .value = "x.htm",
        .target = "x.htm"},
       "x.htm",
       "\"x.htm\": already not found"},
      // A problem of the form of a value has no target.
      {{.kind = ProblemKind::kNotLowerCase, .file = "a.htm", .line = 3, .value = "X.htm"},
       "",
       "\"X.htm\" not lower case"},
      {{.kind = ProblemKind::kRepeated,
        .file = "a.htm",
        .line = 3,
        .value = "top",
        .other_line = 9},
       "",
       "9 \"top\" repeated"},
      // A root named on the command line: no place, no link.
      {{.kind = ProblemKind::kDosError,
        .file = "",
        .value = "",
        .operation = "FindFirst",
        .code = 2,
        .target = "nothere.htm"},
       "nothere.htm",
       "file not found"},
  };
  for (const auto& c : cases) {
    // The kind comes from KindOf, as the table holds only problems; column 4 is arbitrary and must
    // come back unchanged.
    const Record record = MakeRecord(run, c.problem, KindOf(c.problem), true, 4);
    // The expected message is printed on failure to tell which case it was.
    EXPECT_EQ(record.target, c.target) << c.message;
    EXPECT_EQ(record.message, c.message);
    EXPECT_EQ(record.column, 4u);
    EXPECT_EQ(record.file, c.problem.file);
  }
}

}  // namespace
}  // namespace webtrawl::ci
