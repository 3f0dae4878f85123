/*
 * Checks the exit status and the exact text of the JSON result. Each Result test feeds events or
 * sets counts and options in run_, asks for the JSON and compares the slices that Between cuts
 * out, so that a change in one field does not disturb the checks of the others. Result keeps a
 * reference to run_, so values set after its construction still count.
 */
#include "ci/result.h"

#include <gtest/gtest.h>

#include "common/problem.h"
#include "testing/string_sink.h"

namespace webtrawl::ci {
namespace {

TEST(ExitStatus, TwoForARunThatDidNotGoThroughElseOneForASelectedProblem) {
  EXPECT_EQ(ExitStatus(End::kDone, false), 0);
  EXPECT_EQ(ExitStatus(End::kDone, true), 1);
  for (End end : {End::kHelp, End::kStopped, End::kFault}) {
    EXPECT_EQ(ExitStatus(end, false), 2);
    EXPECT_EQ(ExitStatus(end, true), 2);
  }
}

// The text of `json` from the line that holds `from` to the line that holds `to`, both included.
std::string Between(const std::string& json, std::string_view from, std::string_view to) {
  // With no line end before `from`, rfind gives npos and the + 1 wraps to 0, the start of the
  // text. `to` is sought from the start of that line, so both may stand on one line; the closing
  // line end is left out.
  const std::size_t begin = json.rfind('\n', json.find(from)) + 1;
  const std::size_t end = json.find('\n', json.find(to, begin));
  return json.substr(begin, end - begin);
}

class ResultTest : public ::testing::Test {
 protected:
  // Declared before run_, which is built from it, as members are initialized in order of
  // declaration.
  testing::StringConsole console_;
  RunContext run_{console_};
};

TEST_F(ResultTest, KeepsEachProblemWithItsKindSelectionAndLine) {
  KindSet fail_on;
  // Only repeated-name is selected, so the unreadable file comes first to show that it leaves
  // selected_problem() false.
  fail_on.set(static_cast<std::size_t>(Kind::kRepeatedName));
  Result result(run_, fail_on);
  run_.options.Volubility = 3;
  result.OnProblem({.kind = ProblemKind::kDosError,
                    .file = "a.htm",
                    .line = 12,
                    .value = "x\ty.htm",
                    .operation = "Open",
                    .code = 5});
  EXPECT_FALSE(result.selected_problem());
  result.OnProblem({.kind = ProblemKind::kRepeated,
                    .file = "a.htm",
                    .line = 3,
                    .value = "top",
                    .other_line = 9});
  EXPECT_TRUE(result.selected_problem());
  result.OnFileTested("a.htm");
  result.OnFileTested("d\xe9j\xc3\xa0.htm");
  const std::string json = result.Json({}, End::kDone, "", 1);
  EXPECT_EQ(Between(json, "\"problems\"", "\"tested_files\""),
            "  \"problems\": [\n"
            "    {\"kind\": \"unreadable-file\", \"selected\": false, \"file\": \"a.htm\", "
            "\"line\": 12, \"column\": 0, \"value\": \"x\\u0009y.htm\", \"target\": null, "
            "\"text\": \"@ a.htm   12 "
            "\\\"x\\u0009y.htm\\\": Open: file access denied\"},\n"
            "    {\"kind\": \"repeated-name\", \"selected\": true, \"file\": \"a.htm\", "
            "\"line\": 3, \"column\": 0, \"other_line\": 9, \"value\": \"top\", \"target\": null, "
            "\"text\": \"@ a.htm    3 9 "
            "\\\"top\\\" repeated\"}\n"
            "  ],\n"
            "  \"tested_files\": [");
  EXPECT_EQ(Between(json, "\"tested_files\"", "]"),
            "  \"tested_files\": [\n"
            "    \"a.htm\",\n"
            "    \"d\\u00e9j\xc3\xa0.htm\"\n"
            "  ],");
}

TEST_F(ResultTest, TellsHowTheRunEndedAndLeavesOutCountsWhoseCheckIsOff) {
  Result result(run_, DefaultKinds());
  run_.stats.LinksOver83 = 4;
  run_.stats.LinksUpperCase = 5;
  run_.stats.UnusedNAMEs = 6;
  run_.stats.UnQuoted = 7;
  run_.options.Check83 = 0;
  // Not above 0, so the check is off and the 5 links counted above come out as null.
  run_.options.CheckUpperCase = -56;  // /C200
  run_.options.CheckUnusedName = 3;
  run_.options.CheckUnquoted = 1;
  std::string json = result.Json({"/L0", "a b.htm"}, End::kFault, "out of memory", 2);
  EXPECT_EQ(Between(json, "\"arguments\"", "\"exit_status\""),
            "  \"arguments\": [\"/L0\", \"a b.htm\"],\n"
            "  \"fail_on\": [\"missing-file\", \"missing-directory\", \"missing-fragment\", "
            "\"directory-found\", \"non-directory-found\", \"unreadable-file\", \"orphan-page\"],\n"
            "  \"end\": \"fault\",\n"
            "  \"fault\": \"out of memory\",\n"
            "  \"exit_status\": 2,");
  EXPECT_EQ(Between(json, "\"problems\"", "\"tested_files\""),
            "  \"problems\": [],\n  \"tested_files\": [],");
  EXPECT_EQ(Between(json, "\"links_over_8_3\"", "\"links_upper_case\""),
            "    \"links_over_8_3\": null,\n    \"links_upper_case\": null,");
  EXPECT_EQ(Between(json, "\"unused_names\"", "\"unquoted\""),
            "    \"unused_names\": 6,\n    \"unquoted\": 7,");
  // The fault text is passed with an end other than kFault, so it must not appear.
  json = result.Json({}, End::kHelp, "ignored", 2);
  EXPECT_NE(json.find("  \"end\": \"help\",\n  \"fault\": null,\n"), std::string::npos) << json;
}

}  // namespace
}  // namespace webtrawl::ci
