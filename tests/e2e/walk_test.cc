// Whole runs of the program over small sites, compared byte for byte.
#include <gtest/gtest.h>

#include "driver/help.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

std::string Help() {
  return Crlf(
      "WEBTRAWL  https://webtrawl.example.org/ >= 2006-01-27\n"
      " Compiled with " +
      CompilerName() +
      " MSDOS mode.  LFN.  /H for Help.\n"
      "WEBTRAWL [options] RootFile ...\n"
      " opts:\t/: wait on local refs\t\t/Bbase - HREF= of current directory\n"
      "\t/Dn file seek depth\t\t/Fn file seek count\n"
      "\t/Jbatcmd - default \"test\"\t/Kbatfil - filenames file - X.BAT\n"
      "\t/Cn, /Ln, /Qn, /Un - n = 0,1,2 = Miss, Show, Stop for:\n"
      "\t\tUpperCase, file component >8.3, unquoted link, unused NAME\n"
      "\t/P look in <PARAM...>\t\t/Vn volubility (0..5)\n"
      " For more, now see in webtrawl.txt.\n");
}

// The summary lines of a run in which only the counts given differ from 0.
struct Counts {
  int files = 1, anchors = 0, cites = 0;
  int dirMissing = 0, dirFound = 0, nameMissing = 0, nameFound = 0;
  int anchorMissing = 0, anchorFound = 0, anchorUntested = 0;
  std::string unused = "?";
};

std::string Summary(const Counts& c) {
  char line1[128];
  std::snprintf(line1, sizeof line1,
                " Summary:%5d file%s tested ;%6d anchors seen ;%6d relative cites seen ;\n",
                c.files, c.files == 1 ? "" : "s", c.anchors, c.cites);
  std::string s = line1;
  s += "  Relative citations:  directories - missing " + std::to_string(c.dirMissing) + ", found " +
       std::to_string(c.dirFound) + " ;\n";
  s += "  Relative citations:    filenames - missing " + std::to_string(c.nameMissing) +
       ", found " + std::to_string(c.nameFound) + " ;\n";
  s += "  Relative citations:      anchors - missing " + std::to_string(c.anchorMissing) +
       ", found " + std::to_string(c.anchorFound);
  if (c.anchorUntested > 0) s += ", untested " + std::to_string(c.anchorUntested);
  s += " ;\n";
  s += "  Local URLs 0 ;  Odd A-refs 0 ;  Make relatives 0 ;  NotHTM 0 ;\n"
       "  Links over 8.3 format 0 ;  Links with Upper Case 0 ;  Links with \"\\\" 0 ;\n"
       "  Repeated NAMEs 0 ;  Unused NAMEs " +
       c.unused +
       " ;  UnQuoted HREF/NAME/&c. 0 ;\n"
       "  Empty values 0 ;  Far URLs 0 ;\n";
  return Crlf(s);
}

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
  EXPECT_EQ(Run({"/Jlist.txt"}),
            Crlf("Doing index.htm\n"
                 " LinkSeek   1,   1; index.htm\n"
                 " LinkSeek   2,   2; sub/page.htm\n") +
                Summary({.files = 2, .anchors = 1, .cites = 1, .nameFound = 1, .anchorFound = 1}) +
                Crlf("WEBTRAWL Done.\n"));
  EXPECT_EQ(exitCode_, 0);
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest sub/page.htm\n"));
}

TEST_F(Walk, MissingRootEndsWithTheHelp) {
  EXPECT_EQ(Run({}),
            Crlf("Doing index.htm\n file not found <cr>** Some error \"index.htm\".\n") + Help());
  EXPECT_EQ(exitCode_, 0);
}

TEST_F(Walk, TwoRootsPauseBetweenThem) {
  File("a.htm", "<p>a</p>");
  File("b.htm", "<p>b</p>");
  EXPECT_EQ(Run({"a.htm", "b.htm"}),
            Crlf("Doing a.htm\n LinkSeek   1,   1; a.htm\nDone a.htm <cr>Doing b.htm\n"
                 " LinkSeek   2,   1; b.htm\n") +
                Summary({.files = 2, .nameFound = 1}) + Crlf("WEBTRAWL Done.\n"));
}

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

TEST_F(Walk, VolubilityFourTracesEveryStep) {
  File("index.htm", "<a href=\"page.htm#a\">x</a>\n");
  File("page.htm", "<a name=\"a\">A</a>");
  EXPECT_EQ(Run({"/V4"}),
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
                Summary({.files = 2, .anchors = 1, .cites = 1, .nameFound = 1, .anchorFound = 1}) +
                Crlf("WEBTRAWL Done.\n"));
}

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
                         .nameFound = 1,
                         .anchorFound = 1,
                         .unused = "2"}) +
                Crlf("WEBTRAWL Done.\n"));
}

TEST_F(Walk, DepthLimitLeavesLinkedFilesUnread) {
  File("index.htm", "<a href=\"page.htm#a\">x</a>");
  File("page.htm", "<a name=\"a\">A</a>");
  EXPECT_EQ(Run({"/D1"}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n") +
                Summary({.files = 1, .cites = 1, .nameFound = 1, .anchorUntested = 1}) +
                Crlf("WEBTRAWL Done.\n"));
}

TEST_F(Walk, DirectoryLinkWithAndWithoutSlash) {
  File("index.htm", "<a href=\"sub/\">1</a>\n<a href=\"sub\">2</a>\n<a href=\"sub\">3</a>\n");
  Dir("sub");
  EXPECT_EQ(Run({}), Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                          "@ index.htm    2 \"sub\": directory found <cr>"
                          "@ index.htm    3 \"sub\": already not found <cr>") +
                         Summary({.files = 1, .cites = 3, .dirFound = 1, .nameMissing = 1}) +
                         Crlf("WEBTRAWL Done.\n"));
}

TEST_F(Walk, RootWithABlankGivenInQuotes) {
  File("my page.htm", "<p>x</p>");
  EXPECT_EQ(Run({"my page.htm"}), Crlf("Doing my page.htm\n LinkSeek   1,   1; my page.htm\n") +
                                      Summary({}) + Crlf("WEBTRAWL Done.\n"));
}

// Every file of the chain is first reached from the one before it, so the walk is as deep as
// the chain is long; a walk on the machine stack would overflow long before its end.
TEST_F(Walk, LongChainOfLinksCompletes) {
  constexpr int kLength = 30000;
  for (int i = 0; i < kLength; ++i) {
    std::string next =
        i + 1 < kLength ? "<a href=\"" + std::to_string(i + 1) + ".htm#e\">n</a>" : "";
    File(std::to_string(i) + ".htm", "<a name=\"e\">e</a>" + next);
  }
  std::string report = Run({"/V0", "/U1", "0.htm"});
  EXPECT_EQ(report, Crlf("@ 0.htm 1 \"e\": unused NAME.\n"));
  EXPECT_EQ(exitCode_, 0);
}

}  // namespace
}  // namespace webtrawl::e2e
