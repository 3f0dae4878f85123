// How problem lines end: the check levels of /L /C /Q /U /A, the volubility, the pause that
// writes " <cr>" and lets the next output go on on the same line, and the "local?" flag /:.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

using ProblemLines = Site;

// The marker brings no line break, so whatever an expected text appends next must follow it
// directly, with no kEnd between.
const std::string kPause = " <cr>";
const std::string kEnd = "\r\n";
const std::string kNone = "-";  // the line is not written at all

// A kNone end drops the body too, so one table cell can say paused, ended or absent: the body "x"
// gives "x <cr>" with kPause and an empty string with kNone.
std::string Line(const std::string& body, const std::string& end) {
  return end == kNone ? "" : body + end;
}

// The page sets off each of the four checks once: "LongFileName" has 12 characters before the dot
// and also capitals, while "top" is unquoted and no link names it. The linked file exists, so no
// "file not found" line mixes in.
TEST_F(ProblemLines, CheckLevelsDecideWhetherALineIsWrittenCountedAndPaused) {
  File("index.htm", "<a href=\"LongFileName.htm\">x</a>\n<a name=top>T</a>\n");
  File("LongFileName.htm", "");
  struct Case {
    // Ends and counts are separate because pausing does not alter a count: levels 1, 2 and 3
    // expect "1", and a check that is off expects "?".
    std::vector<std::string> args;
    std::string over83_end, upper_end, unquoted_end, unused_end;
    std::string over83, upper, unquoted, unused;
  };
  // The empty row pins the defaults: /L and /C act as level 2, /Q as 1, /U as 0. Only level 2
  // pauses, and not at /V1. Level 127 still shows its line, but $80, 200 and 255 switch the check
  // off just as 0 does.
  const std::vector<Case> cases = {
      {{}, kPause, kPause, kEnd, kNone, "1", "1", "1", "?"},
      {{"/L1", "/C1", "/Q2", "/U1"}, kEnd, kEnd, kPause, kEnd, "1", "1", "1", "1"},
      {{"/L0", "/C0", "/Q0", "/U2"}, kNone, kNone, kNone, kPause, "?", "?", "?", "1"},
      {{"/L3", "/C3", "/Q3", "/U3"}, kEnd, kEnd, kEnd, kEnd, "1", "1", "1", "1"},
      {{"/L200", "/C200", "/Q200", "/U200"}, kNone, kNone, kNone, kNone, "?", "?", "?", "?"},
      {{"/l$80", "/c127", "/q255", "/u1"}, kNone, kEnd, kNone, kEnd, "?", "1", "?", "1"},
      {{"/V1", "/L2", "/C2", "/Q2", "/U2"}, kEnd, kEnd, kEnd, kEnd, "1", "1", "1", "1"},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    std::vector<std::string> args = c.args;
    // The root goes last because options and roots are taken in order; placed first, it would be
    // checked before the row's levels were set.
    args.push_back("index.htm");
    // The first three lines come from reading the page and so precede LinkSeek; an unused NAME can
    // be told only after the links are followed. That last line also prints its line number
    // without padding.
    EXPECT_EQ(Run(args),
              "Doing index.htm\r\n" +
                  Line("@ index.htm    1 \"LongFileName.htm\" not 8.3", c.over83_end) +
                  Line("@ index.htm    1 \"LongFileName.htm\" not lower case", c.upper_end) +
                  Line("@ index.htm    2 \"top\": not in quotes", c.unquoted_end) +
                  Crlf(" LinkSeek   1,   1; index.htm\n LinkSeek   2,   2; LongFileName.htm\n") +
                  Line("@ index.htm 2 \"top\": unused NAME.", c.unused_end) +
                  Tail({.files = 2,
                        .anchors = 1,
                        .cites = 1,
                        .name_found = 1,
                        .over83 = c.over83,
                        .upper = c.upper,
                        .unused = c.unused,
                        .unquoted = c.unquoted}));
  }
}

