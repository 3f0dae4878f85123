#include "verify/checker.h"

#include <gtest/gtest.h>

#include "testing/program_end.h"
#include "testing/scripted_layer.h"

namespace webtrawl::verify {
namespace {

void NoHelp(RunContext&) {
  ADD_FAILURE() << "the help screen was shown";
}

// A walk over pages that the scripted DOS serves: each page is found by its probe and read in
// the blocks given (a block of Ax(0) is its end, a Fail a read that fails).
struct ScriptedWalk {
  explicit ScriptedWalk(Volubility volubility) {
    sl.layer.FileOpenMode = 0;
    run.options.Volubility = volubility;
  }
  void Page(const char* name, std::initializer_list<testing::Answer> blocks) {
    sl.dos.Queue(0x714E, testing::Found(1, 0x20, 0, 60, name));
    for (const testing::Answer& block : blocks) sl.dos.Queue(0x3F, block);
  }
  // The report of a root pass over index.htm.
  const std::string& Report() {
    Checker checker(run, sl.layer, NoHelp);
    checker.RootPass("index.htm");
    return sl.console.Captured();
  }
  testing::ScriptedLayer sl{true};
  RunContext run{sl.console};
};

// A read that fails after a first block: the failure is reported like an open error, and the
// links and anchors of the block read before it are verified.
TEST(Checker, AReadThatFailsKeepsWhatWasReadBeforeIt) {
  ScriptedWalk walk(3);
  walk.Page("index.htm",
            {testing::Out("<a name=\"top\">\n<a href=\"#top\">\n<a href=\"gone.htm\">\n"),
             testing::Fail(5)});
  const RunContext& run = walk.run;
  EXPECT_EQ(walk.Report(),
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
  ScriptedWalk walk(1);
  walk.Page("index.htm", {testing::Out("<a href=\"b.htm\">\n"), testing::Ax(0)});
  walk.Page("b.htm", {testing::Fail(5)});
  const RunContext& run = walk.run;
  EXPECT_EQ(walk.Report(),
            "Doing index.htm\r\n"
            " LinkSeek   1,   1; index.htm\r\n"
            "@ index.htm    1 \"b.htm\": file access denied\r\n"
            " LinkSeek   2,   2; b.htm\r\n");
  EXPECT_EQ(run.stats.FilesTested, 2u);
  EXPECT_EQ(run.stats.Filenames.Found, 1);
}

// A working directory that cannot be had folds nothing: a name that climbs out is probed as
// written, and the directory is not asked again.
TEST(Checker, AWorkingDirectoryThatCannotBeHadFoldsNothing) {
  ScriptedWalk walk(3);
  walk.Page("index.htm",
            {testing::Out("<a href=\"../site/b.htm\">\n<a href=\"../c.htm\">\n"), testing::Ax(0)});
  walk.sl.dos.Queue(0x7147, testing::Fail(3));
  walk.run.options.Check83 = kMiss;
  EXPECT_EQ(walk.Report(),
            "Doing index.htm\r\n"
            "@ index.htm    1 \"../site/b.htm\": FindFirst: file not found <cr>"
            "@ index.htm    2 \"../c.htm\": FindFirst: file not found <cr>");
  std::vector<std::string> probes;
  int asked = 0;
  for (const std::string& line : walk.sl.dos.Log()) {
    if (line.starts_with("714E")) probes.push_back(line.substr(line.find('"')));
    if (line.starts_with("7147")) ++asked;
  }
  EXPECT_EQ(probes,
            (std::vector<std::string>{"\"index.htm\"", "\"../site/b.htm\"", "\"../c.htm\""}));
  EXPECT_EQ(asked, 1);
}

// A run that ends in the middle of the walk closes the list file, and says so when the lines held
// for it cannot be written then; the end keeps its status.
TEST(Checker, AListFileThatCannotBeClosedAtAnEarlyEndIsReported) {
  ScriptedWalk walk(1);
  walk.run.options.BatFil = "x.lst";
  walk.Page("index.htm", {testing::Out("<a href=\"b.htm\">\n"), testing::Ax(0)});
  walk.Page("b.htm", {testing::Out("<a href=\"" + std::string(16380, 'b'))});
  walk.sl.dos.Queue(0x40, testing::Fail(5));
  const ProgramEnded end = testing::EndOf([&] { walk.Report(); });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.output,
            "Doing index.htm\r\n"
            " LinkSeek   1,   1; index.htm\r\n"
            "\r\n*** File b.htm Line 1 Problem; < ... > too wide for buffer slide?\r\n"
            "** List file \"x.lst\": file access denied\r\n");
}

// A BASE that names a directory above the web address of the working directory gives the rest of
// its file a link prefix, which the files it reaches take on: a long one is handed on whole.
TEST(Checker, ALongLinkPrefixIsHandedOnWhole) {
  const std::string dir(120, 'd');
  ScriptedWalk walk(1);
  walk.Page("index.htm",
            {testing::Out("<base href=\"http://h/\">\n<a href=\"b.htm\">\n"), testing::Ax(0)});
  walk.Page("b.htm", {testing::Out("<a href=\"c.htm\">\n")});
  walk.run.options.Check83 = kMiss;
  walk.run.options.OptB = "http://h/" + dir + "/";
  EXPECT_EQ(walk.Report(),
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
