// Whole runs over small real sites on a platform that fails: every INT 21h call of a clean run is
// failed in turn, with each of several DOS codes, and every service is failed on all its calls.
// Every such run must end by itself, with the report of the clean run up to the moment of the
// failure and then a clear line about it (or the clean report, when the failure changes nothing),
// every list-file line written before the failure, and exit status 0: a failing platform is no
// fault of the run itself.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/problem.h"
#include "common/run_context.h"
#include "driver/command_line.h"
#include "lfn/file_layer.h"
#include "platform/posix_dos.h"
#include "testing/faulty_dos.h"
#include "testing/string_sink.h"
#include "tests/e2e/report.h"

namespace webtrawl::testing {
namespace {
namespace fs = std::filesystem;
constexpr std::size_t npos = std::string::npos;

std::optional<std::string> ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// A site to run over, and how.
struct Fixture {
  std::string name = {};
  // Copied from the source tree when not empty; `files` are added to it.
  std::string copy_of = {};
  std::map<std::string, std::string> files = {};
  std::vector<std::string> args = {};
  // The list file named by /J, relative to the site; empty for the null device.
  std::string list_file = {};
  // The platform says that Windows does not run, so the short-name services serve.
  bool short_names = false;
  // The run writes a LinkSeek line for every file it verifies (volubility 1 or 2).
  bool link_seek = true;
  // The threads the run reads on: with more than one, workers read ahead of the walk, around
  // the failing platform, which only the walk goes through.
  unsigned threads = 1;
};

// DOS without Windows under it: INT 2Fh 160Ah leaves the registers as they are.
class WithoutWindows : public platform::DosServices {
 public:
  explicit WithoutWindows(platform::DosServices& dos) : dos_(dos) {}
  void Int21(platform::Regs& r) override { dos_.Int21(r); }
  void Int2F(platform::Regs&) override {}
  std::string CommandTail() const override { return dos_.CommandTail(); }
  std::string EnvironmentBlock() const override { return dos_.EnvironmentBlock(); }

