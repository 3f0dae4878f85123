/*
 * Checks the exact text that PrintSummary writes. Each test sets the counters and options of a
 * RunContext by hand, prints once and compares what the console captured, so no file is read and
 * the counts need not agree with one another.
 */
#include "driver/summary.h"
#include "testing/string_sink.h"

#include <gtest/gtest.h>

namespace webtrawl {
namespace {

TEST(PrintSummary, WritesTheEightLines) {
  testing::StringConsole console;
  RunContext run(console);
  Stats& s = run.stats;
  s.FilesTested = 3;
  s.AnchorsSeen = 5;
  s.RelativeCitesSeen = 27;
  // The values stand in the order missing, found, untested. The zero at the end leaves the
  // untested part out of the line, while the 1 in Anchors below brings "untested 1" into it.
  s.Directories = {0, 1, 0};
  s.Filenames = {1, 3, 0};
  s.Anchors = {0, 4, 1};
  s.NotHTM = 1;
  s.LinksUpperCase = 2;
  s.UnQuoted = 3;
  s.FarURLs = 12;
  PrintSummary(run);
  // No option is set in this test, so the "?" behind Unused NAMEs comes from the default, with
  // that check off.
  EXPECT_EQ(console.Captured(),
            " Summary:    3 files tested ;     5 anchors seen ;    27 relative cites seen ;\r\n"
            "  Relative citations:  directories - missing 0, found 1 ;\r\n"
            "  Relative citations:    filenames - missing 1, found 3 ;\r\n"
            "  Relative citations:      anchors - missing 0, found 4, untested 1 ;\r\n"
            "  Local URLs 0 ;  Odd A-refs 0 ;  Make relatives 0 ;  NotHTM 1 ;\r\n"
            "  Links over 8.3 format 0 ;  Links with Upper Case 2 ;  Links with \"\\\" 0 ;\r\n"
            "  Repeated NAMEs 0 ;  Unused NAMEs ? ;  UnQuoted HREF/NAME/&c. 3 ;\r\n"
            "  Empty values 0 ;  Far URLs 12 ;\r\n");
}

TEST(PrintSummary, OneFileAndChecksSwitchedOffOrOn) {
  testing::StringConsole console;
  RunContext run(console);
  run.stats.FilesTested = 1;
  run.stats.Filenames.Found = 0;
  // The count is above 0 but must not show: with Check83 at 0 the line has "?" in its place.
  run.stats.LinksOver83 = 4;
  run.options.Check83 = 0;
  // A negative setting counts as off and gives "?", while the 3 on the next line counts as on and
  // gives the plain 0.
  run.options.CheckUpperCase = -56;
  run.options.CheckUnusedName = 3;
  run.options.CheckUnquoted = 0;
  run.options.Volubility = -1;  // only exactly 0 leaves the summary out
  PrintSummary(run);
  const std::string& out = console.Captured();
  // One file takes the singular "file", while the zero counts keep their plural.
  EXPECT_EQ(out.substr(0, out.find("\r\n")),
            " Summary:    1 file tested ;     0 anchors seen ;     0 relative cites seen ;");
  EXPECT_NE(out.find("filenames - missing 0, found 0 ;\r\n"), std::string::npos);
  EXPECT_NE(out.find("  Links over 8.3 format ? ;  Links with Upper Case ? ;"), std::string::npos);
  EXPECT_NE(out.find("  Unused NAMEs 0 ;  UnQuoted HREF/NAME/&c. ? ;"), std::string::npos);
}

TEST(PrintSummary, NothingAtVolubilityZero) {
  testing::StringConsole console;
  RunContext run(console);
  run.stats.FilesTested = 1;
  run.options.Volubility = 0;
  PrintSummary(run);
  EXPECT_EQ(console.Captured(), "");
}

}  // namespace
}  // namespace webtrawl
