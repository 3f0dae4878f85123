#include "verify/read_ahead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <new>
#include <random>
#include <string>
#include <thread>

#include "platform/dos_errors.h"
#include "platform/dos_time.h"
#include "platform/file_identity.h"
#include "scan/memory_source.h"
#include "scan/run_report.h"
#include "testing/native_dos.h"
#include "testing/program_end.h"
#include "testing/string_sink.h"

namespace webtrawl::verify {
namespace {

// The console of the workers' file layers, which write nothing.
Console& DiskConsole() {
  static testing::StringConsole* console = new testing::StringConsole;
  return *console;
}
// The services the workers read through, as the program's are set.
platform::DosServices& Disk() {
  static platform::DosServices* disk = testing::NativeDos(DiskConsole()).release();
  return *disk;
}

// A file layer over them, set as the program sets its own.
const lfn::FileLayer& DiskFiles() {
  static lfn::FileLayer* files = [] {
    auto* layer = new lfn::FileLayer(Disk(), DiskConsole());
    layer->SelectBackEnd();
    layer->FileOpenMode = 0;
    return layer;
  }();
  return *files;
}

// Where the workers name the files that links reach; shared by the tests, and by workers that may
// outlive one.
Registry& NamesRegistry() {
  static Registry* registry = new Registry(true);
  return *registry;
}

namespace fs = std::filesystem;
using webtrawl::testing::StringConsole;

// The links and anchors counted when each problem line is written: what a run that ends there
// (its output failing, say) counts.
class CountsAtProblems final : public RunObserver {
 public:
  explicit CountsAtProblems(const Stats& stats) : stats_(stats) {}
  void OnProblem(const Problem&) override {
    counts +=
        std::to_string(stats_.RelativeCitesSeen) + "/" + std::to_string(stats_.AnchorsSeen) + " ";
  }
  void OnFileTested(std::string_view) override {}
  void OnHelp() override {}
  void OnDone() override {}
  std::string counts;

