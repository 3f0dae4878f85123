#include "verify/checker.h"

#include <gtest/gtest.h>

#include "testing/scripted_layer.h"

namespace webtrawl::verify {
namespace {

void NoHelp(RunContext&) {
  ADD_FAILURE() << "the help screen was shown";
}

// A read that fails after a first block: the failure is reported like an open error, and the
// links and anchors of the block read before it are verified.
TEST(Checker, AReadThatFailsKeepsWhatWasReadBeforeIt) {
  testing::ScriptedLayer sl(true);
  sl.layer.FileOpenMode = 0;
  sl.dos.Queue(0x714E, testing::Found(1, 0x20, 0, 60, "index.htm"));
  sl.dos.Queue(0x3F, testing::Out("<a name=\"top\">\n<a href=\"#top\">\n<a href=\"gone.htm\">\n"));
  sl.dos.Queue(0x3F, testing::Fail(5));
  RunContext run(sl.console);
  run.options.Volubility = 3;
  Checker checker(run, sl.layer, NoHelp);
  checker.RootPass("index.htm");
  EXPECT_EQ(sl.console.Captured(),
            "Doing index.htm\r\n"
            " Read: file access denied <cr>"
            "@ index.htm    3 \"gone.htm\": FindFirst: file not found <cr>");
  EXPECT_EQ(run.stats.FilesTested, 1u);
  EXPECT_EQ(run.stats.Filenames.Found, 0);
  EXPECT_EQ(run.stats.Filenames.Missing, 1);
  EXPECT_EQ(run.stats.AnchorsSeen, 1u);
  EXPECT_EQ(run.stats.RelativeCitesSeen, 2u);
  EXPECT_EQ(run.stats.Anchors.Found, 1u);
}

// The end of the file is not a failure, and a failure is reported once, for its own file.
TEST(Checker, TheEndOfTheFileIsNoFailure) {
  testing::ScriptedLayer sl(true);
  sl.layer.FileOpenMode = 0;
  sl.dos.Queue(0x714E, testing::Found(1, 0x20, 0, 60, "index.htm"));
  sl.dos.Queue(0x3F, testing::Out("<a href=\"b.htm\">\n"));
  sl.dos.Queue(0x3F, testing::Ax(0));
  sl.dos.Queue(0x714E, testing::Found(1, 0x20, 0, 60, "b.htm"));
  sl.dos.Queue(0x3F, testing::Fail(5));
  RunContext run(sl.console);
  run.options.Volubility = 1;
  Checker checker(run, sl.layer, NoHelp);
  checker.RootPass("index.htm");
  EXPECT_EQ(sl.console.Captured(),
            "Doing index.htm\r\n"
            " LinkSeek   1,   1; index.htm\r\n"
            "@ index.htm    1 \"b.htm\": file access denied\r\n"
            " LinkSeek   2,   2; b.htm\r\n");
  EXPECT_EQ(run.stats.FilesTested, 2u);
  EXPECT_EQ(run.stats.Filenames.Found, 1);
}

// A BASE that names a directory above the web address of the working directory gives the rest of
// its file a link prefix, which the files it reaches take on: a long one is handed on whole.
TEST(Checker, ALongLinkPrefixIsHandedOnWhole) {
  const std::string dir(120, 'd');
  testing::ScriptedLayer sl(true);
  sl.layer.FileOpenMode = 0;
  sl.dos.Queue(0x714E, testing::Found(1, 0x20, 0, 60, "index.htm"));
  sl.dos.Queue(0x3F, testing::Out("<base href=\"http://h/\">\n<a href=\"b.htm\">\n"));
  sl.dos.Queue(0x3F, testing::Ax(0));
  sl.dos.Queue(0x714E, testing::Found(1, 0x20, 0, 60, "b.htm"));
  sl.dos.Queue(0x3F, testing::Out("<a href=\"c.htm\">\n"));
  RunContext run(sl.console);
  run.options.Volubility = 1;
  run.options.Check83 = kMiss;
  run.options.OptB = "http://h/" + dir + "/";
  Checker checker(run, sl.layer, NoHelp);
  checker.RootPass("index.htm");
  EXPECT_EQ(sl.console.Captured(),
            "Doing index.htm\r\n"
            "@ index.htm    1 <BASE HREF= ...> not (yet?) fully handled OK ?\r\n"
            " ?? BASE is \"http://h/\"\r\n"
            " ?? OptB is \"http://h/" +
                dir +
                "/\"\r\n"
                " ?? PartMatch : being tried\r\n"
                " LinkSeek   1,   1; index.htm\r\n"
                " LinkSeek   2,   2; " +
                dir + "/b.htm\r\n@ " + dir + "/b.htm    1 \"" + dir +
                "/c.htm\": file not found\r\n");
}

}  // namespace
}  // namespace webtrawl::verify
