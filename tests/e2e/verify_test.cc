// Following links and checking fragments: resolution, probing, anchors, repeated and unused
// NAMEs, several roots and the list file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

// Runs the whole program over small sites and compares its complete report, and in two tests the
// list file, with text spelled out here. SetUp gives every test a page with the NAME "sec", a
// picture and a directory, so a test writes only what it adds, above all index.htm, the root taken
// when no argument names one. An expected report is put together from shared opening lines, the
// lines peculiar to the test, and Tail with the expected counts. Because whole reports are
// compared, the order of the lines matters as much as their words.
class Verify : public Site {
 protected:
  void SetUp() override {
    Site::SetUp();
    // Expected counts depend on this content: page.htm has one NAME, in lower case, so "#Sec"
    // misses it, and no links, so a walk that reaches it adds one file and goes no deeper.
    File("page.htm", "<a name=\"sec\">S</a>");
    File("x.gif", "GIF89a");
    Dir("sub");
  }
};

// The first LinkSeek number counts the files verified so far in the run, the second is the depth,
// where a root is at 1.
const std::string kStart = Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n");
// Fits only when page.htm is the second file of the run and is linked straight from the root.
const std::string kPage = Crlf(" LinkSeek   2,   2; page.htm\n");

// Names and fragments are counted differently. Two links to "page.htm#sec" give cites 2 and
// anchor_found 2 but name_found 1, since the name is probed once. "sub" and "sub/" are separate
// names, one missing and one found. A bare "#" counts as a cite and nothing more. NAMEs match by
// case, yet the two long ones in the table match although they differ from the 21st character on.
TEST_F(Verify, EachLinkOfARootAtVolubilityOne) {
  struct Case {
    std::string html;
    std::string expected;  // after the Doing and the root's LinkSeek line
    // Cases that leave out files are those where only the root is read; a linked picture or
    // directory is found but does not add to it.
    Counts counts;
    // Extra options, placed after /V1; the limit cases use them to run the same link under
    // different limits.
    std::vector<std::string> args = {};
  };
  const std::vector<Case> cases = {
      {"<a href=\"page.htm#sec\">",
       kPage,
       {.files = 2, .anchors = 1, .cites = 1, .name_found = 1, .anchor_found = 1}},
      {"<a href=\"page.htm#sec\">\n<a href=\"page.htm#sec\">",
       kPage,
       {.files = 2, .anchors = 1, .cites = 2, .name_found = 1, .anchor_found = 2}},
      {"<a href=\"page.htm#nope\">",
       kPage + Crlf("@ index.htm    1 \"page.htm#nope\": NAME not found\n"),
       {.files = 2, .anchors = 1, .cites = 1, .name_found = 1, .anchor_missing = 1}},
      {"<a href=\"page.htm#Sec\">",
       kPage + Crlf("@ index.htm    1 \"page.htm#Sec\": NAME not found\n"),
       {.files = 2, .anchors = 1, .cites = 1, .name_found = 1, .anchor_missing = 1}},
      {"<a href=\"#top\">\n<a name=\"top\">", "", {.anchors = 1, .cites = 1, .anchor_found = 1}},
      {"<a href=\"#nope\">",
       Crlf("@ index.htm    1 \"#nope\": NAME not found\n"),
       {.cites = 1, .anchor_missing = 1}},
      {"<a href=\"#\">\n<a href=\"page.htm#\">",
       kPage,
       {.files = 2, .anchors = 1, .cites = 2, .name_found = 1}},
      {"<a name=\"abcdefghijklmnopqrstuvwxyz\">\n<a href=\"#abcdefghijklmnopqrstXYZ\">",
       "",
       {.anchors = 1, .cites = 1, .anchor_found = 1}},
      {"<a href=\"x.gif#a\">",
       "",
       {.cites = 1, .name_found = 1, .anchor_untested = 1, .not_htm = 1}},
      {"<a href=\"sub/#a\">", "", {.cites = 1, .dir_found = 1, .anchor_untested = 1}},
      {"<a href=\"sub#a\">\n<a href=\"sub/\">",
       Crlf("@ index.htm    1 \"sub#a\": directory found\n"),
       {.cites = 2, .dir_found = 1, .name_missing = 1}},
      {"<a href=\"page.htm/\">\n<a href=\"page.htm/#a\">",
       Crlf("@ index.htm    1 \"page.htm/\": non-directory found\n"
            "@ index.htm    2 \"page.htm/#a\": already not found\n"),
       {.cites = 2, .dir_missing = 1}},
      {"<a href=\"missing.htm#x\">\n<a href=\"missing.htm#y\">",
       Crlf("@ index.htm    1 \"missing.htm#x\": file not found\n"
            "@ index.htm    2 \"missing.htm#y\": already not found\n"),
       {.cites = 2, .name_missing = 1}},
      {"<a href=\"nodir/x.htm\">",
       Crlf("@ index.htm    1 \"nodir/x.htm\": path not found\n"),
       {.cites = 1, .name_missing = 1}},
      // An empty resolved name: no node, nothing reported, fragment or not.
      {"<a href=\"/\">\n<a href=\"/#x\">", "", {.cites = 2}},
      {"<a href=\"a...b\">",
       Crlf("@ index.htm    1 \"a...b\": treble-dot\n@ index.htm    1 \"a...b\": file not found\n"),
       {.cites = 1, .name_missing = 1}},
      {"<a href=\"../zq9q.htm\">",
       Crlf("@ index.htm    1 \"../zq9q.htm\": file not found\n"),
       {.cites = 1, .name_missing = 1}},
      // Dot segments are removed: every spelling is the one node, probed and read once.
      {"<a href=\"page.htm\">\n<a href=\"./page.htm#sec\">\n<a href=\"sub/../page.htm#sec\">",
       kPage,
       {.files = 2, .anchors = 1, .cites = 3, .name_found = 1, .anchor_found = 2}},
      {"<a href=\"/page.htm#sec\">",
       kPage,
       {.files = 2, .anchors = 1, .cites = 1, .name_found = 1, .anchor_found = 1}},
      // The limits: a file linked but not read counts its fragments as untested.
      {"<a href=\"page.htm#sec\">",
       "",
       {.cites = 1, .name_found = 1, .anchor_untested = 1},
       {"/D1"}},
      {"<a href=\"page.htm#sec\">",
       "",
       {.cites = 1, .name_found = 1, .anchor_untested = 1},
       {"/F1"}},
      {"<a href=\"page.htm#sec\">",
       kPage,
       {.files = 2, .anchors = 1, .cites = 1, .name_found = 1, .anchor_found = 1},
       {"/D2", "/F2"}},
  };
  // Only index.htm changes from case to case; the files made by SetUp stay, so a case that needs a
  // missing target must use a name that SetUp does not create.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    File("index.htm", c.html);
    std::vector<std::string> args = {"/V1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // At /V1 a problem line ends with a line end instead of the pause mark " <cr>". The treble-dot
    // line belongs in the expected part, as it comes after the root's LinkSeek line, while
    // spelling complaints come before it and would not fit kStart. A mismatch does not stop the
    // remaining cases.
    EXPECT_EQ(Run(args), kStart + c.expected + Tail(c.counts));
  }
}