 private:
  const Stats& stats_;
};

// What a run shows of one file's scan: the report, the node and the counters.
struct Seen {
  std::string counts_at_problems;
  std::string output;
  FileNode node;
  Stats stats;
  std::string LinkPrefix, CRD;
  bool ended = false;
};

Seen ScanDirectly(const Options& options, std::string_view html) {
  StringConsole console;
  RunContext run(console);
  run.options = options;
  CountsAtProblems counts(run.stats);
  run.observer = &counts;
  Seen seen;
  seen.LinkPrefix = "pre/";
  seen.CRD = "sub/";
  scan::RunReport report(run, seen.node);
  scan::FileScan file_scan{run.options, report, "sub/a.htm", seen.LinkPrefix, seen.CRD};
  scan::MemorySource source(html);
  try {
    ScanFile(file_scan, source);
  } catch (const ProgramEnded& end) {
    seen.ended = true;
  }
  seen.output = console.Captured();
  seen.stats = run.stats;
  seen.counts_at_problems = counts.counts;
  return seen;
}

// With `whole`, the way the walk replays: the links and anchors handed over whole.
Seen ScanAndReplay(const Options& options, std::string_view html, bool whole) {
  ScanRecord record("sub/a.htm", "pre/", "sub/");
  scan::MemorySource source(html);
  EXPECT_TRUE(record.ScanInto(options, source, ReadAhead::kMaxRecordBytes));
  StringConsole console;
  RunContext run(console);
  run.options = options;
  CountsAtProblems counts(run.stats);
  run.observer = &counts;
  Seen seen;
  // Nothing reaches the run before the replay.
  scan::RunReport report(run, seen.node);
  try {
    if (whole) {
      record.ReplayInto(report);
    } else {
      record.Replay(report);
    }
  } catch (const ProgramEnded& end) {
    seen.ended = true;
  }
  seen.output = console.Captured();
  seen.stats = run.stats;
  seen.counts_at_problems = counts.counts;
  seen.LinkPrefix = record.LinkPrefix;
  seen.CRD = record.CRD;
  return seen;
}

std::string Entries(const RefList& entries) {
  std::string text;
  for (const RefEntry& e : entries) {
    text.append(e.text).append("@").append(std::to_string(e.line)).append(" ");
  }
  return text;
}

// A scan recorded on one side and replayed on the other shows what the scan shows in the run
// itself: every line and pause in its place, the links and anchors, the counters, the link prefix
// and CRD that BASE tags leave, and the end of the run at a tag too wide.
TEST(ScanRecord, ReplayShowsWhatTheScanShows) {
  const std::string wide = "<a href=\"x.htm\">\n<p " + std::string(9000, 'w') + ">";
  const struct Case {
    const char* name;
    std::string html;
    int volubility;
  } cases[] = {
      {"links and anchors", "<a href=\"b.htm#x\">b</a>\n<a name=\"x\">\n<a href=\"#x\">", 2},
      {"problems", "<a href=\"UP.HTM\">\n<a href=\"longer_name.html\">\n<a href=a\\b.htm>", 3},
      {"problems between links and anchors",
       "<a href=\"b.htm\"><a name=\"x\">\n<a href=\"UP.HTM\">\n<a name=y><a href=\"c.htm\">"
       "<a href=\"D.HTM\">",
       3},
      {"far and local", "<a href=\"http://e.org/\"><a href=\"file:///c|/x.htm\">", 2},
      {"a base tag", "<base href=\"http://e.org/d/\">\n<a href=\"c.htm\">", 3},
      {"traces", "<a href=\"b.htm\"><img src=\"p.png\">", 5},
      {"quiet", "<a href=\"UP.HTM\"><a href=b.htm>", 0},
      {"a tag too wide", wide, 2},
  };
  for (const Case& c : cases) {
    for (const bool whole : {false, true}) {
      SCOPED_TRACE(c.name + std::string(whole ? " whole" : " call by call"));
      Options options;
      options.Volubility = static_cast<Volubility>(c.volubility);
      options.OptB = "http://e.org/";
      const Seen direct = ScanDirectly(options, c.html);
      const Seen replayed = ScanAndReplay(options, c.html, whole);
      EXPECT_EQ(replayed.output, direct.output);
      EXPECT_EQ(replayed.counts_at_problems, direct.counts_at_problems);
      EXPECT_EQ(replayed.ended, direct.ended);
      EXPECT_EQ(Entries(replayed.node.links), Entries(direct.node.links));
      EXPECT_EQ(Entries(replayed.node.anchors), Entries(direct.node.anchors));
      EXPECT_EQ(replayed.node.ingested, direct.node.ingested);
      EXPECT_EQ(replayed.stats.RelativeCitesSeen, direct.stats.RelativeCitesSeen);
      EXPECT_EQ(replayed.stats.AnchorsSeen, direct.stats.AnchorsSeen);
      EXPECT_EQ(replayed.stats.LinksUpperCase, direct.stats.LinksUpperCase);
      EXPECT_EQ(replayed.stats.LinksOver83, direct.stats.LinksOver83);
      EXPECT_EQ(replayed.stats.FarURLs, direct.stats.FarURLs);
      EXPECT_EQ(replayed.stats.UnQuoted, direct.stats.UnQuoted);
      if (!direct.ended) {
        EXPECT_EQ(replayed.LinkPrefix, direct.LinkPrefix);
        EXPECT_EQ(replayed.CRD, direct.CRD);
      }
    }
  }
}

// Writes down every call, with every field, as text.
class CallLog final : public scan::ScanReport {
 public:
  std::string log;
  void Link(RefEntry link) override { Add("link", link.text, link.line); }
  void Anchor(RefEntry anchor) override { Add("anchor", anchor.text, anchor.line); }
  void Problem(const webtrawl::Problem& p) override {
    log += "problem " + std::to_string(static_cast<int>(p.kind)) + " " + std::string(p.file) + " " +
           std::to_string(p.line) + " " + std::string(p.value) + " " + std::to_string(p.stop) +
           " " + std::string(p.operation) + " " + std::to_string(p.code) + " " +
           std::to_string(p.other_line) + "\n";
  }
  void Unwritten(ProblemKind kind) override {
    log += "unwritten " + std::to_string(static_cast<int>(kind)) + "\n";
  }
  void FarUrl(std::string_view url, std::uint32_t line) override {
    log += "far " + std::string(url) + " " + std::to_string(line) + "\n";
  }
  void Note(std::string_view text, bool stop) override { Add("note", text, stop); }
  void Trace(std::string_view text) override { Add("trace", text, 0); }
  void FileRead() override { log += "read\n"; }
  [[noreturn]] void TagTooWide(std::string_view name, std::uint32_t line) override {
    Add("wide", name, line);
    throw TooWide{};
  }
  struct TooWide {};

