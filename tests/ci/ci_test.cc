// webtrawl-ci run as a pipeline runs it, on small sites: the report is the checker's, byte for
// byte; the exit status says whether a problem of a selected kind was reported, or that the run
// did not go through; the JSON result holds the problems, the files tested and the counts, and
// validates against docs/webtrawl-ci.schema.json.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/ci/ci_program.h"
#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

const std::string kHelpEnd =
    "webtrawl-ci: webtrawl ended with its help screen (a help argument, a parameter error, a "
    "root file that is missing or cannot be read, or a list file that cannot be made)\n";
// The end after the checker's own line about the fault.
std::string HelpAfter(const std::string& line) {
  return "webtrawl-ci: webtrawl ended with its help screen after: " + line + "\n";
}
const std::string kStoppedEnd =
    "webtrawl-ci: webtrawl stopped short of the end of its run (a tag too wide for its buffer), "
    "so the site was not checked whole\n";

class CiRun : public Site {
 protected:
  // Runs webtrawl-ci with `args`; returns its standard output. The summary line that ends
  // standard error goes from stderr_ to summary_ (empty when there is none).
  // As the fixture does, the run is made on one thread and again reading ahead on eight, and the
  // two must agree but for the time in the summary line.
  std::string Ci(const std::vector<std::string>& args, const Process& process = {}) {
    program_ = ci_;
    if (!process.threads.empty()) return CiOnce(args, process);
    Process one = process, eight = process;
    one.threads = "1";
    eight.threads = "8";
    const std::string out_eight = CiOnce(args, eight);
    const int exit_eight = exit_code_;
    const std::string stderr_eight = stderr_, summary_eight = summary_;
    const std::string out = CiOnce(args, one);
    EXPECT_EQ(out_eight, out) << "standard output read ahead on eight threads differs";
    EXPECT_EQ(exit_eight, exit_code_) << "exit code read ahead on eight threads differs";
    EXPECT_EQ(stderr_eight, stderr_) << "standard error read ahead on eight threads differs";
    const auto counts = [](const std::string& line) { return line.substr(0, line.rfind(" in ")); };
    EXPECT_EQ(counts(summary_eight), counts(summary_)) << "the summary on eight threads differs";
    return out;
  }
  std::string CiOnce(const std::vector<std::string>& args, const Process& process) {
    std::string out = Run(args, "", process);
    static const std::regex kSummary(
        "[0-9]+ broken links \\([0-9]+ targets\\) in [0-9]+ files; [0-9]+ files checked in "
        "[0-9]+\\.[0-9][0-9] s\n");
    const std::size_t last = stderr_.rfind('\n', stderr_.size() >= 2 ? stderr_.size() - 2 : 0);
    const std::size_t begin = last == std::string::npos ? 0 : last + 1;
    summary_.clear();
    if (std::regex_match(stderr_.substr(begin), kSummary)) {
      summary_ = stderr_.substr(begin);
      stderr_.erase(begin);
    }
    return out;
  }
  // Runs the checker as `webtrawl ARGS </dev/null`; returns its standard output.
  std::string Checker(const std::vector<std::string>& args, const Process& process = {}) {
    program_ = checker_;
    return Run(args, "", process);
  }
  // Why both programs cannot be run unprivileged (see UnprivilegedProblem); empty when they can,
  // and from then on the runs start the copies that the user can reach.
  std::string BothUnprivileged() {
    for (std::string* program : {&ci_, &checker_}) {
      program_ = *program;
      if (std::string why = UnprivilegedProblem(); !why.empty()) return why;
      *program = program_;
    }
    return "";
  }
  // Where the tests have the result written, beside the site.
  std::string JsonPath(const std::string& name = "result.json") {
    const std::string folder = root_ + ".json";
    ::mkdir(folder.c_str(), 0755);
    return folder + "/" + name;
  }
  std::string ReadJson(const std::string& name = "result.json") {
    std::FILE* f = std::fopen(JsonPath(name).c_str(), "rb");
    if (f == nullptr) return "(none)";
    std::string text;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) text.append(buffer, n);
    std::fclose(f);
    return text;
  }
  void TearDown() override {
    std::remove(JsonPath().c_str());
    std::string command = "rm -rf '" + root_ + ".json'";
    [[maybe_unused]] int ignored = std::system(command.c_str());
    Site::TearDown();
  }

  std::string summary_;
  std::string ci_ = CiProgramUnderTest();
  std::string checker_ = ProgramUnderTest();
};

