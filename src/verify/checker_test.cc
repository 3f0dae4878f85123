#include "verify/checker.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "platform/dos_errors.h"
#include "platform/dos_layouts.h"
#include "platform/dos_time.h"
#include "testing/native_dos.h"
#include "testing/string_sink.h"

#include "testing/program_end.h"
#include "testing/scripted_layer.h"

namespace webtrawl::verify {
namespace {

// Where the workers name the files that links reach; shared by the tests, and by workers that may
// outlive one.
Registry& NamesRegistry() {
  static Registry* registry = new Registry(true);
  return *registry;
}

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
  const std::string& Report(ReadAhead* ahead = nullptr) {
    Checker checker(run, sl.layer, NoHelp, ahead);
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

// Under /M, a link that finds its file only because the system matches names in any case says
// that a host which does not will not find it; the classic reading says nothing.
TEST(Checker, ANameFoundInOtherCaseOnly) {
  for (bool modern : {false, true}) {
    SCOPED_TRACE(modern);
    ScriptedWalk walk(1);
    walk.run.options.Html5Mode = modern;
    walk.run.options.CheckUpperCase = kMiss;
    walk.Page("index.htm",
              {testing::Out("<a href=\"Pic.png\">\n<a href=\"ok.png\">"), testing::Ax(0)});
    walk.sl.dos.Queue(0x714E, testing::Found(1, 0x20, 0, 3, "pic.png"));
    walk.sl.dos.Queue(0x714E, testing::Found(1, 0x20, 0, 3, "ok.png"));
    EXPECT_EQ(
        walk.Report(),
        std::string("Doing index.htm\r\n LinkSeek   1,   1; index.htm\r\n") +
            (modern ? "@ index.htm    1 \"Pic.png\": case differs from \"pic.png\" on disk\r\n"
                    : ""));
  }
}

// A walk with workers reading ahead from a folder of their own (the working directory while a
// test runs), through services the test gives.
class CheckerReadingAhead : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    dir_ = std::filesystem::temp_directory_path() /
           ("webtrawl_checker_" + std::to_string(std::random_device()()));
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }
  // One worker reading through services made by `services`, asked for `names` by the walk of
  // `walk`, and done with them.
  std::unique_ptr<ReadAhead> ReadAheadOf(platform::DosServices& services, const ScriptedWalk& walk,
                                         std::initializer_list<const char*> names) {
    files_ = std::make_unique<lfn::FileLayer>(services, console_);
    files_->SelectBackEnd();
    files_->FileOpenMode = 0;
    auto ahead = std::make_unique<ReadAhead>(1, *files_, console_);
    EXPECT_EQ(ahead->workers(), 1u);
    ahead->Begin(walk.run.options, NamesRegistry());
    std::uint32_t depth = 1;
    for (const char* name : names) ahead->Want(name, "", "", depth++);
    ahead->Settle();
    return ahead;
  }