 private:
  void Add(const char* what, std::string_view text, std::uint32_t n) {
    log += std::string(what) + " " + std::string(text) + " " + std::to_string(n) + "\n";
  }
};

// Every field of every call comes back from the record, whether a problem stands in the
// scanned file or in another, and whichever file a tag too wide is of.
TEST(ScanRecord, ReplayGivesBackEveryField) {
  for (const char* wide_file : {"sub/a.htm", "other.htm"}) {
    SCOPED_TRACE(wide_file);
    ScanRecord record("sub/a.htm", "", "sub/");
    CallLog direct;
    std::vector<scan::ScanReport*> both = {&record, &direct};
    for (scan::ScanReport* r : both) {
      r->Link({"b.htm#x", 3});
      r->Problem({.kind = ProblemKind::kRepeated,
                  .file = "sub/a.htm",
                  .line = 4,
                  .value = "x",
                  .stop = false,
                  .other_line = 9});
      r->Anchor({"x", 4});
      r->Problem({.kind = ProblemKind::kDosError,
                  .file = "elsewhere.htm",
                  .line = 5,
                  .value = "v",
                  .stop = true,
                  .operation = "Open",
                  .code = 5});
      r->Unwritten(ProblemKind::kNot83);
      r->FarUrl("http://e.org/p?q#f", 6);
      r->Note("base", true);
      r->Trace("t");
      r->FileRead();
      try {
        r->TagTooWide(wide_file, 7);
      } catch (...) {
      }
    }
    CallLog replayed;
    EXPECT_THROW(record.Replay(replayed), CallLog::TooWide);
    EXPECT_EQ(replayed.log, direct.log);

    // Used again, it holds only what comes after.
    record.Reset("c.htm", "", "");
    CallLog again;
    for (scan::ScanReport* r : std::vector<scan::ScanReport*>{&record, &again}) {
      r->Problem({.kind = ProblemKind::kNot83, .file = "c.htm", .line = 1, .value = "y"});
    }
    CallLog replayed_again;
    record.Replay(replayed_again);
    EXPECT_EQ(replayed_again.log, again.log);
  }
}

// A record that would grow past its bound is of no use.
TEST(ScanRecord, RecordTooBigIsRefused) {
  std::string html;
  for (int i = 0; i < 200; ++i) html += "<a name=\"n" + std::to_string(i) + "\">";
  ScanRecord small("a.htm", "", "");
  scan::MemorySource source(html);
  EXPECT_FALSE(small.ScanInto(Options{}, source, 1000));
  ScanRecord big("a.htm", "", "");
  scan::MemorySource again(html);
  EXPECT_TRUE(big.ScanInto(Options{}, again, 1 << 20));
}

class ReadAheadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() /
            ("webtrawl_read_ahead_" + std::to_string(std::random_device()()) + "_" +
             ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
    old_ = fs::current_path();
    fs::current_path(root_);
  }
  void TearDown() override {
    fs::current_path(old_);
    fs::remove_all(root_);
  }
  static void File(const std::string& name, const std::string& html) {
    fs::create_directories(fs::path(name).parent_path().empty() ? fs::path(".")
                                                                : fs::path(name).parent_path());
    std::ofstream(name, std::ios::binary) << html;
  }
  static lfn::FileIdentity IdentityOf(const std::string& name) {
    platform::FileIdentity id;
    EXPECT_TRUE(platform::IdentifyName(name, id)) << name;
    return {id.volume, id.index, id.size, id.last_write};
  }
  // Makes the empty pages p0.htm, p1.htm and so on, `count` of them, and gives a page's links to
  // them in that order.
  static std::string EmptyPages(int count) {
    std::string links;
    for (int i = 0; i < count; ++i) {
      const std::string name = "p" + std::to_string(i) + ".htm";
      links += "<a href=\"" + name + "\">";
      File(name, "");
    }
    return links;
  }
  // A pass with the default options that asks for the root `name` (no link prefix, no CRD) and
  // waits until the workers have read all they can of it and what it links to.
  static void ReadFrom(ReadAhead& ahead, std::string_view name) {
    ahead.Begin(Options{}, NamesRegistry());
    ahead.Want(name, "", "", 0);
    ahead.Settle();
  }
  // The links that a record of `name` replays.
  static std::string LinksOf(const ScanRecord& record) {
    StringConsole console;
    RunContext run(console);
    FileNode node;
    scan::RunReport report(run, node);
    record.Replay(report);
    return Entries(node.links);
  }