// Relative links start from sub/, while "/sub/a.htm" starts from the top of the site. "../"
// resolves to the empty name and so adds only a cite. The six cites are one from index.htm and
// five from sub/a.htm; name_found is 2, for sub/a.htm and sub/b.htm, because the link back to the
// root adds no new name.
TEST_F(Verify, LinksFromASubdirectoryResolveAgainstIt) {
  File("sub/a.htm",
       "<a href=\"../index.htm#top\">\n<a href=\"/sub/a.htm\">\n<a href=\"b.htm#b\">\n"
       "<a href=\"../\">\n<a href=\"../../zq9q.htm\">\n");
  File("sub/b.htm", "<a name=\"b\">");
  File("index.htm", "<a name=\"top\"><a href=\"sub/a.htm\">");
  EXPECT_EQ(Run({"/V1"}), kStart +
                              Crlf(" LinkSeek   2,   2; sub/a.htm\n LinkSeek   3,   3; sub/b.htm\n"
                                   "@ sub/a.htm    5 \"../../zq9q.htm\": file not found\n") +
                              Tail({.files = 3,
                                    .anchors = 2,
                                    .cites = 6,
                                    .name_missing = 1,
                                    .name_found = 2,
                                    .anchor_found = 2}));
}

TEST_F(Verify, RepeatedNamesPairEachWithItsNextAndLeaveTheLaterOnesUnused) {
  std::string page;
  for (int line = 1; line <= 30; ++line) {
    if (line % 10 == 0) page += "<a name=\"sec\">";
    page += "\n";
  }
  File("page.htm", page);
  File("index.htm", "<a href=\"page.htm#sec\">");
  EXPECT_EQ(Run({"/U1"}), kStart + kPage +
                              Crlf("@ page.htm   10 20 \"sec\" repeated <cr>"
                                   "@ page.htm   20 30 \"sec\" repeated <cr>"
                                   "@ page.htm 20 \"sec\": unused NAME.\n"
                                   "@ page.htm 30 \"sec\": unused NAME.\n") +
                              Tail({.files = 2,
                                    .anchors = 3,
                                    .cites = 1,
                                    .name_found = 1,
                                    .anchor_found = 1,
                                    .repeated = 2,
                                    .unused = "2"}));
}