struct PassCase {
  std::string name;  // also the folder of the site
  std::map<std::string, std::string> files;
  std::vector<std::string> ci_options;
  std::vector<std::string> args;
  int status;
  // What webtrawl-ci adds on standard error: for status 2, the help's line unless given.
  std::string error = {};
};

const std::map<std::string, std::string> kClean = {
    {"index.htm", "<a href=\"b.htm#top\">b</a>\n<a href=\"sub/\">sub</a>\n"},
    {"b.htm", "<a name=\"top\">top</a>\n"},
    {"sub/index.htm", ""}};
const std::map<std::string, std::string> kMissingFile = {
    {"index.htm", "<a href=\"b.htm\">b</a>\n<a href=\"gone.htm\">gone</a>\n"}, {"b.htm", ""}};
const std::map<std::string, std::string> kUpperCase = {{"index.htm", "<a href=\"B.htm\">b</a>\n"},
                                                       {"B.htm", ""}};

TEST_F(CiRun, PassesTheReportThroughAndExitsByWhatWasReported) {
  const PassCase cases[] = {
      {"clean", kClean, {}, {}, 0},
      {"clean-quiet", kClean, {}, {"/V1"}, 0},
      {"clean-trace", kClean, {}, {"/V5", "index.htm"}, 0},
      {"missing-file", kMissingFile, {}, {}, 1},
      {"missing-file-quiet", kMissingFile, {}, {"/V0", "index.htm"}, 1},
      {"missing-twice",
       {{"index.htm", "<a href=\"x.htm\">1</a><a href=\"x.htm\">2</a>"}},
       {},
       {},
       1},
      {"missing-directory", {{"index.htm", "<a href=\"gone/\">gone</a>"}}, {}, {}, 1},
      {"missing-fragment",
       {{"index.htm", "<a href=\"b.htm#nope\">b</a>"}, {"b.htm", "<a name=\"top\">"}},
       {},
       {},
       1},
      {"missing-fragment-here", {{"index.htm", "<a href=\"#nope\">b</a>"}}, {}, {}, 1},
      {"directory-found", {{"index.htm", "<a href=\"sub\">sub</a>"}, {"sub/x.htm", ""}}, {}, {}, 1},
      {"non-directory-found",
       {{"index.htm", "<a href=\"b.htm/\">b</a>"}, {"b.htm", ""}},
       {},
       {},
       1},
      // A problem of a kind not selected, by default and by choice.
      {"upper-case", kUpperCase, {}, {}, 0},
      {"upper-case-selected", kUpperCase, {"--fail-on", "not-lower-case"}, {}, 1},
      {"upper-case-off", kUpperCase, {"--fail-on", "not-lower-case"}, {"/C0"}, 0},
      {"missing-not-selected", kMissingFile, {"--fail-on=missing-fragment,local"}, {}, 0},
      {"missing-none", kMissingFile, {"--fail-on", "none"}, {}, 0},
      {"missing-all", kMissingFile, {"--fail-on", "all"}, {}, 1},
      {"upper-case-all", kUpperCase, {"--fail-on", "all"}, {}, 1},
      // Two roots: the "Done" line between them pauses at the default volubility.
      {"two-roots", kClean, {}, {"b.htm", "index.htm"}, 0},
      {"job-list", kClean, {}, {"//", "b.htm"}, 0},
      // Runs that end with the help screen are usage faults in a pipeline.
      {"help", kClean, {}, {"/?"}, 2},
      {"help-after-a-root", kMissingFile, {}, {"index.htm", "/h"}, 2},
      {"parameter-error", kClean, {}, {"/9"}, 2, HelpAfter("** Parameter error \"/9\".")},
      {"not-relative",
       kClean,
       {},
       {"\\index.htm"},
       2,
       HelpAfter("** File not relative: ** Parameter error \"\\index.htm\".")},
      {"missing-root",
       kClean,
       {},
       {"nothere.htm"},
       2,
       HelpAfter("** Some error \"nothere.htm\". (file not found)")},
      {"missing-default-root",
       {{"other.htm", ""}},
       {"--fail-on", "none"},
       {},
       2,
       HelpAfter("** Some error \"index.htm\". (file not found)")},
      {"list-file-unmakeable",
       kClean,
       {},
       {"/Jnodir/list.txt"},
       2,
       HelpAfter("** List file \"nodir/list.txt\": path not found")},
      // A run stopped short checked only part of the site, whatever it found before.
      {"tag-too-wide",
       {{"index.htm", "<a href=\"a.htm\">\n<a href=\"wide.htm\">"},
        {"a.htm", ""},
        {"wide.htm", std::string(8000, ' ') + "<a href=\"" + std::string(9000, 'w')}},
       {"--fail-on", "none"},
       {"/V1"},
       2,
       kStoppedEnd},
      {"tag-too-wide-after-a-problem",
       {{"index.htm", "<a href=\"gone.htm\">\n<a href=\"wide.htm\">"},
        {"wide.htm", "<a href=\"" + std::string(20000, 'w')}},
       {},
       {},
       2,
       kStoppedEnd},
  };
  for (const PassCase& c : cases) {
    for (const auto& [name, content] : c.files) File(c.name + "/" + name, content);
    std::vector<std::string> ci_args = {"--classic"};
    ci_args.insert(ci_args.end(), c.ci_options.begin(), c.ci_options.end());
    ci_args.insert(ci_args.end(), c.args.begin(), c.args.end());
    const std::string expected = Checker(c.args, {.directory = c.name});
    EXPECT_EQ(exit_code_, 0) << c.name;
    EXPECT_EQ(Ci(ci_args, {.directory = c.name}), expected) << c.name;
    EXPECT_EQ(exit_code_, c.status) << c.name;
    EXPECT_EQ(stderr_, c.status != 2 ? "" : c.error.empty() ? kHelpEnd : c.error) << c.name;
  }
}