  fs::path root_, old_;
};

// The file asked for is read and scanned; its links are followed, first link first, and what
// they name is read too, from the link prefix and CRD the walk would give it.
TEST_F(ReadAheadTest, ReadsWhatIsAskedForAndWhatItLinksTo) {
  File("a.htm",
       "<a href=\"sub/b.htm#x\"><a href=\"pic.png\"><a href=\"../out.htm\"><a href=\"d.htm\">");
  File("sub/b.htm", "<a name=\"x\"><a href=\"c.htm\">");
  File("sub/c.htm", "<a href=\"../a.htm\">");
  File("d.htm", "<a href=\"sub/b.htm\">");
  ReadAhead ahead(2, DiskFiles(), DiskConsole());
  ReadFrom(ahead, "a.htm");
  std::unique_ptr<ScanRecord> a = ahead.Take("a.htm", "", "");
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->identity, IdentityOf("a.htm"));
  EXPECT_EQ(LinksOf(*a), "sub/b.htm#x@1 pic.png@1 ../out.htm@1 d.htm@1 ");
  std::unique_ptr<ScanRecord> b = ahead.Take("sub/b.htm", "", "sub/");
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(LinksOf(*b), "c.htm@1 ");
  std::unique_ptr<ScanRecord> c = ahead.Take("sub/c.htm", "", "sub/");
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->identity, IdentityOf("sub/c.htm"));
  // Every link is followed, not the first alone.
  EXPECT_NE(ahead.Take("d.htm", "", ""), nullptr);
  // Taken once: never again, nor read anew.
  EXPECT_EQ(ahead.Take("sub/c.htm", "", "sub/"), nullptr);
  // Not HTML, or climbing out of the working directory: left to the walk.
  EXPECT_EQ(ahead.Take("pic.png", "", ""), nullptr);
  EXPECT_EQ(ahead.Take("../out.htm", "", "../"), nullptr);
}

// The names asked for outgrow their first table: what was read before it grew is still handed out.
// The page names each of them twice, more than a page's names met before are kept for.
TEST_F(ReadAheadTest, KeepsWhatWasReadWhenTheNamesOutgrowTheirTable) {
  const std::string links = EmptyPages(4500);
  File("a.htm", links + links);
  ReadAhead ahead(2, DiskFiles(), DiskConsole());
  ReadFrom(ahead, "a.htm");
  ASSERT_NE(ahead.Take("a.htm", "", ""), nullptr);
  for (int i = 0; i < 4500; ++i) {
    const std::string name = "p" + std::to_string(i) + ".htm";
    EXPECT_NE(ahead.Take(name, "", ""), nullptr) << name;
  }
}

