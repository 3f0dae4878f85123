// One file, one name: links written with "./" and "dir/../" reach the node of the plain name, a
// climb from such a folder starts from the right place, and long names are used and shown whole.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

using Names = Site;

TEST_F(Names, EverySpellingOfANameIsOneNodeReadOnce) {
  File("index.htm",
       "<a href=\"./b.htm#a\">\n<a href=\"x/../b.htm#a\">\n<a href=\"b.htm\">\n"
       "<a href=\"nodir/.././b.htm\">\n");
  File("b.htm", "<a name=\"a\">");
  EXPECT_EQ(Run({"/V1", "/Jlist.txt"}),
            Crlf("Doing index.htm\n"
                 " LinkSeek   1,   1; index.htm\n"
                 " LinkSeek   2,   2; b.htm\n") +
                Tail({.files = 2, .anchors = 1, .cites = 4, .name_found = 1, .anchor_found = 2}));
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest b.htm\n"));
}

// The entry and closing lines of TestName show the link's directory and file part as given; the
// other lines, the list file included, show the cleaned name; problem lines show the link.
TEST_F(Names, TheTraceShowsTheNameAsGivenOnlyOnEntryAndClose) {
  File("sub/index.htm", "<a href=\"./../sub/./b.htm#a\">\n<a href=\"x/../b.htm#zz\">\n");
  File("sub/b.htm", "<a name=\"a\">");
  EXPECT_EQ(Run({"/V5", "/Jlist.txt", "sub/./index.htm"}),
            Crlf("Doing sub/./index.htm\n"
                 "\n TestName \"sub/./index.htm\"\n"
                 "\n TestName \"sub/index.htm\"  Prepend  FindFirst FF-OK  Opening  Ingesting "
                 " Ingested 3 lines  Closed.\n"
                 " VerifyFile \"sub/index.htm\" :-\n"
                 " @ sub/index.htm    1 \"./../sub/./b.htm#a\":\n"
                 " TestName \"sub/./../sub/./b.htm\"\n"
                 "\n TestName \"sub/b.htm\"  Prepend  FindFirst FF-OK  Opening  Ingesting "
                 " Ingested 1 lines  Closed.\n"
                 " VerifyFile \"sub/b.htm\" :-\n"
                 " VerifyFile \"sub/b.htm\" done; file 2.\n"
                 " TestName \"sub/./../sub/./b.htm\" done.\n"
                 "\n   Seek \"a\" in \"sub/b.htm\"  OK.\n"
                 " @ sub/index.htm    2 \"x/../b.htm#zz\":\n"
                 " TestName \"sub/x/../b.htm\"\n"
                 " file known.\n"
                 "\n   Seek \"zz\" in \"sub/b.htm\" \n"
                 "@ sub/index.htm    2 \"x/../b.htm#zz\": NAME not found <cr>"
                 " VerifyFile \"sub/index.htm\" done; file 2.\n"
                 " TestName \"sub/./index.htm\" done.\n") +
                Tail({.files = 2,
                      .anchors = 1,
                      .cites = 2,
                      .name_found = 1,
                      .anchor_missing = 1,
                      .anchor_found = 1}));
  EXPECT_EQ(Read("list.txt"), Crlf("Test sub/index.htm\nTest sub/b.htm\n"));
}

// A folder reached through "./" climbs from where it is: "../../x.htm" from a/./b/ is x.htm.
TEST_F(Names, AClimbFromAFolderReachedThroughDotFindsItsFile) {
  File("index.htm", "<a href=\"./a/./b/p.htm\">");
  File("a/b/p.htm", "<a href=\"../../x.htm#top\">\n<a href=\"./../../a/b/p.htm\">");
  File("x.htm", "<a name=\"top\">");
  EXPECT_EQ(Run({"/V1", "/Jlist.txt"}),
            Crlf("Doing index.htm\n"
                 " LinkSeek   1,   1; index.htm\n"
                 " LinkSeek   2,   2; a/b/p.htm\n"
                 " LinkSeek   3,   3; x.htm\n") +
                Tail({.files = 3, .anchors = 1, .cites = 3, .name_found = 2, .anchor_found = 1}));
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest a/b/p.htm\nTest x.htm\n"));
}