  testing::StringConsole console_;
  std::unique_ptr<lfn::FileLayer> files_;
  std::filesystem::path old_;
  std::filesystem::path dir_;
};

// What a worker found of a file serves the walk in place of its own calls: the worker made them,
// in the walk's order, through services of its own that answer as the walk's do. The walk asks
// its own platform nothing about a file read ahead, whether the worker found it or not.
TEST_F(CheckerReadingAhead, AFileReadAheadIsAskedNothingMoreByTheWalk) {
  std::ofstream("b.htm", std::ios::binary) << "<a href=\"ahead.htm\">\n<a href=\"gone.htm\">\n";
  const std::unique_ptr<platform::DosServices> disk = testing::NativeDos(console_);
  ScriptedWalk walk(1);
  // The walk's own platform serves only the root and the one name the worker is not asked for;
  // were it asked for b.htm or gone.htm, it would answer with a page that links elsewhere.
  walk.Page("index.htm", {testing::Out("<a href=\"b.htm\">\n"), testing::Ax(0)});
  walk.sl.dos.Queue(0x714E, testing::Fail(2));
  walk.Page("walk.htm", {testing::Out("<a href=\"walk.htm\">\n"), testing::Ax(0)});
  const std::unique_ptr<ReadAhead> ahead = ReadAheadOf(*disk, walk, {"b.htm", "gone.htm"});
  EXPECT_EQ(walk.Report(ahead.get()),
            "Doing index.htm\r\n"
            " LinkSeek   1,   1; index.htm\r\n"
            " LinkSeek   2,   2; b.htm\r\n"
            "@ b.htm    1 \"ahead.htm\": file not found\r\n"
            "@ b.htm    2 \"gone.htm\": file not found\r\n");
  for (const testing::Call& call : walk.sl.dos.Calls()) {
    EXPECT_NE(call.ds_dx, "b.htm");
    EXPECT_NE(call.ds_si, "b.htm");
    EXPECT_NE(call.ds_dx, "gone.htm");
  }
}

// Services whose reads fail after the first of each file (access denied), as a worker gets them
// too.
class ReadsFailAfterTheFirst final : public platform::DosServices {
 public:
  explicit ReadsFailAfterTheFirst(Console& console)
      : console_(console), disk_(testing::NativeDos(console)) {}
  void Int21(platform::Regs& r) override {
    if (r.ah() == 0x3F && reads_++ > 0) {
      r.carry = true;
      r.ax = platform::kAccessDenied;
      return;
    }
    if (r.ax == 0x716C || r.ah() == 0x3D) reads_ = 0;
    disk_->Int21(r);
  }
  void Int2F(platform::Regs& r) override { disk_->Int2F(r); }
  std::string CommandTail() const override { return disk_->CommandTail(); }
  std::string EnvironmentBlock() const override { return disk_->EnvironmentBlock(); }
  std::unique_ptr<platform::DosServices> ForAnotherThread() const override {
    return std::make_unique<ReadsFailAfterTheFirst>(console_);
  }