TEST_F(CiRun, APauseNeverWaitsForInput) {
  POSIX_ONLY("the input is a FIFO that a POSIX shell opens");
  File("index.htm", "<a href=\"gone.htm\">gone</a>\n<a href=\"A.htm\">a</a>\n");
  ASSERT_EQ(::mkfifo((root_ + "/input.fifo").c_str(), 0600), 0);
  // Standard input open for reading and writing on a pipe that nothing writes to: a read would
  // wait for ever (until the run is stopped after its seconds).
  program_ = "/bin/sh";
  const std::string out =
      // One run: the time in the summary line would differ between two.
      Run({"-c", "exec \"$0\" \"$@\" <>input.fifo", WEBTRAWL_CI_BINARY, "--classic"}, "",
          {.seconds = 20, .threads = "1"});
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(out, Checker({}));
}

TEST_F(CiRun, ItsOwnUsageErrorsExitTwoWithAMessageAndRunNothing) {
  File("index.htm", "<a href=\"gone.htm\">gone</a>\n");
  const std::string usage = "Usage: webtrawl-ci [OPTIONS] [ROOT...] [-- CHECKER-OPTIONS...]\n";
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--frob", "index.htm"}, "webtrawl-ci: unknown option \"--frob\"\n"},
      {{"--json"}, "webtrawl-ci: option \"--json\" needs a value\n"},
      {{"--fail-on", "missing", "index.htm"},
       "webtrawl-ci: unknown kind \"missing\" in --fail-on (kinds: all, none, default, "
       "missing-file, missing-directory, missing-fragment, directory-found, non-directory-found, "
       "unreadable-file, not-8.3, not-lower-case, value-empty, backslash, make-relative, local, "
       "not-in-quotes, odd-a-ref, base-not-handled, treble-dot, repeated-name, unused-name, "
       "orphan-page, far-status, far-unreachable, far-redirected, far-missing-fragment)\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ci(c.args), "") << c.message;
    EXPECT_EQ(exit_code_, 2) << c.message;
    EXPECT_EQ(stderr_, c.message + usage);
  }
  const std::string help = Ci({"--help", "index.htm"});
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(help.substr(0, usage.size()), usage);
  EXPECT_NE(help.find("missing-file"), std::string::npos);
  EXPECT_EQ(Ci({"--version"}), "webtrawl-ci " WEBTRAWL_VERSION "\n");
  EXPECT_EQ(exit_code_, 0);
}