// The second link is answered from what the first one found, so two cites give just one missing
// name.
TEST_F(ProblemLines, AlreadyNotFoundIsAlwaysWrittenAndPausesOnlyAtLevelTwo) {
  File("index.htm", "<a href=\"missing.htm\">1</a>\n<a href=\"missing.htm\">2</a>\n");
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  const std::string seek = " LinkSeek   1,   1; index.htm\r\n";
  const std::string first = "@ index.htm    1 \"missing.htm\": file not found";
  const std::string again = "@ index.htm    2 \"missing.htm\": already not found";
  // /A changes only how the second line ends. The /V3 row leaves out the LinkSeek line, which is
  // why seek is a piece of its own.
  const std::vector<Case> cases = {
      {{}, seek + first + kPause + again + kPause},
      {{"/A2"}, seek + first + kPause + again + kPause},
      {{"/A0"}, seek + first + kPause + again + kEnd},
      {{"/A1"}, seek + first + kPause + again + kEnd},
      {{"/A3"}, seek + first + kPause + again + kEnd},
      {{"/A200"}, seek + first + kPause + again + kEnd},
      {{"/V1"}, seek + first + kEnd + again + kEnd},
      {{"/V3"},
       "@ index.htm    1 \"missing.htm\": FindFirst: file not found" + kPause + again + kPause},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.empty() ? "defaults" : c.args[0]);
    EXPECT_EQ(Run(c.args),
              "Doing index.htm\r\n" + c.expected + Tail({.cites = 2, .name_missing = 1}));
  }
}

// A drive-letter link is counted as local and not as a relative cite, so .cites stays 0 and no
// lookup line follows.
TEST_F(ProblemLines, LocalLinesHaveNoLevelButTheWaitFlagAndAreAlwaysCounted) {
  File("index.htm", "<a href=\"c:/x.htm\">x</a>");
  const std::string local = "@ index.htm    1 \"c:/x.htm\": local?";
  const std::string seek = " LinkSeek   1,   1; index.htm\r\n";
  struct Case {
    std::vector<std::string> args;
    std::string expected;
  };
  // The /V200 row uses Summary() because Tail() would add a final line that is not written there.
  // In the /V4 row the problem line breaks in after "Ingesting", as the link is judged while the
  // page is still being read.
  const std::vector<Case> cases = {
      {{}, "Doing index.htm\r\n" + local + kEnd + seek + Tail({.local = 1})},
      {{"/:"}, "Doing index.htm\r\n" + local + kPause + seek + Tail({.local = 1})},
      {{"/:", "/V1"}, "Doing index.htm\r\n" + local + kEnd + seek + Tail({.local = 1})},
      // Below volubility 1 the line is left out, but the count goes on.
      {{"/V0", "index.htm", "/V1"}, "Done index.htm\r\n" + Tail({.local = 1})},
      {{"/V200"}, Summary({.local = 1})},
      {{"/V4"},
       Crlf("Doing index.htm\n\n TestName \"index.htm\"  Prepend  FindFirst FF-OK  Opening "
            " Ingesting \n") +
           local + kEnd +
           Crlf(" Ingested 1 lines  Closed.\n VerifyFile \"index.htm\" :-\n"
                " VerifyFile \"index.htm\" done; file 1.\n") +
           Tail({.local = 1})},
  };
  for (const Case& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    // No root is appended as in the first test: the /V0 row needs its own root between two
    // options.
    EXPECT_EQ(Run(c.args), c.expected);
  }
}

TEST_F(ProblemLines, APauseReadsOneLineAndTheReportGoesOnOnTheSameLine) {
  File("index.htm", "<a href=\"Missing.htm\">x</a>");
  EXPECT_EQ(Run({}, "\n\n"),
            "Doing index.htm\r\n@ index.htm    1 \"Missing.htm\" not lower case <cr>"
            " LinkSeek   1,   1; index.htm\r\n"
            "@ index.htm    1 \"Missing.htm\": file not found <cr>" +
                Tail({.cites = 1, .name_missing = 1, .upper = "1"}));
}

}  // namespace
}  // namespace webtrawl::e2e