// However the walk's order differs from the workers', each name it reaches gets the record of its
// own file, and a name it passed without reading gets none afterwards.
TEST_F(ReadAheadTest, HandsEachNameItsOwnRecordInAnyOrder) {
  constexpr int kPages = 3000;
  File("a.htm", EmptyPages(kPages));
  ReadAhead ahead(4, DiskFiles(), DiskConsole());
  ReadFrom(ahead, "a.htm");
  ASSERT_NE(ahead.Take("a.htm", "", ""), nullptr);
  const auto name = [](int i) { return "p" + std::to_string(i) + ".htm"; };
  // 7 and kPages share no factor: every page once, far from the order asked.
  for (int k = 0; k < kPages; ++k) {
    const int i = (7 * k) % kPages;
    if (i % 5 == 0) {
      ahead.Drop(name(i));
      continue;
    }
    std::unique_ptr<ScanRecord> record = ahead.Take(name(i), "", "");
    ASSERT_NE(record, nullptr) << name(i);
    EXPECT_EQ(record->name(), name(i));
    EXPECT_EQ(record->identity, IdentityOf(name(i)));
    ahead.Recycle(std::move(record));
  }
  for (int i = 0; i < kPages; i += 5) EXPECT_EQ(ahead.Take(name(i), "", ""), nullptr) << name(i);
}

// A record the walk gives back serves the next file a worker reads: once there are records
// enough, reading ahead takes no memory of its own. The record given back is handed to the
// workers the next time the walk takes the lock (here, to look for a name never asked for).
TEST_F(ReadAheadTest, UsesARecordGivenBackAgain) {
  // A long name makes the record's own storage larger than a new record of a short name needs.
  const std::string long_name = std::string(200, 'a') + ".htm";
  File(long_name, "<a href=\"b.htm\">");
  File("b.htm", "");
  File("c.htm", "");
  ReadAhead ahead(1, DiskFiles(), DiskConsole());
  ReadFrom(ahead, long_name);
  std::unique_ptr<ScanRecord> a = ahead.Take(long_name, "", "");
  ASSERT_NE(a, nullptr);
  const std::size_t given_back = a->capacity();
  ASSERT_GT(given_back, 200u);
  ahead.Recycle(std::move(a));
  EXPECT_EQ(ahead.Take("never-asked.htm", "", ""), nullptr);
  ahead.Want("c.htm", "", "", 0);
  ahead.Settle();
  std::unique_ptr<ScanRecord> c = ahead.Take("c.htm", "", "");
  ASSERT_NE(c, nullptr);
  EXPECT_GE(c->capacity(), given_back);
  EXPECT_EQ(c->name(), "c.htm");
  EXPECT_EQ(LinksOf(*c), "");
}

// Once the walk reads no more files, nothing read or asked for is kept and nothing more is
// read, through every pass with those options; a pass with other options reads again.
TEST_F(ReadAheadTest, ReadsNothingMoreOnceTheWalkHasEnough) {
  File("a.htm", "<a href=\"b.htm\">");
  File("b.htm", "");
  File("c.htm", "");
  Options options;
  ReadAhead ahead(1, DiskFiles(), DiskConsole());
  ahead.Begin(options, NamesRegistry());
  ahead.Want("a.htm", "", "", 0);
  ahead.Settle();
  ahead.Enough();
  EXPECT_EQ(ahead.Take("a.htm", "", ""), nullptr);
  EXPECT_EQ(ahead.Take("b.htm", "", ""), nullptr);
  ahead.Begin(options, NamesRegistry());
  ahead.Want("c.htm", "", "", 0);
  ahead.Settle();
  EXPECT_EQ(ahead.Take("c.htm", "", ""), nullptr);
  options.SeekCount = 10;
  ahead.Begin(options, NamesRegistry());
  ahead.Want("c.htm", "", "", 0);
  ahead.Settle();
  EXPECT_NE(ahead.Take("c.htm", "", ""), nullptr);
}