 private:
  platform::DosServices& dos_;
};

void PrintTo(const Fixture& f, std::ostream* os) {
  *os << f.name;
}

// How one run went.
struct Outcome {
  int status = -1;
  std::string report, error_line;
  bool ended = false;  // the program ended by itself (the console's end)
  std::string hang;    // what stopped a run that did not end
  std::string list;    // the list file after the run (empty when there is none)
  std::uint64_t calls = 0;
  std::vector<std::uint16_t> services;
  // At the first failed call: how much of the report was written, what the list file held.
  std::optional<std::size_t> report_at_fault;
  std::string list_at_fault;
  bool list_create_failed = false;  // the failed call was the one that creates the list file
  std::uint16_t faulted_ax = 0;     // the service of the first failed call
};

// A pause line ends with " <cr>" and no line end; every other line with CR LF.
bool IsLineEnd(const std::string& text, std::size_t at, std::size_t& length) {
  if (text.compare(at, 2, "\r\n") == 0) {
    length = 2;
    return true;
  }
  if (text.compare(at, 5, " <cr>") == 0) {
    length = 5;
    return true;
  }
  return false;
}

// The line of `text` that holds position `at`, without its end.
std::string LineAt(const std::string& text, std::size_t at) {
  std::size_t start = 0, length = 0;
  for (std::size_t i = 0; i < at; ++i) {
    if (IsLineEnd(text, i, length) && i + length <= at) start = i + length;
  }
  std::size_t end = start;
  while (end < text.size() && !IsLineEnd(text, end, length)) ++end;
  return text.substr(start, end - start);
}

// The lines of `text` from position `from` on, without their ends.
std::vector<std::string> LinesFrom(const std::string& text, std::size_t from) {
  std::vector<std::string> lines;
  std::size_t start = from, length = 0;
  for (std::size_t i = from; i < text.size(); ++i) {
    if (!IsLineEnd(text, i, length)) continue;
    lines.push_back(text.substr(start, i - start));
    start = i + length;
    i = start - 1;
  }
  if (start < text.size()) lines.push_back(text.substr(start));
  return lines;
}

// The list file that the report says was written: a line for every file verified in the last
// root pass (after the last "Doing " line), as its LinkSeek line (volubility 1 and 2) or its
// VerifyFile trace (4 and above) names it.
std::string ListFromReport(const std::string& report) {
  std::size_t from = report.rfind("Doing ");
  if (from == std::string::npos) return "";
  std::string list;
  for (const std::string& line : LinesFrom(report, from)) {
    if (line.starts_with(" LinkSeek")) {
      list += "Test " + line.substr(line.find("; ") + 2) + "\r\n";
    } else if (line.starts_with(" VerifyFile \"") && line.ends_with("\" :-")) {
      list += "Test " + line.substr(13, line.size() - 13 - 4) + "\r\n";
    }
  }
  return list;
}

class FaultRuns : public ::testing::TestWithParam<Fixture> {
 protected:
  void SetUp() override {
    std::string templ = (fs::temp_directory_path() / "webtrawl-fault-XXXXXX").string();
    ASSERT_NE(::mkdtemp(templ.data()), nullptr);
    root_ = templ;
    old_cwd_ = fs::current_path();
  }
  void TearDown() override {
    fs::current_path(old_cwd_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Makes the fixture's site the working directory: the folder "site" in a temporary one, so
  // that a link can climb out of it and back in ("../site/page.htm").
  void Enter(const Fixture& f) {
    site_ = root_ / "site";
    fs::create_directories(site_);
    if (!f.copy_of.empty()) {
      fs::copy(fs::path(WEBTRAWL_SOURCE_DIR) / f.copy_of, site_, fs::copy_options::recursive);
    }
    for (const auto& [name, content] : f.files) {
      const fs::path path = site_ / name;
      fs::create_directories(path.parent_path());
      std::ofstream(path, std::ios::binary) << content;
    }
    fs::current_path(site_);
  }

  // One run of the whole program over the working directory, the platform failing as `plan`
  // says, the console in memory with no input (so pauses return at once).
  Outcome RunOnce(const Fixture& f, const std::function<void(FaultyDos&)>& plan,
                  std::uint64_t call_limit, bool wrapped = true) {
    if (!f.list_file.empty()) fs::remove(site_ / f.list_file);
    Outcome out;
    testing::StringConsole console;
    platform::PosixDos posix(console, f.args, "/usr/bin/webtrawl", {"PATH=/usr/bin"});
    WithoutWindows dos(posix);
    platform::DosServices& base = f.short_names ? static_cast<platform::DosServices&>(dos) : posix;
    FaultyDos faulty(base);
    plan(faulty);
    faulty.LimitCalls(call_limit);
    faulty.OnFault([&](std::uint64_t, const platform::Regs& r) {
      if (out.report_at_fault) return;
      out.report_at_fault = console.Captured().size();
      out.faulted_ax = r.ax;
      if (f.list_file.empty()) return;
      out.list_at_fault = ReadFile(site_ / f.list_file).value_or("");
      const void* name = r.ax == 0x716C ? r.ds_si : r.ah() == 0x3C ? r.ds_dx : nullptr;
      // (The short-name create takes the name as the layer's name field holds it: whole here.)
      out.list_create_failed = name != nullptr && static_cast<const char*>(name) == f.list_file;
    });
    {
      lfn::FileLayer files(wrapped ? static_cast<platform::DosServices&>(faulty) : base, console);
      RunContext run(console);
      try {
        RunProgram(run, files, f.threads);
      } catch (const ProgramEnded& end) {
        out.ended = true;
        out.status = end.status;
        out.report = end.output;
        out.error_line = end.error_line;
      } catch (const CallLimitReached& limit) {
        out.hang = limit.what();
        out.report = console.Captured();
      }
    }
    out.calls = faulty.Calls();
    out.services = faulty.Services();
    if (!f.list_file.empty()) out.list = ReadFile(site_ / f.list_file).value_or("");
    return out;
  }

  // What every run with a failure must show, against the clean run; `code` is what the failed
  // calls answered.
  void CheckFaulted(const Fixture& f, const Outcome& clean, const Outcome& run,
                    std::uint16_t code) {
    ASSERT_TRUE(run.ended) << run.hang << "\nreport:\n" << run.report;
    EXPECT_EQ(run.status, 0) << run.report;
    EXPECT_EQ(run.error_line, "");
    if (!run.report_at_fault.has_value() && f.threads > 1) {
      // What the walk asks of the platform depends on what the workers had read when it came
      // to each file (a file read ahead is not opened again), so a run may make fewer calls than
      // the clean one, or none of a service: it then gives the clean run's report.
      EXPECT_EQ(run.report, clean.report);
      EXPECT_EQ(run.list, clean.list);
      return;
    }
    ASSERT_TRUE(run.report_at_fault.has_value()) << "the failure was never made";
    const std::size_t mark = *run.report_at_fault;
    ASSERT_LE(mark, run.report.size());
    ASSERT_LE(mark, clean.report.size());
    ASSERT_EQ(run.report.substr(0, mark), clean.report.substr(0, mark))
        << "the report differs before the failure";
    // The working directory is asked only to fold climbs that come back into it: when it cannot
    // be had, nothing is folded and the walk goes on with the names as written, so the report may
    // differ from the clean one without a line about it.
    const bool working_directory = run.faulted_ax == 0x7147 || (run.faulted_ax >> 8) == 0x47;
    if (run.report != clean.report && !working_directory) {
      std::size_t first = mark;
      while (first < run.report.size() && first < clean.report.size() &&
             run.report[first] == clean.report[first]) {
        ++first;
      }
      ASSERT_LT(first, run.report.size()) << "the report stops short after the failure:\n"
                                          << run.report;
      std::string line = LineAt(run.report, first);
      // A trace line that the failure cuts short ("Opening " and no more), or the trace of a file
      // whose read failed (fewer lines ingested, then " Closed."), is followed by the line about
      // the failure.
      if (const std::string clean_line = LineAt(clean.report, first);
          (line != clean_line && clean_line.starts_with(line)) || line.ends_with(" Closed.")) {
        const std::vector<std::string> next = LinesFrom(run.report, first);
        line = next.size() > 1 ? next[1] : "";
      }
      EXPECT_TRUE(line.starts_with("** ") || line.ends_with(" " + DosErrorText(code)))
          << "the first line that differs from the clean report is not about the failure: \""
          << line << "\"\nreport:\n"
          << run.report << "\nclean report:\n"
          << clean.report;
    }
    EXPECT_TRUE(run.report.ends_with(e2e::kDone) || run.report.ends_with(e2e::Help()) ||
                run.report.ends_with("too wide for buffer slide?\r\n") ||
                LinesFrom(run.report, 0).back().starts_with("** List file"))
        << "the report has no end:\n"
        << run.report;
    if (f.list_file.empty()) return;
    // The list file: nothing lost of what had reached it before the failure (unless a later root
    // pass creates it anew), and a line for every file the last pass verified, in order. A
    // failure of the list file itself ("** List file") ends the run: a create that fails leaves
    // the file as it was, a write that fails loses what it was to write, and so may leave the
    // last line cut.
    const bool created_after = run.list_create_failed || run.report.find("Doing ", mark) != npos;
    if (!created_after) {
      EXPECT_TRUE(run.list.starts_with(run.list_at_fault))
          << "the list file lost lines it held at the failure:\n"
          << run.list_at_fault << "\nafter the run:\n"
          << run.list;
    }
    const std::string verified = ListFromReport(run.report);
    if (run.report.find("** List file") != std::string::npos) {
      EXPECT_TRUE((run.list_create_failed && run.list == run.list_at_fault) ||
                  verified.starts_with(run.list))
          << "list file:\n"
          << run.list;
    } else {
      EXPECT_EQ(run.list, verified) << "report:\n" << run.report;
    }
  }

  fs::path root_, site_, old_cwd_;
};

// The demo site (with long names and with short names), and small sites that take each path of
// the walk: a BASE that moves the
// directory, missing files, fragments found and not, a directory linked with and without its
// "/", a picture, a long name, a file of several blocks, a name that climbs out and back in,
// two root files, the traces of volubility 4 and 5, a tag too wide that ends the run.
std::vector<Fixture> Fixtures() {
  const std::string big = "<a name=\"top\">" + std::string(40000, 'x') +
                          "<a href=\"tail.htm#end\"><a href=\"#top\">" + std::string(20000, 'y') +
                          "<a href=\"nowhere.htm\">";
  const std::map<std::string, std::string> small = {
      {"index.htm",
       "<a href=\"page.htm#sec\">\n<a href=\"page.htm#nosuch\">\n<a href=\"missing.htm\">\n"
       "<a href=\"sub/\">\n<a href=\"sub\">\n<a href=\"pic.gif\">\n<a href=\"Long Page.html\">\n"
       "<a href=\"page.htm/\">\n<a href=\"missing.htm\">\n<a name=\"top\">\n"},
      {"page.htm", "<a name=\"sec\">\n<a href=\"index.htm#top\">\n<a href=\"sub/b.htm\">\n"},
      {"sub/b.htm",
       "<a href=\"../page.htm\">\n<a href=\"../../x/page.htm\">\n<a "
       "href=\"../../site/page.htm\">\n"},
      {"pic.gif", "GIF89a"},
      {"Long Page.html", "<a href=\"page.htm\">"},
      {"other.htm", "<a href=\"page.htm#sec\">\n<a href=\"sub/c.htm\">\n<a name=\"unused\">"},
      {"sub/c.htm", "<a href=\"b.htm\">"},
  };
  std::vector<Fixture> fixtures = {
      {.name = "demo",
       .copy_of = "examples/site",
       .args = {"/Jfiles.lst"},
       .list_file = "files.lst"},
      {.name = "demo-default", .copy_of = "examples/site"},
      {.name = "demo-short-names",
       .copy_of = "examples/site",
       .args = {"/Jfiles.lst"},
       .list_file = "files.lst",
       .short_names = true},
      {.name = "walk", .files = small, .args = {"/Jwalk.lst"}, .list_file = "walk.lst"},
      {.name = "two-roots",
       .files = small,
       .args = {"/V1", "/U1", "/Jout.lst", "index.htm", "other.htm"},
       .list_file = "out.lst"},
      {.name = "base",
       .files = {{"index.htm",
                  "<BASE HREF=\"http://h/d/sub/\">\n<a href=\"b.htm\">\n<a href=\"../top.htm\">\n"},
                 {"sub/b.htm", "<a href=\"c.htm#c\">"},
                 {"sub/c.htm", "<a name=\"c\">"},
                 {"top.htm", ""}},
       .args = {"/Bhttp://h/d/", "/Jb.lst"},
       .list_file = "b.lst"},
      {.name = "blocks",
       .files = {{"index.htm", big}, {"tail.htm", "<a name=\"end\">"}},
       .args = {"/V4", "/Jbig.lst"},
       .list_file = "big.lst"},
      {.name = "trace",
       .files = {{"index.htm", "<a href=\"a.htm#x\">\n<a href=\"gone.htm\">\n<a href=\"d/\">"},
                 {"a.htm", "<a name=\"x\">"},
                 {"d/z.gif", ""}},
       .args = {"/V5", "/Jt.lst", "index.htm"},
       .list_file = "t.lst"},
      // The run ends in the middle of the walk, with lines of the list file not yet written out.
      {.name = "too-wide",
       .files = {{"index.htm", "<a href=\"a.htm\">\n<a href=\"wide.htm\">"},
                 {"a.htm", ""},
                 {"wide.htm", std::string(8000, ' ') + "<a href=\"" + std::string(9000, 'w')}},
       .args = {"/Jw.lst"},
       .list_file = "w.lst"},
  };
  // Each again with workers reading ahead: the report, the list file and the end are the same.
  const std::size_t one_thread = fixtures.size();
  for (std::size_t i = 0; i < one_thread; ++i) {
    Fixture f = fixtures[i];
    f.name += "-threads";
    f.threads = 8;
    fixtures.push_back(std::move(f));
  }
  return fixtures;
}

// The codes each call is failed with: access denied, file and path not found, and a code that
// has no text of its own ("Error #31").
constexpr std::uint16_t kCodes[] = {5, 2, 3, 31};

TEST_P(FaultRuns, EveryCallFailedInTurnAndEveryServiceFailedWhole) {
  const Fixture& f = GetParam();
  std::size_t runs = 0;
  Enter(f);
  const auto no_fault = [](FaultyDos&) {};
  const Outcome direct = RunOnce(f, no_fault, UINT64_MAX, false);
  const Outcome clean = RunOnce(f, no_fault, UINT64_MAX);
  ASSERT_TRUE(clean.ended);
  ASSERT_EQ(clean.status, 0);
  // The wrapper changes nothing when it fails nothing.
  ASSERT_EQ(clean.report, direct.report);
  ASSERT_EQ(clean.list, direct.list);
  if (!f.list_file.empty()) {
    ASSERT_FALSE(clean.list.empty());
    ASSERT_EQ(clean.list, ListFromReport(clean.report));
  }
  // A run that fails a call may take another way, but never one many times as long.
  const std::uint64_t limit = 10 * clean.calls + 1000;
  for (std::uint64_t index = 1; index <= clean.calls; ++index) {
    for (std::uint16_t code : kCodes) {
      SCOPED_TRACE("call " + std::to_string(index) + " (" + ServiceName(clean.services[index - 1]) +
                   ") failed with " + std::to_string(code));
      const Outcome run = RunOnce(
          f, [&](FaultyDos& dos) { dos.FailCall(index, code); }, limit);
      ++runs;
      CheckFaulted(f, clean, run, code);
      if (HasFatalFailure()) return;
    }
  }
  const std::set<std::uint16_t> services(clean.services.begin(), clean.services.end());
  for (std::uint16_t service : services) {
    SCOPED_TRACE("every call of " + ServiceName(service) + " failed with 5");
    const Outcome run = RunOnce(
        f, [&](FaultyDos& dos) { dos.FailService(service, 5); }, limit);
    ++runs;
    CheckFaulted(f, clean, run, 5);
    if (HasFatalFailure()) return;
  }
  RecordProperty("runs", static_cast<int>(runs));
}

INSTANTIATE_TEST_SUITE_P(Sites, FaultRuns, ::testing::ValuesIn(Fixtures()), [](const auto& p) {
  std::string name = p.param.name;
  std::erase(name, '-');
  return name;
});

}  // namespace
}  // namespace webtrawl::testing