// a.htm's own link is followed before index.htm's second one, so c.htm is third at depth 3 and
// b.htm fourth, back at depth 2. Empty files are still counted and listed.
TEST_F(Verify, ListFileFollowsTheDepthFirstOrder) {
  File("index.htm", "<a href=\"a.htm\">\n<a href=\"b.htm\">");
  File("a.htm", "<a href=\"c.htm\">");
  File("b.htm", "");
  File("c.htm", "");
  EXPECT_EQ(Run({"/Jlist.txt"}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n LinkSeek   2,   2; a.htm\n"
                 " LinkSeek   3,   3; c.htm\n LinkSeek   4,   2; b.htm\n") +
                Tail({.files = 4, .cites = 3, .name_found = 3}));
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest a.htm\nTest c.htm\nTest b.htm\n"));
}

TEST_F(Verify, ARootReachedFromAnEarlierRootIsKnown) {
  File("index.htm", "<a href=\"page.htm\">\n<a href=\"missing.htm\">");
  // page.htm was verified in the first pass, so the second pass writes its Doing line but no
  // LinkSeek line, and no count grows.
  EXPECT_EQ(Run({"/Jlist.txt", "index.htm", "page.htm"}),
            kStart + kPage +
                Crlf("@ index.htm    2 \"missing.htm\": file not found <cr>"
                     "Done index.htm <cr>Doing page.htm\n") +
                Tail({.files = 2, .anchors = 1, .cites = 2, .name_missing = 1, .name_found = 1}));
  // The list file is started anew for each root pass, and the last pass verified nothing, so the
  // first pass's lines are gone.
  EXPECT_EQ(Read("list.txt"), "");
  // A root already known to be missing is not probed again: it gets "already not found", and the
  // run ends with the help instead of the summary.
  EXPECT_EQ(Run({"index.htm", "missing.htm"}),
            kStart + kPage +
                Crlf("@ index.htm    2 \"missing.htm\": file not found <cr>"
                     "Done index.htm <cr>Doing missing.htm\n"
                     " already not found <cr>** Some error \"missing.htm\".\n") +
                Help());
}