TEST_F(CiRun, AJsonFileThatCannotBeWrittenExitsTwo) {
  File("index.htm", "");
  Dir("folder.json");
  const std::string no_folder = root_ + "/nodir/result.json";
  EXPECT_EQ(Ci({"--json", no_folder, "index.htm"}), "");
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(stderr_, "webtrawl-ci: cannot write the JSON result to \"" + no_folder +
                         "\": No such file or directory\n");
  EXPECT_EQ(Ci({"--json=folder.json"}), "");
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(stderr_,
            "webtrawl-ci: cannot write the JSON result to \"folder.json\": Is a directory\n");
  // A file that takes the first bytes and no more: the run goes through, the result does not.
  if (::access("/dev/full", W_OK) == 0 && !WindowsProgram()) {
    EXPECT_EQ(Ci({"--classic", "--json", "/dev/full", "/V1"}), Checker({"/V1"}));
    EXPECT_EQ(exit_code_, 2);
    EXPECT_EQ(stderr_,
              "webtrawl-ci: cannot write the JSON result to \"/dev/full\": No space left on "
              "device\n");
  }
}

TEST_F(CiRun, TheJsonResultHoldsEveryProblemTheFilesTestedAndTheCounts) {
  POSIX_ONLY("a name of the site holds a control character");
  File("index.htm",
       "<a href=\"gone.htm\">1</a>\n"
       "<a href=\"b.htm#nope\">2</a>\n"
       "<a href=\"nodir/\">3</a>\n"
       "<a href=\"gone.htm\">4</a>\n"
       "<a href=\"caf\xe9.htm\">5</a>\n"
       "<a name=x>6</a>\n"
       "<a href=\"b.htm#x\">7</a><a name=\"x\">\n");
  File("b.htm", "<a name=\"x\">\n<a href=\"Up.htm#x\"><a name=\"x\">\n");
  File("Up.htm", "<a name=\"x\">");
  // A second root whose name holds a control character, which names no file: the help ends the
  // run there.
  File("c\x01.htm", "");
  const std::vector<std::string> args = {"/V1", "index.htm", "c\x01.htm"};
  std::vector<std::string> ci_args = {"--classic", "--json", JsonPath(), "--fail-on",
                                      "default,not-in-quotes"};
  ci_args.insert(ci_args.end(), args.begin(), args.end());
  const std::string report = Ci(ci_args);
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(report, Checker(args));
  EXPECT_EQ(ReadJson(), R"({
  "program": "webtrawl-ci",
  "version": ")" WEBTRAWL_VERSION R"(",
  "arguments": ["/V1", "index.htm", "c\u0001.htm"],
  "fail_on": ["missing-file", "missing-directory", "missing-fragment", "directory-found", "non-directory-found", "unreadable-file", "not-in-quotes", "orphan-page"],
  "end": "help",
  "fault": null,
  "exit_status": 2,
  "problems": [
    {"kind": "not-in-quotes", "selected": true, "file": "index.htm", "line": 6, "column": 9, "value": "x", "target": null, "text": "@ index.htm    6 \"x\": not in quotes"},
    {"kind": "repeated-name", "selected": false, "file": "index.htm", "line": 6, "column": 9, "other_line": 7, "value": "x", "target": null, "text": "@ index.htm    6 7 \"x\" repeated"},
    {"kind": "missing-file", "selected": true, "file": "index.htm", "line": 1, "column": 10, "value": "gone.htm", "target": "gone.htm", "text": "@ index.htm    1 \"gone.htm\": file not found"},
    {"kind": "not-lower-case", "selected": false, "file": "b.htm", "line": 2, "column": 10, "value": "Up.htm#x", "target": null, "text": "@ b.htm    2 \"Up.htm#x\" not lower case"},
    {"kind": "repeated-name", "selected": false, "file": "b.htm", "line": 1, "column": 10, "other_line": 2, "value": "x", "target": null, "text": "@ b.htm    1 2 \"x\" repeated"},
    {"kind": "missing-fragment", "selected": true, "file": "index.htm", "line": 2, "column": 10, "value": "b.htm#nope", "target": "b.htm#nope", "text": "@ index.htm    2 \"b.htm#nope\": NAME not found"},
    {"kind": "missing-directory", "selected": true, "file": "index.htm", "line": 3, "column": 10, "value": "nodir/", "target": "nodir/", "text": "@ index.htm    3 \"nodir/\": file not found"},
    {"kind": "missing-file", "selected": true, "file": "index.htm", "line": 4, "column": 10, "value": "gone.htm", "target": "gone.htm", "text": "@ index.htm    4 \"gone.htm\": already not found"},
    {"kind": "missing-file", "selected": true, "file": "index.htm", "line": 5, "column": 10, "value": "caf\u00e9.htm", "value_bytes": "caf%E9.htm", "target": "caf\u00e9.htm", "target_bytes": "caf%E9.htm", "text": "@ index.htm    5 \"caf\u00e9.htm\": file not found", "text_bytes": "@ index.htm    5 \"caf%E9.htm\": file not found"},
    {"kind": "missing-file", "selected": true, "file": "", "line": 0, "column": 0, "value": "", "target": "c\u0001.htm", "text": " file not found"}
  ],
  "tested_files": [
    "index.htm",
    "b.htm",
    "Up.htm"
  ],
  "summary": {
    "files_tested": 3,
    "anchors_seen": 5,
    "relative_cites_seen": 7,
    "directories": {"missing": 1, "found": 0, "untested": 0},
    "filenames": {"missing": 3, "found": 2, "untested": 0},
    "anchors": {"missing": 1, "found": 2, "untested": 0},
    "local_urls": 0,
    "odd_a_refs": 0,
    "make_relatives": 0,
    "not_htm": 0,
    "links_over_8_3": 0,
    "links_upper_case": 1,
    "links_backslash": 0,
    "repeated_names": 2,
    "unused_names": null,
    "unquoted": 1,
    "empty_values": 0,
    "far_urls": 0
  }
}
)");
}