 private:
  Console& console_;
  std::unique_ptr<platform::DosServices> disk_;
  int reads_ = 0;
};

// A read that fails in a worker is reported by the walk as its own would be, against the link
// that reached the file, and what was read before it is verified.
TEST_F(CheckerReadingAhead, AReadThatFailsAheadIsReportedAsTheWalksOwn) {
  std::ofstream("b.htm", std::ios::binary) << "<a href=\"gone.htm\">\n";
  ReadsFailAfterTheFirst failing(console_);
  ScriptedWalk walk(1);
  walk.Page("index.htm", {testing::Out("<a href=\"b.htm\">\n"), testing::Ax(0)});
  walk.sl.dos.Queue(0x714E, testing::Fail(2));  // gone.htm, which the walk probes itself
  const std::unique_ptr<ReadAhead> ahead = ReadAheadOf(failing, walk, {"b.htm"});
  EXPECT_EQ(walk.Report(ahead.get()),
            "Doing index.htm\r\n"
            " LinkSeek   1,   1; index.htm\r\n"
            "@ index.htm    1 \"b.htm\": file access denied\r\n"
            " LinkSeek   2,   2; b.htm\r\n"
            "@ b.htm    1 \"gone.htm\": file not found\r\n");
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

// A walk over a tree of pages that the scripted DOS answers by name, as the emulation would.
struct TreeWalk {
  TreeWalk() {
    sl.layer.FileOpenMode = 0;
    run.options.Volubility = 1;
  }
  void File(const char* name, const char* html) { sl.dos.AddFile(name, html); }
  // The report of root passes over `roots`, one Checker for them all.
  const std::string& Report(std::initializer_list<const char*> roots = {"index.htm"}) {
    Checker checker(run, sl.layer, NoHelp);
    for (const char* root : roots) checker.RootPass(root);
    return sl.console.Captured();
  }
  testing::ScriptedLayer sl{true};
  RunContext run{sl.console};
};

// Every spelling of one file is one node: the file is read once, and a fragment into it is
// checked against its anchors however the link names it.
TEST(Checker, EverySpellingOfAFileIsReadOnce) {
  TreeWalk walk;
  walk.File("index.htm",
            "<a href=\"b.htm\">\n<a href=\"./b.htm#top\">\n<a href=\"x/../b.htm#gone\">\n"
            "<a href=\"sub/../b.htm\">\n");
  walk.File("b.htm", "<a name=\"top\">\n");
  EXPECT_EQ(walk.Report(),
            "Doing index.htm\r\n"
            " LinkSeek   1,   1; index.htm\r\n"
            " LinkSeek   2,   2; b.htm\r\n"
            "@ index.htm    3 \"x/../b.htm#gone\": NAME not found\r\n");
  EXPECT_EQ(walk.run.stats.FilesTested, 2u);
  EXPECT_EQ(walk.run.stats.Filenames.Found, 1);  // files found and opened, the root left out
  EXPECT_EQ(walk.run.stats.Anchors.Found, 1u);
  EXPECT_EQ(walk.run.stats.Anchors.Missing, 1u);
}

// A file reached through SeekDepth links or more is probed but not read; once SeekCount files
// have been tested no further file is read.
TEST(Checker, SeekLimitsStopTheReading) {
  struct Case {
    std::uint32_t depth, count, tested;
  } cases[] = {{65535, 65535, 4}, {3, 65535, 3}, {1, 65535, 1}, {65535, 2, 2}, {0, 65535, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE("depth " + std::to_string(c.depth) + " count " + std::to_string(c.count));
    TreeWalk walk;
    walk.File("index.htm", "<a href=\"b.htm\">");
    walk.File("b.htm", "<a href=\"c.htm\">");
    walk.File("c.htm", "<a href=\"d.htm\">");
    walk.File("d.htm", "<a href=\"e.htm\">");
    walk.run.options.SeekDepth = c.depth;
    walk.run.options.SeekCount = c.count;
    walk.Report();
    EXPECT_EQ(walk.run.stats.FilesTested, c.tested);
  }
}

// A name known to be missing is probed once; later links to it say so.
TEST(Checker, AMissingNameIsProbedOnce) {
  TreeWalk walk;
  walk.File("index.htm", "<a href=\"gone.htm\">\n<a href=\"b.htm\">\n");
  walk.File("b.htm", "<a href=\"gone.htm\">\n");
  const std::string& report = walk.Report();
  EXPECT_EQ(report,
            "Doing index.htm\r\n"
            " LinkSeek   1,   1; index.htm\r\n"
            "@ index.htm    1 \"gone.htm\": file not found\r\n"
            " LinkSeek   2,   2; b.htm\r\n"
            "@ b.htm    1 \"gone.htm\": already not found\r\n");
  int probes = 0;
  for (const testing::Call& call : walk.sl.dos.Calls()) {
    if (call.regs.ax == 0x714E && call.ds_dx == "gone.htm") ++probes;
  }
  EXPECT_EQ(probes, 1);
  EXPECT_EQ(walk.run.stats.Filenames.Missing, 1);  // names, not links
}

// Links in a row to one file: each is reported as a link of its own to the file the first one
// reached (read, missing, or reached through a treble dot), its fragment sought there.
TEST(Checker, LinksInARowToOneFileAreEachReported) {
  TreeWalk walk;
  walk.File("index.htm",
            "<a href=\"gone.htm\">\n<a href=\"gone.htm#x\">\n<a href=\"b.htm#top\">\n"
            "<a href=\"b.htm#nope\">\n<a href=\"b.htm\">\n<a href=\"b.htm#top\">\n"
            "<a href=\"s/.../b.htm\">\n<a href=\"s/.../b.htm#top\">\n");
  walk.File("b.htm", "<a name=\"top\">\n");
  EXPECT_EQ(walk.Report(),
            "Doing index.htm\r\n"
            " LinkSeek   1,   1; index.htm\r\n"
            "@ index.htm    1 \"gone.htm\": file not found\r\n"
            "@ index.htm    2 \"gone.htm#x\": already not found\r\n"
            " LinkSeek   2,   2; b.htm\r\n"
            "@ index.htm    4 \"b.htm#nope\": NAME not found\r\n"
            "@ index.htm    7 \"s/.../b.htm\": treble-dot\r\n"
            "@ index.htm    7 \"s/.../b.htm\": path not found\r\n"
            "@ index.htm    8 \"s/.../b.htm#top\": treble-dot\r\n"
            "@ index.htm    8 \"s/.../b.htm#top\": already not found\r\n");
  EXPECT_EQ(walk.run.stats.Anchors.Found, 2u);
  EXPECT_EQ(walk.run.stats.Anchors.Missing, 1u);
  EXPECT_EQ(walk.run.stats.FilesTested, 2u);
}

// A link to a file an earlier link of its file reached, not just the one before it: each is
// reported as a link of its own. The same file part in another file's links names the file from
// that file's directory: a file down the walk, and a file the walk comes back to, reach their
// own.
TEST(Checker, LinksToOneFileAcrossAPageAreEachReportedFromTheirOwnDirectory) {
  TreeWalk walk;
  walk.File("index.htm",
            "<a href=\"d/p.htm\">\n<a href=\"p.htm\">\n<a href=\"d/p.htm#a\">\n"
            "<a href=\"p.htm#x\">\n<a href=\"s/.../b.htm\">\n<a href=\"d/p.htm#z\">\n"
            "<a href=\"s/.../b.htm#top\">\n<a href=\"d/p.htm#a\">\n");
  walk.File("d/p.htm",
            "<a name=\"a\">\n<a href=\"p.htm#a\">\n<a href=\"q.htm\">\n<a href=\"p.htm#b\">\n"
            "<a href=\"q.htm#z\">\n<a href=\"p.htm#a\">\n");
  EXPECT_EQ(walk.Report(),
            "Doing index.htm\r\n"
            " LinkSeek   1,   1; index.htm\r\n"
            " LinkSeek   2,   2; d/p.htm\r\n"
            "@ d/p.htm    3 \"q.htm\": file not found\r\n"
            "@ d/p.htm    4 \"p.htm#b\": NAME not found\r\n"
            "@ d/p.htm    5 \"q.htm#z\": already not found\r\n"
            "@ index.htm    2 \"p.htm\": file not found\r\n"
            "@ index.htm    4 \"p.htm#x\": already not found\r\n"
            "@ index.htm    5 \"s/.../b.htm\": treble-dot\r\n"
            "@ index.htm    5 \"s/.../b.htm\": path not found\r\n"
            "@ index.htm    6 \"d/p.htm#z\": NAME not found\r\n"
            "@ index.htm    7 \"s/.../b.htm#top\": treble-dot\r\n"
            "@ index.htm    7 \"s/.../b.htm#top\": already not found\r\n");
  EXPECT_EQ(walk.run.stats.Anchors.Found, 4u);
  EXPECT_EQ(walk.run.stats.Anchors.Missing, 2u);
  EXPECT_EQ(walk.run.stats.FilesTested, 2u);
}

// Fragments found in files of one anchor, of as many as a node sums up, of one more and of many,
// of anchors alike in their first bytes, and of repeated ones: each found anchor is left out of
// the unused NAMEs, found once or twice, and every other one is reported, in its file's order.
TEST(Checker, FoundAnchorsAreLeftOutOfTheUnusedNames) {
  TreeWalk walk;
  walk.File("index.htm",
            "<a href=\"five.htm#s4\">\n<a href=\"five.htm#s0\">\n<a href=\"five.htm#s4\">\n"
            "<a href=\"five.htm#nope\">\n<a href=\"six.htm#s5\">\n<a href=\"six.htm#s1\">\n"
            "<a href=\"six.htm#s1\">\n<a href=\"many.htm#m19\">\n<a href=\"many.htm#m3\">\n"
            "<a href=\"many.htm#m19\">\n<a href=\"many.htm#m20\">\n"
            "<a href=\"long.htm#xxxxxxxxxxxxxxxxxxxb\">\n<a href=\"one.htm#s\">\n"
            "<a href=\"rep.htm#r\">\n<a href=\"rep.htm#r\">\n");
  walk.File(
      "five.htm",
      "<a name=\"s0\">\n<a name=\"s1\">\n<a name=\"s2\">\n<a name=\"s3\">\n<a name=\"s4\">\n");
  walk.File("six.htm",
            "<a name=\"s0\">\n<a name=\"s1\">\n<a name=\"s2\">\n<a name=\"s3\">\n<a name=\"s4\">\n"
            "<a name=\"s5\">\n");
  std::string many;
  for (int i = 0; i < 20; ++i) many += "<a name=\"m" + std::to_string(i) + "\">\n";
  walk.File("many.htm", many.c_str());
  walk.File("long.htm",
            "<a name=\"xxxxxxxxxxxxxxxxxxxa\">\n<a name=\"xxxxxxxxxxxxxxxxxxxb\">\n"
            "<a name=\"xxxxxxxxxxxxxxxxxxxx\">\n");
  walk.File("one.htm", "<a name=\"s\">\n");
  walk.File("rep.htm", "<a name=\"r\">\n<a name=\"q\">\n<a name=\"r\">\n<a name=\"q\">\n");
  walk.run.options.CheckUnusedName = kShow;
  std::string unused_many;
  for (int i = 0; i < 19; ++i) {
    if (i == 3) continue;
    unused_many +=
        "@ many.htm " + std::to_string(i + 1) + " \"m" + std::to_string(i) + "\": unused NAME.\r\n";
  }
  EXPECT_EQ(walk.Report(),
            "Doing index.htm\r\n"
            " LinkSeek   1,   1; index.htm\r\n"
            " LinkSeek   2,   2; five.htm\r\n"
            "@ index.htm    4 \"five.htm#nope\": NAME not found\r\n"
            " LinkSeek   3,   2; six.htm\r\n"
            " LinkSeek   4,   2; many.htm\r\n"
            "@ index.htm   11 \"many.htm#m20\": NAME not found\r\n"
            " LinkSeek   5,   2; long.htm\r\n"
            " LinkSeek   6,   2; one.htm\r\n"
            " LinkSeek   7,   2; rep.htm\r\n"
            "@ rep.htm    1 3 \"r\" repeated\r\n"
            "@ rep.htm    2 4 \"q\" repeated\r\n"
            "@ rep.htm 2 \"q\": unused NAME.\r\n"
            "@ rep.htm 3 \"r\": unused NAME.\r\n"
            "@ rep.htm 4 \"q\": unused NAME.\r\n"
            "@ long.htm 1 \"xxxxxxxxxxxxxxxxxxxa\": unused NAME.\r\n"
            "@ long.htm 3 \"xxxxxxxxxxxxxxxxxxxx\": unused NAME.\r\n" +
                unused_many +
                "@ six.htm 1 \"s0\": unused NAME.\r\n"
                "@ six.htm 3 \"s2\": unused NAME.\r\n"
                "@ six.htm 4 \"s3\": unused NAME.\r\n"
                "@ six.htm 5 \"s4\": unused NAME.\r\n"
                "@ five.htm 2 \"s1\": unused NAME.\r\n"
                "@ five.htm 3 \"s2\": unused NAME.\r\n"
                "@ five.htm 4 \"s3\": unused NAME.\r\n");
  EXPECT_EQ(walk.run.stats.Anchors.Found, 13u);
  EXPECT_EQ(walk.run.stats.Anchors.Missing, 2u);
  EXPECT_EQ(walk.run.stats.RepeatedNAMEs, 2u);
  EXPECT_EQ(walk.run.stats.UnusedNAMEs, 30u);
}

// The registry is shared by the roots of a run: a file that one root read is not read again
// for the next, and the unused NAMEs are reported newest file first.
TEST(Checker, RootsShareTheRegistryAndUnusedNamesComeNewestFirst) {
  TreeWalk walk;
  walk.File("index.htm", "<a name=\"i\">\n<a href=\"b.htm#used\">\n");
  walk.File("b.htm", "<a name=\"used\">\n<a name=\"spare\">\n");
  walk.File("two.htm", "<a href=\"b.htm\">\n<a name=\"t\">\n");
  walk.run.options.CheckUnusedName = kShow;
  EXPECT_EQ(walk.Report({"index.htm", "two.htm"}),
            "Doing index.htm\r\n"
            " LinkSeek   1,   1; index.htm\r\n"
            " LinkSeek   2,   2; b.htm\r\n"
            "@ b.htm 2 \"spare\": unused NAME.\r\n"
            "@ index.htm 1 \"i\": unused NAME.\r\n"
            "Doing two.htm\r\n"
            " LinkSeek   3,   1; two.htm\r\n"
            "@ two.htm 2 \"t\": unused NAME.\r\n"
            "@ b.htm 2 \"spare\": unused NAME.\r\n"
            "@ index.htm 1 \"i\": unused NAME.\r\n");
  EXPECT_EQ(walk.run.stats.FilesTested, 3u);
}

}  // namespace
}  // namespace webtrawl::verify