// Past the count limit the walk still looks at every new name it reaches: the record of a
// worker's open of a name serves that look (TakeOpened) whatever its start, once; and what was
// asked for and not yet begun is then only opened, not scanned.
TEST_F(ReadAheadTest, PastTheCountLimitWhatWasAskedForIsOpenedForTheWalk) {
  const std::string links = EmptyPages(20);
  File("a.htm", links + "<a href=\"pic.png\">");
  File("pic.png", "");
  File("b.htm", "<a href=\"a.htm\">");
  {
    ReadAhead ahead(1, DiskFiles(), DiskConsole());
    ReadFrom(ahead, "a.htm");
    ahead.Enough();
    for (int i = 0; i < 20; ++i) {
      const std::string name = "p" + std::to_string(i) + ".htm";
      SCOPED_TRACE(name);
      EXPECT_EQ(ahead.Take(name, "", ""), nullptr);
      std::unique_ptr<ScanRecord> record = ahead.TakeOpened(name);
      ASSERT_NE(record, nullptr);
      EXPECT_EQ(record->identity, IdentityOf(name));
      EXPECT_EQ(ahead.TakeOpened(name), nullptr);
    }
    // Only HTML is asked for.
    EXPECT_EQ(ahead.TakeOpened("pic.png"), nullptr);
  }
  // The limit comes as soon as the file is asked for: mostly before a worker begins on it.
  int opened_only = 0;
  for (int round = 0; round < 20; ++round) {
    ReadAhead ahead(1, DiskFiles(), DiskConsole());
    ahead.Begin(Options{}, NamesRegistry());
    ahead.Want("b.htm", "", "", 0);
    ahead.Enough();
    ahead.Settle();
    std::unique_ptr<ScanRecord> record = ahead.TakeOpened("b.htm");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->identity, IdentityOf("b.htm"));
    if (record->scanned()) continue;
    ++opened_only;
    EXPECT_EQ(LinksOf(*record), "");
    // Nor is anything it links to asked for.
    EXPECT_EQ(ahead.TakeOpened("a.htm"), nullptr);
  }
  EXPECT_GT(opened_only, 0);
}