TEST_F(CiRun, TheResultSaysHowARunThatDidNotGoThroughEnded) {
  File("index.htm", "<a href=\"gone.htm\">gone</a>\n");
  // A missing root: its problem line has no file, and the help screen ends the run.
  EXPECT_EQ(Ci({"--classic", "--json", JsonPath(), "/V1", "nothere.htm"}),
            Checker({"/V1", "nothere.htm"}));
  EXPECT_EQ(exit_code_, 2);
  std::string json = ReadJson();
  const std::string missing_root =
      R"(  "end": "help",
  "fault": null,
  "exit_status": 2,
  "problems": [
    {"kind": "missing-file", "selected": true, "file": "", "line": 0, "column": 0, "value": "", "target": "nothere.htm", "text": " file not found"}
  ],
  "tested_files": [],
  "summary": {
    "files_tested": 0,
    "anchors_seen": 0,
    "relative_cites_seen": 0,
    "directories": {"missing": 0, "found": 0, "untested": 0},
    "filenames": {"missing": 1, "found": -1, "untested": 0},
)";
  EXPECT_NE(json.find(missing_root), std::string::npos) << json;

  // A tag too wide for the buffer stops the run short: no summary, and the files tested so far.
  File("start.htm", "<a href=\"index.htm\">\n<a href=\"wide.htm\">");
  File("wide.htm", "<a href=\"" + std::string(20000, 'w'));
  EXPECT_EQ(Ci({"--classic", "--json", JsonPath(), "/V1", "start.htm"}),
            Checker({"/V1", "start.htm"}));
  EXPECT_EQ(exit_code_, 2);
  json = ReadJson();
  EXPECT_NE(json.find(R"(  "end": "stopped",
  "fault": null,
  "exit_status": 2,
  "problems": [
    {"kind": "missing-file", "selected": true, "file": "index.htm", "line": 1, "column": 10, "value": "gone.htm", "target": "gone.htm", "text": "@ index.htm    1 \"gone.htm\": file not found"}
  ],
  "tested_files": [
    "start.htm",
    "index.htm"
  ],
)"),
            std::string::npos)
      << json;

  // A report that cannot be written: the checker's line on standard error, and the fault.
  if (::access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(Ci({"--classic", "--json", JsonPath(), "--fail-on", "none", "/V1"},
                 {.output = "/dev/full"}),
              "");
    EXPECT_EQ(exit_code_, 2);
    EXPECT_EQ(stderr_, "webtrawl: cannot write the report: No space left on device\n");
    json = ReadJson();
    EXPECT_NE(json.find(R"(  "end": "fault",
  "fault": "cannot write the report: No space left on device",
  "exit_status": 2,
)"),
              std::string::npos)
        << json;
    // Every problem found up to the end is in the result.
    EXPECT_NE(json.find(R"("value": "gone.htm")"), std::string::npos) << json;
  }
  // A reader that has gone away: no line, and an empty fault.
  EXPECT_EQ(Ci({"--classic", "--json", JsonPath(), "/V1"}, {.broken_pipe = true}), "");
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(stderr_, "");
  EXPECT_NE(ReadJson().find(R"(  "end": "fault",
  "fault": "",
)"),
            std::string::npos);
}