// The unused count is of reports, not of distinct NAMEs: "x" is reported after the first and
// second passes and makes 2, then c.htm uses it. The first root does not add to name_found, but
// each later new root does, which gives 2 for three roots.
TEST_F(Verify, UnusedNamesAreReportedAfterEveryRootPassUntilUsed) {
  File("a.htm", "<a name=\"x\">");
  File("b.htm", "<p>b</p>");
  File("c.htm", "<a href=\"a.htm#x\">");
  EXPECT_EQ(Run({"/U2", "a.htm", "b.htm", "c.htm"}),
            Crlf("Doing a.htm\n LinkSeek   1,   1; a.htm\n@ a.htm 1 \"x\": unused NAME. <cr>"
                 "Done a.htm <cr>Doing b.htm\n LinkSeek   2,   1; b.htm\n"
                 "@ a.htm 1 \"x\": unused NAME. <cr>Done b.htm <cr>"
                 "Doing c.htm\n LinkSeek   3,   1; c.htm\n") +
                Tail({.files = 3,
                      .anchors = 1,
                      .cites = 1,
                      .name_found = 2,
                      .anchor_found = 1,
                      .unused = "2"}));
}

TEST_F(Verify, CaseDistinctNamesAreTwoNodesAndTwoProbes) {
  // Must come before the files are made: where case is ignored, A.HTM and a.htm would be one file
  // and "B.htm" would be found.
  POSIX_ONLY("Windows matches names in any case, so \"A.HTM\" and \"a.htm\" are one file there");
  File("index.htm", "<a href=\"A.HTM\">\n<a href=\"a.htm\">\n<a href=\"B.htm\">");
  File("A.HTM", "");
  File("a.htm", "");
  File("b.htm", "");
  // Spelling lines are written as index.htm is read, before its LinkSeek line; the missing file
  // shows only when the links are followed. "B.htm" gets both.
  EXPECT_EQ(Run({"/V1"}),
            Crlf("Doing index.htm\n@ index.htm    1 \"A.HTM\" not lower case\n"
                 "@ index.htm    3 \"B.htm\" not lower case\n"
                 " LinkSeek   1,   1; index.htm\n LinkSeek   2,   2; A.HTM\n"
                 " LinkSeek   3,   2; a.htm\n@ index.htm    3 \"B.htm\": file not found\n") +
                Tail({.files = 3, .cites = 3, .name_missing = 1, .name_found = 2, .upper = "2"}));
}

// Arguments take effect in the order given, so an option after a root cannot change what that
// root's pass has already written. The name "abcdefghi" has nine characters, one over the eight
// allowed.
TEST_F(Verify, TheSummaryShowsTheLevelsInForceAfterTheLastRoot) {
  File("index.htm", "<a href=\"abcdefghi.gif\">\n<a name=\"u\">");
  File("abcdefghi.gif", "GIF89a");
  const std::string seek = Crlf(" LinkSeek   1,   1; index.htm\n");
  // Switched off after the root: its line was written, the summary shows "?"; switched on
  // after the root: nothing was counted.
  EXPECT_EQ(Run({"/V1", "index.htm", "/L0", "/U1"}),
            Crlf("Doing index.htm\n@ index.htm    1 \"abcdefghi.gif\" not 8.3\n") + seek +
                Crlf("Done index.htm\n") +
                Tail({.anchors = 1,
                      .cites = 1,
                      .name_found = 1,
                      .not_htm = 1,
                      .over83 = "?",
                      .unused = "0"}));
  // With /L0 in force while index.htm is read, the long name draws no line, and the later /L1 does
  // not bring it back. The Done line appears because an argument follows the root, even though it
  // is only an option.
  EXPECT_EQ(Run({"/V1", "/L0", "index.htm", "/L1"}),
            Crlf("Doing index.htm\n") + seek + Crlf("Done index.htm\n") +
                Tail({.anchors = 1, .cites = 1, .name_found = 1, .not_htm = 1}));
}

}  // namespace
}  // namespace webtrawl::e2e