// A record serves only the start it was scanned from: another link prefix or CRD, another root
// pass, a name the walk has passed by, a name beyond the depth limit get nothing.
TEST_F(ReadAheadTest, HandsOutARecordOnlyForItsOwnStart) {
  File("a.htm", "<a href=\"b.htm\">");
  File("b.htm", "<a href=\"c.htm\">");
  File("c.htm", "");
  Options options;
  const struct Case {
    const char* name;
    const char* prefix;
    const char* crd;
    bool served;
  } cases[] = {
      {"the same start", "", "", true},
      {"another link prefix", "x/", "", false},
      {"another CRD", "", "sub/", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadAhead ahead(1, DiskFiles(), DiskConsole());
    ahead.Begin(options, NamesRegistry());
    ahead.Want("a.htm", "", "", 0);
    ahead.Settle();
    EXPECT_EQ(ahead.Take("a.htm", c.prefix, c.crd) != nullptr, c.served);
  }

  {
    ReadAhead ahead(1, DiskFiles(), DiskConsole());
    ahead.Begin(options, NamesRegistry());
    ahead.Want("a.htm", "", "", 0);
    ahead.Settle();
    ASSERT_NE(ahead.Take("a.htm", "", ""), nullptr);
    ahead.Drop("b.htm");
    EXPECT_EQ(ahead.Take("b.htm", "", ""), nullptr);
  }

  {
    // A pass with the same options keeps what the last one read: the registry still knows the
    // names it reached, so a name is reached for the first time in one pass or the other.
    ReadAhead ahead(1, DiskFiles(), DiskConsole());
    ahead.Begin(options, NamesRegistry());
    ahead.Want("a.htm", "", "", 0);
    ahead.Settle();
    ASSERT_NE(ahead.Take("a.htm", "", ""), nullptr);
    ahead.Begin(options, NamesRegistry());
    EXPECT_NE(ahead.Take("b.htm", "", ""), nullptr);
    // Other options drop what the last pass read.
    Options other = options;
    other.Volubility = 4;
    ahead.Begin(other, NamesRegistry());
    EXPECT_EQ(ahead.Take("c.htm", "", ""), nullptr);
  }

  {
    Options shallow = options;
    shallow.SeekDepth = 1;
    ReadAhead ahead(1, DiskFiles(), DiskConsole());
    ahead.Begin(shallow, NamesRegistry());
    ahead.Want("a.htm", "", "", 0);
    ahead.Settle();
    ASSERT_NE(ahead.Take("a.htm", "", ""), nullptr);
    EXPECT_EQ(ahead.Take("b.htm", "", ""), nullptr);  // reached through 1 link: not read
  }
}

// A name asked for keeps its link prefix and CRD, whether the CRD begins the name or not, and
// is read through the path the emulation makes of it: a drive other than C: has none.
TEST_F(ReadAheadTest, ReadsEachNameFromTheStartItWasAskedWith) {
  File("sub/a.htm", "<a href=\"b.htm\">");
  File("a.htm", "<a href=\"b.htm\">");
  const struct Case {
    const char* name;
    const char* prefix;
    const char* crd;
    bool served;
  } cases[] = {
      {"sub/a.htm", "", "sub/", true},     {"sub/a.htm", "http://e.org/d/", "sub/", true},
      {"sub/a.htm", "x/", "other/", true}, {"a.htm", "x/", "sub/deeper/", true},
      {"c:a.htm", "", "c:", true},         {"C:sub\\a.htm", "", "C:sub\\", true},
      {"D:a.htm", "", "D:", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + c.prefix + " " + c.crd);
    ReadAhead ahead(1, DiskFiles(), DiskConsole());
    ahead.Begin(Options{}, NamesRegistry());
    ahead.Want(c.name, c.prefix, c.crd, 0);
    ahead.Settle();
    const std::unique_ptr<ScanRecord> record = ahead.Take(c.name, c.prefix, c.crd);
    ASSERT_EQ(record != nullptr, c.served);
    if (record == nullptr) continue;
    EXPECT_EQ(record->name(), c.name);
    EXPECT_EQ(record->start_prefix(), c.prefix);
    EXPECT_EQ(record->start_crd(), c.crd);
    // The scan started from the prefix asked with.
    EXPECT_EQ(LinksOf(*record), std::string(c.prefix) + "b.htm@1 ");
  }
}

// What the workers cannot read they hand over as their probe found it, as the walk's own would:
// a missing file, a directory.
TEST_F(ReadAheadTest, HandsOverWhatItsProbeFoundOfWhatItCannotRead) {
  fs::create_directories("dir.htm");
  ReadAhead ahead(1, DiskFiles(), DiskConsole());
  ReadFrom(ahead, "missing.htm");
  std::unique_ptr<ScanRecord> missing = ahead.Take("missing.htm", "", "");
  ASSERT_NE(missing, nullptr);
  EXPECT_FALSE(missing->scanned());
  EXPECT_EQ(missing->facts.find_error, platform::kFileNotFound);
  ahead.Want("dir.htm", "", "", 0);
  ahead.Settle();
  std::unique_ptr<ScanRecord> dir = ahead.Take("dir.htm", "", "");
  ASSERT_NE(dir, nullptr);
  EXPECT_FALSE(dir->scanned());
  EXPECT_EQ(dir->facts.find_error, 0);
  EXPECT_TRUE(dir->facts.IsDirectory());
  EXPECT_EQ(dir->facts.disk_name, "dir.htm");
}

// Ends the test process, failing, should the test not be done within a minute: a wait that
// never ends fails the test rather than hanging it.
class Watchdog {
 public:
  explicit Watchdog(const char* what)
      : thread_([this, what] {
          std::unique_lock lock(mutex_);
          if (!done_cv_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) {
            std::fprintf(stderr, "still waiting after a minute: %s\n", what);
            std::_Exit(1);
          }
        }) {}
  ~Watchdog() {
    {
      std::lock_guard lock(mutex_);
      done_ = true;
    }
    done_cv_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mutex_;
  std::condition_variable done_cv_;
  bool done_ = false;
  std::thread thread_;
};

// Names the workers were asked for and that the walk then took or dropped stay on their stack
// until a worker passes over them. With the waiting records at their cap the workers sleep over
// them; once the walk's taking makes room, a worker passes over them and the stack is empty,
// and Settle sees it.
TEST_F(ReadAheadTest, SettlesWhenOnlyNamesTheWalkTookAreLeft) {
  File("a.htm", "");
  for (const char* name : {"b.htm", "c.htm", "d.htm"}) File(name, "");
  ReadAhead ahead(1, DiskFiles(), DiskConsole(), /*max_waiting_bytes=*/1);
  Watchdog watchdog("Settle");
  ReadFrom(ahead, "a.htm");
  for (const char* name : {"b.htm", "c.htm", "d.htm"}) ahead.Want(name, "", "", 0);
  for (const char* name : {"b.htm", "c.htm", "d.htm"}) ahead.Drop(name);
  ASSERT_NE(ahead.Take("a.htm", "", ""), nullptr);
  ahead.Settle();
  // Nothing is left to read: what was dropped is not read.
  for (const char* name : {"b.htm", "c.htm", "d.htm"}) {
    EXPECT_EQ(ahead.Take(name, "", ""), nullptr) << name;
  }
}

// What the run writes (the list file) grows while the walk goes on: no record of it is handed
// out, whichever name of it the walk reaches, while a record of any other file still is.
TEST_F(ReadAheadTest, HandsOutNoRecordOfAFileTheRunWrites) {
  struct Case {
    const char* how;
    // Makes "list.txt" a name of the page z.htm, or not; false where the system cannot (no
    // symbolic links under wine).
    std::function<bool()> make;
    bool refused;
  };
  const Case cases[] = {
      {"the page itself", [] { return true; }, true},
      {"a symbolic link to the page",
       [] {
         std::error_code error;
         fs::create_symlink("z.htm", "list.txt", error);
         return !error;
       },
       true},
      {"a hard link to the page",
       [] {
         fs::create_hard_link("z.htm", "list.txt");
         return true;
       },
       true},
      {"another file",
       [] {
         std::ofstream("list.txt") << "";
         return true;
       },
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    fs::remove("list.txt");
    File("z.htm", "<a href=\"a.htm\">");
    File("a.htm", "");
    if (!c.make()) continue;
    ReadAhead ahead(1, DiskFiles(), DiskConsole());
    ReadFrom(ahead, "z.htm");
    ahead.Written(std::string_view(c.how) == std::string_view("the page itself") ? "z.htm"
                                                                                 : "list.txt");
    EXPECT_EQ(ahead.Take("z.htm", "", "") == nullptr, c.refused);
    EXPECT_NE(ahead.Take("a.htm", "", ""), nullptr);
  }
}

// Stopped, it answers as if nothing were read ahead; stopping twice is harmless.
TEST_F(ReadAheadTest, StoppedItReadsNothing) {
  File("a.htm", "");
  ReadAhead ahead(3, DiskFiles(), DiskConsole());
  EXPECT_EQ(ahead.workers(), 3u);
  ahead.Begin(Options{}, NamesRegistry());
  ahead.Stop();
  ahead.Want("a.htm", "", "", 0);
  ahead.Settle();
  EXPECT_EQ(ahead.Take("a.htm", "", ""), nullptr);
  ahead.Stop();
}

TEST(ThreadsFromSetting, TakesAWholeNumberAndOtherwiseTheCores) {
  const struct Case {
    const char* value;
    unsigned cores;
    unsigned threads;
  } cases[] = {
      {"", 15, 15},    {"", 32, 16},
      {"", 4, 4},      {"", 0, 1},
      {"1", 15, 1},    {"3", 2, 3},
      {"64", 2, 64},   {"65", 2, 64},
      {"0", 4, 4},     {"-2", 4, 4},
      {"2x", 4, 4},    {" 2", 4, 4},
      {"abc", 40, 16}, {"99999999999999", 4, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.value + "\"");
    EXPECT_EQ(ThreadsFromSetting(c.value, c.cores), c.threads);
  }
}

// The workers' layers call the services as the walk's did when they were made; once the walk's
// falls back to a short-name service (a platform that failed a long-name one), what they find is
// no longer what it would find.
TEST(ReadAheadLayers, CallAsTheWalkOnlyWhileItCallsAsItDid) {
  testing::StringConsole console;
  lfn::FileLayer walk(Disk(), console);
  walk.SelectBackEnd();
  walk.FileOpenMode = 0;
  ReadAhead ahead(1, walk, console);
  EXPECT_TRUE(ahead.CallsAsTheWalk(walk));
  walk.RevertToShortName(lfn::kOpenBinary);
  EXPECT_FALSE(ahead.CallsAsTheWalk(walk));
}

}  // namespace
}  // namespace webtrawl::verify