// A root the user may not read is a fault of the run: the checker reports it and ends with its
// help screen, which in a pipeline is status 2 whether or not a selected problem came before.
TEST_F(CiRun, ARootThatMayNotBeReadExitsTwo) {
  POSIX_ONLY("permissions of another user");
  if (const std::string why = BothUnprivileged(); !why.empty()) GTEST_SKIP() << why;
  // The result goes where the user may write.
  ::mkdir((root_ + ".json").c_str(), 0755);
  ASSERT_EQ(::chmod((root_ + ".json").c_str(), 01777), 0);
  File("index.htm", "<a href=\"gone.htm\">gone</a>\n");
  File("secret.htm", "<a name=\"s\">");
  File("locked/in.htm", "");
  ASSERT_EQ(::chmod((root_ + "/secret.htm").c_str(), 0), 0);
  ASSERT_EQ(::chmod((root_ + "/locked").c_str(), 0), 0);
  const struct {
    std::vector<std::string> args;
    std::string kind;
  } cases[] = {
      {{"secret.htm"}, "unreadable-file"},
      {{"locked/in.htm"}, "unreadable-file"},
      {{"index.htm", "secret.htm"}, "unreadable-file"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args.back());
    std::vector<std::string> args = {"--classic", "--json", JsonPath()};
    args.insert(args.end(), c.args.begin(), c.args.end());
    const std::string expected = Checker(c.args, {.unprivileged = true});
    EXPECT_NE(expected.find("** "), std::string::npos) << expected;
    EXPECT_EQ(Ci(args, {.unprivileged = true}), expected);
    EXPECT_EQ(exit_code_, 2);
    EXPECT_EQ(stderr_, HelpAfter("** Some error \"" + c.args.back() + "\". (file access denied)"));
    const std::string json = ReadJson();
    EXPECT_NE(json.find("\"end\": \"help\",\n"), std::string::npos) << json;
    EXPECT_NE(json.find("{\"kind\": \"" + c.kind + "\", \"selected\": true, \"file\": \"\""),
              std::string::npos)
        << json;
  }
}

