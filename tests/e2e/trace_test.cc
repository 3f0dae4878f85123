// The trace written at volubility 4 and 5, the wide line numbers and the 80-character cut of
// an argument.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

using Trace = Site;

TEST_F(Trace, VolubilityFourShowsEachStepOfEachLink) {
  // Four line ends and a last line without one make the "Ingested 5 lines" below; page.htm, with
  // no line end at all, counts as 1.
  File("index.htm",
       "<a href=\"page.htm#sec\">\n<a href=\"page.htm#nope\">\n<a href=\"sub/\">\n"
       "<a href=\"gone.htm\">\n<a href=\"x.gif#a\">");
  File("page.htm", "<a name=\"sec\">");
  // The trace shows this file opened and closed with no "Ingesting" between, so its content plays
  // no part and the "#a" of its link goes untested.
  File("x.gif", "GIF89a");
  // The folder has to be there before the run, or "sub/" would end like "gone.htm", as a file not
  // found.
  Dir("sub");
  // Each link ends in its own way: anchor found, anchor missing, folder, file missing, anchor on a
  // file that is not a page. The second link to page.htm says "file known" and goes straight to
  // the seek, with no second TestName. So five cites give a name_found of only 2, for page.htm and
  // x.gif.
  EXPECT_EQ(Run({"/V4"}),
            Crlf("Doing index.htm\n"
                 "\n TestName \"index.htm\"  Prepend  FindFirst FF-OK  Opening  Ingesting "
                 " Ingested 5 lines  Closed.\n"
                 " VerifyFile \"index.htm\" :-\n"
                 " @ index.htm    1 \"page.htm#sec\":\n"
                 " TestName \"page.htm\"  Prepend  FindFirst FF-OK  Opening  Ingesting "
                 " Ingested 1 lines  Closed.\n"
                 " VerifyFile \"page.htm\" :-\n"
                 " VerifyFile \"page.htm\" done; file 2.\n"
                 "\n   Seek \"sec\" in \"page.htm\"  OK.\n"
                 " @ index.htm    2 \"page.htm#nope\": file known.\n"
                 "\n   Seek \"nope\" in \"page.htm\" \n"
                 "@ index.htm    2 \"page.htm#nope\": NAME not found <cr>"
                 " @ index.htm    3 \"sub/\":\n"
                 " TestName \"sub/\"  Prepend  FindFirst FF-OK  directory exists.\n"
                 " @ index.htm    4 \"gone.htm\":\n"
                 " TestName \"gone.htm\"  Prepend  FindFirst "
                 "@ index.htm    4 \"gone.htm\": FindFirst: file not found <cr>"
                 " @ index.htm    5 \"x.gif#a\":\n"
                 " TestName \"x.gif\"  Prepend  FindFirst FF-OK  Opening  Closed.\n"
                 "\n"
                 " VerifyFile \"index.htm\" done; file 2.\n") +
                Tail({.files = 2,
                      .anchors = 1,
                      .cites = 5,
                      .dir_found = 1,
                      .name_missing = 1,
                      .name_found = 2,
                      .anchor_missing = 1,
                      .anchor_found = 1,
                      .anchor_untested = 1,
                      .not_htm = 1}));
}

// A known name returns at once: its resolution writes no closing line.
TEST_F(Trace, VolubilityFiveAddsTheEntryAndExitOfEachResolution) {
  // The page links to itself, so its name is already known when its one link is resolved. Two
  // resolutions begin, the root's and the link's, but a single "done." line closes the output, and
  // it is the root's.
  File("index.htm", "<a href=\"index.htm\">");
  EXPECT_EQ(Run({"/V5"}),
            Crlf("Doing index.htm\n"
                 "\n TestName \"index.htm\"\n"
                 "\n TestName \"index.htm\"  Prepend  FindFirst FF-OK  Opening  Ingesting "
                 " Ingested 1 lines  Closed.\n"
                 " VerifyFile \"index.htm\" :-\n"
                 " @ index.htm    1 \"index.htm\":\n TestName \"index.htm\"\n file known.\n"
                 " VerifyFile \"index.htm\" done; file 1.\n"
                 " TestName \"index.htm\" done.\n") +
                Tail({.cites = 1}));
}

// Links to known files taken in turn, as a page's links are worked out ahead of the walk: each
// still shows its entry line at volubility 5.
TEST_F(Trace, VolubilityFiveShowsEveryLookupOfAKnownFile) {
  // Five line ends give "Ingested 6 lines", since the empty rest after the last one counts as a
  // line.
  File("index.htm",
       "<a href=\"a.gif\">\n<a href=\"index.htm\">\n<a href=\"a.gif\">\n<a href=\"index.htm\">\n"
       "<a href=\"a.gif\">\n");
  File("a.gif", "x");
  std::string known;
  for (int line = 2; line <= 5; ++line) {
    const std::string name = line % 2 == 0 ? "index.htm" : "a.gif";
    known += " @ index.htm    " + std::to_string(line) + " \"" + name + "\":\n TestName \"" + name +
             "\"\n file known.\n";
  }
  // The known lines are joined inside Crlf because they too end in a bare "\n". a.gif is cited
  // three times but adds 1 to name_found.
  EXPECT_EQ(Run({"/V5"}),
            Crlf("Doing index.htm\n"
                 "\n TestName \"index.htm\"\n"
                 "\n TestName \"index.htm\"  Prepend  FindFirst FF-OK  Opening  Ingesting "
                 " Ingested 6 lines  Closed.\n"
                 " VerifyFile \"index.htm\" :-\n"
                 " @ index.htm    1 \"a.gif\":\n TestName \"a.gif\"\n"
                 "\n TestName \"a.gif\"  Prepend  FindFirst FF-OK  Opening  Closed.\n"
                 " TestName \"a.gif\" done.\n" +
                 known +
                 " VerifyFile \"index.htm\" done; file 1.\n"
                 " TestName \"index.htm\" done.\n") +
                Tail({.cites = 5, .name_found = 1, .not_htm = 1}));
}

TEST_F(Trace, LineNumbersOfFiveDigitsTakeTheirWidth) {
  File("index.htm", std::string(12344, '\n') + "<a name=top>");
  EXPECT_EQ(Run({"/V1", "/U1"}),
            Crlf("Doing index.htm\n@ index.htm 12345 \"top\": not in quotes\n"
                 " LinkSeek   1,   1; index.htm\n@ index.htm 12345 \"top\": unused NAME.\n") +
                Tail({.anchors = 1, .unused = "1", .unquoted = "1"}));
}

// An argument reaches the root pass whole, however long: its lines show it uncut.
TEST_F(Trace, AnArgumentIsUsedWhole) {
  // 80 letters and ".htm" make 84 characters. No such file is written, so the run ends in the
  // error that repeats the name, and the help text follows in place of the usual tail.
  const std::string name = std::string(80, 'a') + ".htm";
  EXPECT_EQ(
      Run({name}),
      Crlf("Doing " + name + "\n file not found <cr>** Some error \"" + name + "\".\n") + Help());
}

}  // namespace
}  // namespace webtrawl::e2e
