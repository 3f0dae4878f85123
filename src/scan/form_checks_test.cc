/*
 * Tests the three form checks by what they leave behind: the text captured on a console and the
 * link counters of the run. One table sends values through all three checks and builds the exact
 * output expected, so an extra line or one out of order fails too. A second table keeps one bad
 * value and varies the check level and the volubility, to see whether each line ends in a pause.
 */
#include "scan/form_checks.h"

#include <gtest/gtest.h>

#include <string>

#include "common/console.h"
#include "testing/scan_in_run.h"
#include "testing/string_sink.h"

namespace webtrawl::scan {
namespace {

struct FormCase {
  const char* value;
  bool not83;
  // Set also for "a%2Fb.htm": the value is checked undecoded, so the F of the escape counts as a
  // capital.
  bool upper;
  // The empty value passes the other two checks, whose loops never run for it, so it draws one
  // line only.
  bool empty;
};

// Each value goes through the three checks in the order classification runs them; the lines it
// draws are compared whole.
TEST(FormChecks, TheLinesEachValueDraws) {
  // "12345678.123" fills both limits exactly, while "123456789" counts 9 against 8. In "a.bc.d"
  // the second dot does not restart the count, so "bc.d" makes 4 against 3. In "a.htm " the blank
  // sets the count to 255, which the comparison after the loop catches.
  const FormCase cases[] = {
      {"index.htm", false, false, false},
      {"dir/sub/page.htm", false, false, false},
      {"../x.htm", false, false, false},
      {"a.b.c", false, false, false},
      {"README", false, true, false},
      {"12345678.123", false, false, false},
      {"12345678/12345678.123/x", false, false, false},
      {"index.html", true, false, false},
      {"longfilename.htm", true, false, false},
      {"verylongdir/page.htm", true, false, false},
      {".htaccess", true, false, false},
      {"a.bc.d", true, false, false},
      {"x.tar.gz", true, false, false},
      {"123456789", true, false, false},
      {"a b.htm", true, false, false},
      {"a.htm ", true, false, false},
      {"page.htm#a very long fragment", false, false, false},
      {"my%20page.htm", true, false, false},
      {"Page.htm", false, true, false},
      {"page.HTM", false, true, false},
      {"page.htm#Top", false, false, false},
      {"#Top", false, false, false},
      {"a%2Fb.htm", false, true, false},
      {"\xC4.htm", false, false, false},
      {"LongFileName.htm", true, true, false},
      {"", false, false, true},
  };
  for (const FormCase& c : cases) {
    SCOPED_TRACE(c.value);
    testing::StringConsole console;
    // A new console and run for each value keep the captured text and the counters, expected to be
    // 0 or 1, free of earlier cases.
    RunContext run(console);
    ReportNot83(run, "a.htm", c.value, 9);
    ReportNotLowerCase(run, "a.htm", c.value, 9);
    ReportEmptyValue(run, "a.htm", c.value, 9);
    std::string expected;
    const std::string start = std::string("@ a.htm    9 \"") + c.value;
    if (c.not83) expected += start + "\" not 8.3 <cr>";
    if (c.upper) expected += start + "\" not lower case <cr>";
    if (c.empty) expected += start + "\" value empty <cr>";
    EXPECT_EQ(console.Captured(), expected);
    EXPECT_EQ(run.stats.LinksOver83, c.not83 ? 1u : 0u);
    EXPECT_EQ(run.stats.LinksUpperCase, c.upper ? 1u : 0u);
    EXPECT_EQ(run.stats.EmptyValues, c.empty ? 1u : 0u);
  }
}

TEST(FormChecks, ALevelOfTwoPausesAndOtherLevelsDoNot) {
  struct Case {
    // The checks compare the level with kStop for equality, so level 3, though higher, shows the
    // line without a pause.
    CheckLevel level;
    int volubility;
    const char* end;
  } cases[] = {
      {kShow, 2, "\r\n"},
      {kStop, 2, " <cr>"},
      {3, 2, "\r\n"},
      {kStop, 1, "\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << static_cast<int>(c.level) << " " << c.volubility);
    testing::StringConsole console;
    RunContext run(console);
    // The pause depends on this as well: at 1 the same line is expected, but kStop no longer ends
    // it with " <cr>".
    run.options.Volubility = static_cast<Volubility>(c.volubility);
    run.options.Check83 = c.level;
    run.options.CheckUpperCase = c.level;
    ReportNot83(run, "a.htm", "LongFileName.htm", 1);
    ReportNotLowerCase(run, "a.htm", "LongFileName.htm", 1);
    EXPECT_EQ(console.Captured(), std::string("@ a.htm    1 \"LongFileName.htm\" not 8.3") + c.end +
                                      "@ a.htm    1 \"LongFileName.htm\" not lower case" + c.end);
  }
}

}  // namespace
}  // namespace webtrawl::scan