// Memory that runs out is a fault of the run: the checker's line, status 2, and a result that
// says so and holds the problems found before.
TEST_F(CiRun, MemoryThatRunsOutExitsTwo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves terabytes of address space, so no limit of it "
                  "(RLIMIT_AS) lets the program start";
#endif
  if (Wrapped()) GTEST_SKIP() << "a memory checker needs more address space than the limit leaves";
  File("index.htm", "<a href=\"gone.htm\"></a><a href=\"b.htm\"></a>");
  std::string anchors;
  for (int n = 0; n < 400000; ++n) anchors += "<a name=\"a" + std::to_string(1000000 + n) + "\">";
  File("b.htm", anchors);
  // The report as far as it went: the start of the whole one, past the problem before.
  const std::string whole = Checker({"/V1"});
  const std::string report =
      Ci({"--classic", "--json", JsonPath(), "/V1"}, {.address_space = 24u << 20});
  EXPECT_TRUE(whole.starts_with(report)) << report;
  EXPECT_GT(report.size(), whole.find("file not found")) << report;
  EXPECT_LT(report.size(), whole.size()) << report;
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(stderr_, "webtrawl: out of memory\n");
  const std::string json = ReadJson();
  EXPECT_NE(json.find(R"(  "end": "fault",
  "fault": "out of memory",
  "exit_status": 2,
  "problems": [
    {"kind": "missing-file", "selected": true, "file": "index.htm", "line": 1, "column": 10, "value": "gone.htm", "target": "gone.htm", "text": "@ index.htm    1 \"gone.htm\": file not found"}
  ],
)"),
            std::string::npos)
      << json;
  EXPECT_TRUE(json.ends_with("\n  }\n}\n")) << json;
}

// The python3 that can validate a JSON document against a schema, or empty.
std::string SchemaPython() {
  for (const char* python : {"python3", "/usr/bin/python3"}) {
    const std::string probe = std::string(python) + " -c 'import jsonschema' >/dev/null 2>&1";
    if (std::system(probe.c_str()) == 0) return python;
  }
  return "";
}

TEST_F(CiRun, EveryResultValidatesAgainstTheSchema) {
  const std::string python = SchemaPython();
  if (python.empty()) {
    GTEST_SKIP() << "skipped: python3 has no jsonschema module (Debian package "
                    "python3-jsonschema; tests/ci/setup.sh installs it)";
  }
  File("index.htm",
       "<a href=\"gone.htm\">1</a><a href=\"b.htm#nope\">2</a><a href=\"nodir/\">3</a>\n"
       "<a href=\"caf\xe9.htm\">4</a><a name=x>5</a><a name=\"x\"><a name=\"y\">\n"
       "<a href=\"b.htm/\"><a href=\"sub\"><a href=\"B.htm\"><a href=\"a\\b.htm\">\n"
       "<a href=\"\"><a href=\"c:/x.htm\"><a href=\"toolongname.htm\"><a href=\".../x.htm\">\n"
       "<a hreff=\"x\"><base href=\"http://example.org/\">\n");
  File("b.htm", "<a name=\"top\">");
  File("B.htm", "");
  File("sub/index.htm", "");
  File("wide.htm", "<a href=\"gone.htm\">\n<a href=\"" + std::string(20000, 'w'));
  const std::vector<std::vector<std::string>> runs = {
      {"/V1"},
      {"--fail-on", "all", "/U1", "/V1", "index.htm", "b.htm"},
      {"--fail-on", "none", "/L0", "/C0", "/Q0", "/V0"},
      {"/V1", "//", "index.htm"},
      {"/V1", "nothere.htm"},
      {"/?"},
      {"/V1", "wide.htm"},
  };
  std::string files;
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const std::string name = "run" + std::to_string(i) + ".json";
    std::vector<std::string> args = {"--classic", "--json", JsonPath(name)};
    args.insert(args.end(), runs[i].begin(), runs[i].end());
    Ci(args);
    ASSERT_NE(ReadJson(name), "(none)") << i;
    files += " '" + JsonPath(name) + "'";
  }
  const std::string command = python +
                              " '" WEBTRAWL_SOURCE_DIR
                              "/tests/ci/validate.py' '" WEBTRAWL_SOURCE_DIR
                              "/docs/webtrawl-ci.schema.json'" +
                              files + " 2>&1";
  std::FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[4096];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
    output.append(buffer, n);
  const int status = ::pclose(pipe);
  EXPECT_EQ(status, 0) << output;
  EXPECT_EQ(output, "");
}

}  // namespace
}  // namespace webtrawl::e2e