// A page outside the folder the run starts in that links back into it ("../api/x.htm" seen from
// api/) names a file that is already known: it is not read a second time.
TEST_F(Names, AClimbBackIntoTheWorkingDirectoryIsTheSameName) {
  File("api/index.htm", "<a href=\"../specs/s.htm\">\n<a href=\"x.htm\">");
  File("specs/s.htm", "<a href=\"../api/x.htm#t\">\n<a href=\"../api/index.htm\">");
  File("api/x.htm", "<a name=\"t\">");
  Process process;
  process.directory = "api";
  EXPECT_EQ(Run({"/V1", "/J../list.txt"}, "", process),
            Crlf("Doing index.htm\n"
                 " LinkSeek   1,   1; index.htm\n"
                 " LinkSeek   2,   2; ../specs/s.htm\n"
                 " LinkSeek   3,   3; x.htm\n") +
                Tail({.files = 3, .anchors = 1, .cites = 4, .name_found = 2, .anchor_found = 1}));
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest ../specs/s.htm\nTest x.htm\n"));
}

// Run from a folder deeper than the platform can name (over 260 characters), a climb out is
// followed as written: it is found where it is, not reported missing.
TEST_F(Names, AClimbFromADeepWorkingDirectoryIsFollowedAsWritten) {
  POSIX_ONLY("a Windows current directory is at most 260 characters");
  const std::string deep =
      std::string(100, 'a') + "/" + std::string(100, 'b') + "/" + std::string(100, 'c');
  File(deep + "/site/index.htm", "<a href=\"../other/x.htm\">");
  File(deep + "/other/x.htm", "<a href=\"../site/index.htm\">");
  Process process;
  process.directory = deep + "/site";
  EXPECT_EQ(Run({"/V1", "/L0"}, "", process),
            Crlf("Doing index.htm\n"
                 " LinkSeek   1,   1; index.htm\n"
                 " LinkSeek   2,   2; ../other/x.htm\n"
                 " LinkSeek   3,   3; ../site/index.htm\n") +
                Tail({.files = 3, .cites = 3, .name_found = 2, .over83 = "?"}));
}

// Components of 40 characters make a name of 120: it is probed under its own name, read,
// and shown whole in the progress line, the list file and its problem lines.
TEST_F(Names, AHundredAndTwentyCharacterPathIsFoundReadAndShownWhole) {
  const std::string dir1(40, 'd'), dir2(40, 'e'), page = std::string(34, 'p') + ".htm";
  const std::string name = dir1 + "/" + dir2 + "/" + page;
  ASSERT_EQ(name.size(), 120u);
  File("index.htm", "<a href=\"./" + name + "#s\">");
  File(name, "<a name=\"s\">\n<a href=\"gone.htm\">\n<a href=\"../" + dir2 + "/" + page + "\">");
  EXPECT_EQ(Run({"/V1", "/L0", "/Jlist.txt"}), Crlf("Doing index.htm\n"
                                                    " LinkSeek   1,   1; index.htm\n"
                                                    " LinkSeek   2,   2; " +
                                                    name +
                                                    "\n"
                                                    "@ " +
                                                    name + "    2 \"gone.htm\": file not found\n") +
                                                   Tail({.files = 2,
                                                         .anchors = 1,
                                                         .cites = 3,
                                                         .name_missing = 1,
                                                         .name_found = 1,
                                                         .anchor_found = 1,
                                                         .over83 = "?"}));
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest " + name + "\n"));
}

TEST_F(Names, TheFullTraceShowsALongNameWhole) {
  const std::string name =
      std::string(40, 'd') + "/" + std::string(40, 'e') + "/" + std::string(34, 'p') + ".htm";
  File("index.htm", "<a href=\"./" + name + "\">");
  File(name, "<p>x</p>\n");
  EXPECT_EQ(Run({"/V5", "/L0"}),
            Crlf("Doing index.htm\n"
                 "\n TestName \"index.htm\"\n"
                 "\n TestName \"index.htm\"  Prepend  FindFirst FF-OK  Opening  Ingesting "
                 " Ingested 1 lines  Closed.\n"
                 " VerifyFile \"index.htm\" :-\n"
                 " @ index.htm    1 \"./" +
                 name +
                 "\":\n"
                 " TestName \"./" +
                 name +
                 "\"\n"
                 "\n TestName \"" +
                 name +
                 "\"  Prepend  FindFirst FF-OK  Opening  Ingesting  Ingested 2 lines  Closed.\n"
                 " VerifyFile \"" +
                 name +
                 "\" :-\n"
                 " VerifyFile \"" +
                 name +
                 "\" done; file 2.\n"
                 " TestName \"./" +
                 name +
                 "\" done.\n"
                 " VerifyFile \"index.htm\" done; file 2.\n"
                 " TestName \"index.htm\" done.\n") +
                Tail({.files = 2, .cites = 1, .name_found = 1, .over83 = "?"}));
}

}  // namespace
}  // namespace webtrawl::e2e
