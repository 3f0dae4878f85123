// Whole runs of the program over small sites, compared byte for byte.
#include <gtest/gtest.h>

#include "tests/e2e/report.h"

namespace webtrawl::e2e {
namespace {

// Runs the program over small sites and holds its whole report against the expected text, so a
// change of one character in the output fails a test. Pages have to be written before Run, which
// returns the report; exit_code_ and list.txt are looked at after it. The expected text is put
// together from literal lines and the counts given to Summary or Tail. In a LinkSeek line the
// first number counts the files read so far, across roots, and the second is the depth, which
// starts at 1 again for a new root.
class Walk : public Site {
 protected:
  void TypicalSite() {
    File("index.htm",
         "<html>\n<head><title>t</title></head>\n<body>\n<p>\n"
         "<a href=\"sub/page.htm#sec\">x</a>\n</body></html>\n");
    File("sub/page.htm", "<html>\n<body>\n<a name=\"sec\">S</a>\n</body></html>\n");
  }
};

TEST_F(Walk, TypicalRunFollowsTheLinkAndFindsTheAnchor) {
  TypicalSite();
  EXPECT_EQ(
      Run({"/Jlist.txt"}),
      Crlf("Doing index.htm\n"
           " LinkSeek   1,   1; index.htm\n"
           " LinkSeek   2,   2; sub/page.htm\n") +
          Summary({.files = 2, .anchors = 1, .cites = 1, .name_found = 1, .anchor_found = 1}) +
          Crlf("WEBTRAWL Done.\n"));
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest sub/page.htm\n"));
}

// No page is written here, so the default root is missing. The help takes the place of the
// summary, and the exit code is still 0.
TEST_F(Walk, MissingRootEndsWithTheHelp) {
  EXPECT_EQ(Run({}),
            Crlf("Doing index.htm\n file not found <cr>** Some error \"index.htm\".\n") + Help());
  EXPECT_EQ(exit_code_, 0);
}

// The "Done" line with its pause comes only between roots, not after the last. name_found is 1
// although neither page has a link: the second root counts as a name found, while the first does
// not.
TEST_F(Walk, TwoRootsPauseBetweenThem) {
  File("a.htm", "<p>a</p>");
  File("b.htm", "<p>b</p>");
  EXPECT_EQ(Run({"a.htm", "b.htm"}),
            Crlf("Doing a.htm\n LinkSeek   1,   1; a.htm\nDone a.htm <cr>Doing b.htm\n"
                 " LinkSeek   2,   1; b.htm\n") +
                Summary({.files = 2, .name_found = 1}) + Crlf("WEBTRAWL Done.\n"));
}

// Neither page exists, yet no problem is reported: in this mode the roots are named in job blocks
// and not looked up.
TEST_F(Walk, JobListModeWritesJobBlocksAndTheDefaultRoot) {
  EXPECT_EQ(Run({"//", "a.htm"}),
            Crlf("Doing a.htm\nNEWJOB BEGIN\nNewProcess \"a.htm\"\nNEWJOB END\n"
                 "Doing index.htm\nNEWJOB BEGIN\nNewProcess \"index.htm\"\nNEWJOB END\n"
                 "WEBTRAWL Done.\n"));
}

TEST_F(Walk, VolubilityZeroWritesOnlyProblemLines) {
  File("index.htm", "<a href=\"missing.htm\">x</a>");
  EXPECT_EQ(Run({"/V0"}), Crlf("@ index.htm    1 \"missing.htm\": file not found\n"));
}

// Text after the last newline counts as a line even when empty, so index.htm, with one newline,
// has 2 lines and page.htm, with none, has 1. Both closing lines say "file 2" because index.htm is
// finished only after the page it links to, and the anchor is sought once that page has been read.
TEST_F(Walk, VolubilityFourTracesEveryStep) {
  File("index.htm", "<a href=\"page.htm#a\">x</a>\n");
  File("page.htm", "<a name=\"a\">A</a>");
  EXPECT_EQ(
      Run({"/V4"}),
      Crlf("Doing index.htm\n"
           "\n TestName \"index.htm\"  Prepend  FindFirst FF-OK  Opening  Ingesting "
           " Ingested 2 lines  Closed.\n"
           " VerifyFile \"index.htm\" :-\n"
           " @ index.htm    1 \"page.htm#a\":\n"
           " TestName \"page.htm\"  Prepend  FindFirst FF-OK  Opening  Ingesting "
           " Ingested 1 lines  Closed.\n"
           " VerifyFile \"page.htm\" :-\n"
           " VerifyFile \"page.htm\" done; file 2.\n"
           "\n   Seek \"a\" in \"page.htm\"  OK.\n"
           " VerifyFile \"index.htm\" done; file 2.\n") +
          Summary({.files = 2, .anchors = 1, .cites = 1, .name_found = 1, .anchor_found = 1}) +
          Crlf("WEBTRAWL Done.\n"));
}

// A name is judged when its own root ends. "x" is reported after a.htm, and the later link from
// b.htm finds it without taking the report back, so unused stays 2.
TEST_F(Walk, UnusedNamesAreReportedAfterEachRoot) {
  File("a.htm", "<a name=\"x\">X</a>");
  File("b.htm", "<a name=\"y\">Y</a><a href=\"a.htm#x\">a</a>");
  EXPECT_EQ(Run({"/U1", "a.htm", "b.htm"}),
            Crlf("Doing a.htm\n LinkSeek   1,   1; a.htm\n@ a.htm 1 \"x\": unused NAME.\n"
                 "Done a.htm <cr>Doing b.htm\n LinkSeek   2,   1; b.htm\n"
                 "@ b.htm 1 \"y\": unused NAME.\n") +
                Summary({.files = 2,
                         .anchors = 2,
                         .cites = 1,
                         .name_found = 1,
                         .anchor_found = 1,
                         .unused = "2"}) +
                Crlf("WEBTRAWL Done.\n"));
}

// The linked page is looked up but not read: it counts in name_found and not in files, and its
// anchor is untested rather than missing.
TEST_F(Walk, DepthLimitLeavesLinkedFilesUnread) {
  File("index.htm", "<a href=\"page.htm#a\">x</a>");
  File("page.htm", "<a name=\"a\">A</a>");
  EXPECT_EQ(Run({"/D1"}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n") +
                Summary({.files = 1, .cites = 1, .name_found = 1, .anchor_untested = 1}) +
                Crlf("WEBTRAWL Done.\n"));
}

// Only the form with the slash counts as a directory found. The repeated "sub" is reported again
// but not counted again, so three cites give one name_missing.
TEST_F(Walk, DirectoryLinkWithAndWithoutSlash) {
  File("index.htm", "<a href=\"sub/\">1</a>\n<a href=\"sub\">2</a>\n<a href=\"sub\">3</a>\n");
  Dir("sub");
  EXPECT_EQ(Run({}), Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                          "@ index.htm    2 \"sub\": directory found <cr>"
                          "@ index.htm    3 \"sub\": already not found <cr>") +
                         Summary({.files = 1, .cites = 3, .dir_found = 1, .name_missing = 1}) +
                         Crlf("WEBTRAWL Done.\n"));
}

TEST_F(Walk, RootWithABlankGivenInQuotes) {
  File("my page.htm", "<p>x</p>");
  EXPECT_EQ(Run({"my page.htm"}), Crlf("Doing my page.htm\n LinkSeek   1,   1; my page.htm\n") +
                                      Summary({}) + Crlf("WEBTRAWL Done.\n"));
}

// What the links of one page reached is that page's alone: a file part that a page down the walk
// resolved from its own folder names another file in the page the walk comes back to, whose
// link is looked up afresh and reported. The page down holds enough links for the walk to keep a
// table of them.
TEST_F(Walk, APageBackFromAnotherLooksItsLinksUpFromItsOwnFolder) {
  std::string links;
  for (int i = 1; i <= 8; ++i) links += "<a href=\"p" + std::to_string(i) + ".htm\">\n";
  // Only sub/b.txt exists, so an answer kept from sub/a.htm would wrongly satisfy the link in
  // index.htm.
  File("index.htm", "<a href=\"sub/a.htm\">\n<a href=\"b.txt\">\n<a href=\"b.txt#x\">\n");
  File("sub/a.htm", links + "<a href=\"b.txt\">\n");
  File("sub/b.txt", "b");
  std::string missing;
  for (int i = 1; i <= 8; ++i) {
    missing += "@ sub/a.htm    " + std::to_string(i) + " \"p" + std::to_string(i) +
               ".htm\": file not found\n";
  }
  // The 12 cites are 9 in sub/a.htm and 3 in index.htm. The 9 missing names are p1 to p8 and the
  // upper b.txt; "b.txt#x" repeats that name and adds nothing.
  EXPECT_EQ(Run({"/V1", "/L0", "/C0"}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n LinkSeek   2,   2; sub/a.htm\n" +
                 missing +
                 "@ index.htm    2 \"b.txt\": file not found\n"
                 "@ index.htm    3 \"b.txt#x\": already not found\n") +
                Tail({.files = 2,
                      .cites = 12,
                      .name_missing = 9,
                      .name_found = 2,
                      .not_htm = 1,
                      .over83 = "?",
                      .upper = "?"}));
}

// Every file of the chain is first reached from the one before it, so the walk is as deep as
// the chain is long; a walk on the machine stack would overflow long before its end.
TEST_F(Walk, LongChainOfLinksCompletes) {
  constexpr int kLength = 30000;
  for (int i = 0; i < kLength; ++i) {
    // The last page has no link, since one to 30000.htm would add a missing file to the report.
    std::string next =
        i + 1 < kLength ? "<a href=\"" + std::to_string(i + 1) + ".htm#e\">n</a>" : "";
    File(std::to_string(i) + ".htm", "<a name=\"e\">e</a>" + next);
  }
  // Page i links to the anchor of page i + 1, so only the anchor of 0.htm is left unused. That
  // single line is the whole report, and a break anywhere in the chain would change it.
  std::string report = Run({"/V0", "/U1", "0.htm"});
  EXPECT_EQ(report, Crlf("@ 0.htm 1 \"e\": unused NAME.\n"));
  EXPECT_EQ(exit_code_, 0);
}

}  // namespace
}  // namespace webtrawl::e2e
