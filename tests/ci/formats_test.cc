// webtrawl-ci's formats, output files, ignore rules and baseline, run as a pipeline runs them on
// small sites: each format on standard output is what --output writes to its file, the formats
// that other programs read are read back by such a program (python3's XML parser, a JSON Schema
// validator), and every run ends with its summary line on standard error.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "tests/ci/ci_program.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

const std::string kUsage = "Usage: webtrawl-ci [OPTIONS] [ROOT...] [-- CHECKER-OPTIONS...]\n";

const std::regex kSummary(
    "([0-9]+ broken links \\([0-9]+ targets\\) in [0-9]+ files; [0-9]+ files checked) in "
    "[0-9]+\\.[0-9][0-9] s\n");

class CiFormats : public Site {
 protected:
  // Runs webtrawl-ci --classic (the checker's reading and defaults, which show every kind the
  // formats tell apart) with `args` on one thread and again reading ahead on eight; the two must
  // agree but for the time in the summary. Returns standard output; the summary line that ends
  // standard error, less its time, goes to summary_ ("(none)" when there is none).
  std::string Ci(const std::vector<std::string>& args, Process process = {}) {
    program_ = CiProgramUnderTest();
    process.threads = "8";
    const std::string eight = CiOnce(args, process);
    const int eight_exit = exit_code_;
    const std::string eight_stderr = stderr_, eight_summary = summary_;
    process.threads = "1";
    const std::string one = CiOnce(args, process);
    EXPECT_EQ(Timeless(eight), Timeless(one))
        << "standard output read ahead on eight threads differs";
    EXPECT_EQ(eight_exit, exit_code_) << "the exit code read ahead on eight threads differs";
    EXPECT_EQ(eight_stderr, stderr_) << "standard error read ahead on eight threads differs";
    EXPECT_EQ(eight_summary, summary_) << "the summary read ahead on eight threads differs";
    return one;
  }
  // `text` with the time of a JUnit suite left out.
  static std::string Timeless(const std::string& text) {
    static const std::regex kTime("time=\"[0-9.]+\"");
    return std::regex_replace(text, kTime, "time=\"T\"");
  }
  std::string CiOnce(const std::vector<std::string>& args, const Process& process) {
    program_ = CiProgramUnderTest();
    std::vector<std::string> all = {"--classic"};
    all.insert(all.end(), args.begin(), args.end());
    std::string out = Run(all, "", process);
    const std::size_t last = stderr_.rfind('\n', stderr_.size() >= 2 ? stderr_.size() - 2 : 0);
    const std::size_t begin = last == std::string::npos ? 0 : last + 1;
    std::smatch match;
    const std::string tail = stderr_.substr(begin);
    summary_ = "(none)";
    if (std::regex_match(tail, match, kSummary)) {
      summary_ = match[1];
      stderr_.erase(begin);
    }
    return out;
  }
  std::string Checker(const std::vector<std::string>& args) {
    program_ = ProgramUnderTest();
    return Run(args, "", {.threads = "1"});
  }
  // A file of the site, or "(none)".
  std::string Output(const std::string& name) {
    if (!std::filesystem::exists(root_ + "/" + name)) return "(none)";
    return Read(name);
  }
  // Runs python3 with `script` and `args`; returns its standard output and error, exit in
  // python_status_.
  std::string Python(const std::string& script, const std::vector<std::string>& args) {
    std::string command = "cd '" + root_ + "' && python3 -c '" + script + "'";
    for (const std::string& arg : args) command += " '" + arg + "'";
    command += " 2>&1";
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return "(no python3)";
    std::string output;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) {
      output.append(buffer, n);
    }
    python_status_ = ::pclose(pipe);
    return output;
  }
  // The temporary files of outputs (".NAME.webtrawl-PID-N") in the site, what an output left
  // behind.
  std::vector<std::string> Leftovers() {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      const std::string name = entry.path().filename().string();
      if (name.find(".webtrawl-") != std::string::npos) names.push_back(name);
    }
    return names;
  }

  // Two missing files (one linked from six places), a missing fragment, a missing directory,
  // and a name in upper case, which the classic reading reports without failing the run.
  void BrokenSite() {
    File("index.htm",
         "<a href=\"gone.htm\">1</a>\n"
         "<p>b.htm#nope <a href=\"b.htm#nope\">2</a> <a href=\"nodir/\">3</a>\n"
         "<a href=\"gone.htm\">4</a> <a href=\"B.htm\">5</a> <a href=\"sub/index.htm\">\n"
         "<a href=\"b.htm\">\n");
    File("b.htm", "<a name=\"top\">\n<a href=\"gone.htm\"><a href=\"also.htm\">\n");
    File("B.htm", "");
    File("sub/index.htm",
         "<a href=\"../gone.htm\">\n  <a href=\"../gone.htm\">\n<a href=\"./../gone.htm\">");
  }

  std::string summary_;
  int python_status_ = -1;
};

class Formats : public CiFormats {
 protected:
  void SetUp() override {
    CiFormats::SetUp();
    BrokenSite();
  }
};

TEST_F(Formats, TextGivesOneLinePerBrokenTargetWithItsPlaces) {
  EXPECT_EQ(Ci({"--format", "text"}),
            "b.htm:2:10: missing-file: gone.htm; also index.htm:1:10, index.htm:3:10, "
            "sub/index.htm:1:10 and 2 more\n"
            "b.htm:2:29: missing-file: also.htm\n"
            "index.htm:2:24: missing-fragment: b.htm#nope\n"
            "index.htm:2:51: missing-directory: nodir/\n"
            "index.htm:3:35: not-lower-case: B.htm\n");
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(summary_, "9 broken links (4 targets) in 3 files; 4 files checked");
}

TEST_F(Formats, GithubAnnotatesEachPlace) {
  // In the order of the report.
  EXPECT_EQ(Ci({"--format=github", "--fail-on", "missing-file"}),
            "::warning file=index.htm,line=3,col=35,title=not-lower-case::\"B.htm\" not lower "
            "case\n"
            "::error file=index.htm,line=1,col=10,title=missing-file::\"gone.htm\": file not "
            "found\n"
            "::error file=b.htm,line=2,col=10,title=missing-file::\"gone.htm\": already not found\n"
            "::error file=b.htm,line=2,col=29,title=missing-file::\"also.htm\": file not found\n"
            "::warning file=index.htm,line=2,col=24,title=missing-fragment::\"b.htm#nope\": NAME "
            "not found\n"
            "::warning file=index.htm,line=2,col=51,title=missing-directory::\"nodir/\": file not "
            "found\n"
            "::error file=index.htm,line=3,col=10,title=missing-file::\"gone.htm\": already not "
            "found\n"
            "::error file=sub/index.htm,line=1,col=10,title=missing-file::\"../gone.htm\": "
            "already not found (resolves to gone.htm)\n"
            "::error file=sub/index.htm,line=2,col=12,title=missing-file::\"../gone.htm\": "
            "already not found (resolves to gone.htm)\n"
            "::error file=sub/index.htm,line=3,col=10,title=missing-file::\"./../gone.htm\": "
            "already not found (resolves to gone.htm)\n");
  EXPECT_EQ(exit_code_, 1);
}

TEST_F(CiFormats, GithubEscapesWhatAPageNameOrALinkHoldsThatTheCommandsWouldRead) {
  // The HTML5 reading decodes "%0A" and "%0D" in the second link to a line feed and a carriage
  // return: its target, which the message shows, must not carry them as they are, nor the
  // message its "%" as it is.
  File("p,1:x%.htm", "<a href=\"a%,b.htm\">\n<a href=\"x%0Ay%0D.htm\">");
  EXPECT_EQ(Ci({"--format", "github", "/M", "/L0", "/C0", "p,1:x%.htm"}),
            "::error file=p%2C1%3Ax%25.htm,line=1,col=10,title=missing-file::\"a%25,b.htm\": file "
            "not found\n"
            "::error file=p%2C1%3Ax%25.htm,line=2,col=10,title=missing-file::\"x%250Ay%250D.htm\": "
            "file not found (resolves to x%0Ay%0D.htm)\n");
  EXPECT_EQ(exit_code_, 1);
}

TEST_F(Formats, EachFormatInAFileIsWhatStandardOutputGetsAndTheReportStaysClassic) {
  const std::string classic = Checker({});
  for (const std::string format : {"text", "classic", "json", "github", "junit", "sarif"}) {
    SCOPED_TRACE(format);
    const std::string on_stdout = Ci({"--format", format});
    EXPECT_EQ(exit_code_, 1);
    if (format == "classic") {
      EXPECT_EQ(on_stdout, classic);
    }
    // Standard output is classic by default with --classic, and the file takes the format.
    EXPECT_EQ(Ci({"--output", format + "=out." + format}), classic);
    EXPECT_EQ(exit_code_, 1);
    EXPECT_EQ(stderr_, "");
    EXPECT_EQ(summary_, "9 broken links (4 targets) in 3 files; 4 files checked");
    std::string in_file = Output("out." + format);
    std::string shown = on_stdout;
    // The time of the run is the one thing that may differ.
    EXPECT_EQ(Timeless(in_file), Timeless(shown));
  }
  // Several at once, with the JSON result as ever.
  EXPECT_EQ(Ci({"--format", "github", "--output", "text=a.txt", "--output", "sarif=a.sarif",
                "--output", "classic=a.lst", "--json", "a.json"}),
            Ci({"--format", "github"}));
  EXPECT_EQ(Output("a.txt"), Ci({"--format", "text"}));
  EXPECT_EQ(Output("a.lst"), classic);
  EXPECT_EQ(Output("a.sarif"), Ci({"--format", "sarif"}));
  EXPECT_EQ(Output("a.json"), Ci({"--format", "json"}));
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(Formats, JsonHoldsTheColumnAndTheResolvedTarget) {
  const std::string json = Ci({"--format", "json"});
  EXPECT_NE(json.find(R"({"kind": "missing-file", "selected": true, "file": "sub/index.htm", )"
                      R"("line": 2, "column": 12, "value": "../gone.htm", "target": "gone.htm", )"
                      R"("text": "@ sub/index.htm    2 \"../gone.htm\": already not found"})"),
            std::string::npos)
      << json;
  EXPECT_NE(json.find(R"("line": 2, "column": 24, "value": "b.htm#nope", "target": "b.htm#nope")"),
            std::string::npos)
      << json;
}

TEST_F(CiFormats, JunitIsWellFormedXmlWhateverTheNamesHold) {
  // A page in Latin-1, a link with markup and quotes, and one with a control byte. The Latin-1
  // link is read as the browser reads it, in UTF-8, which its line does not hold as written: its
  // column is 1, as for a value the scan decoded.
  File("index.htm",
       "<a href=\"caf\xe9.htm\"></a><a href=\"&lt;x&gt;&amp;'.htm\"></a><a href=\"d\x01.htm\">"
       "<a href=\"\xef\xbf\xbe.htm\"><a href=\"ok.htm\">");
  File("ok.htm", "<a href=\"ok.htm#]]>\">");
  Ci({"--format", "junit", "--output", "junit=out.xml", "/M"});
  EXPECT_EQ(exit_code_, 1);
  const std::string listed = Python(
      "import sys, xml.etree.ElementTree as ET\n"
      "for suite in ET.parse(sys.argv[1]).getroot():\n"
      "  print(suite.get(\"tests\"), suite.get(\"failures\"))\n"
      "  for case in suite:\n"
      "    print(case.get(\"name\"), [f.get(\"type\") for f in case], [f.text for f in case])\n",
      {"out.xml"});
  EXPECT_EQ(python_status_, 0) << listed;
  // On Windows a name that holds "<" or ">" names no path.
  const std::string markup_found = WindowsProgram() ? "path not found" : "file not found";
  EXPECT_EQ(listed,
            "2 2\n"
            "index.htm ['missing-file', 'missing-file', 'missing-file', 'missing-file'] "
            "['index.htm:1:1: \"caf\xc3\xa9.htm\": file not found', 'index.htm:1:1: "
            "\"<x>&\\'.htm\": " +
                markup_found +
                "', 'index.htm:1:67: \"d\xe2\x90\x81.htm\": file not "
                "found', 'index.htm:1:84: \"\xef\xbf\xbd.htm\": file not found']\n"
                "ok.htm ['missing-fragment'] ['ok.htm:1:10: \"ok.htm#]]>\": NAME not found']\n");
}

// The python3 that can validate a JSON document against a schema, or empty.
bool HasJsonSchema() {
  return std::system("python3 -c 'import jsonschema' >/dev/null 2>&1") == 0;
}

TEST_F(CiFormats, SarifValidatesAgainstTheSchemaOfSarif) {
  if (!HasJsonSchema()) {
    GTEST_SKIP() << "skipped: python3 has no jsonschema module (Debian package "
                    "python3-jsonschema; tests/ci/setup.sh installs it)";
  }
  BrokenSite();
  File("odd dir/p%,1.htm", "<a href=\"../caf\xe9.htm\"><a href=\"x\x01.htm\">");
  File("clean.htm", "");
  const std::vector<std::vector<std::string>> runs = {
      {},
      {"--fail-on", "all", "/U1", "index.htm", "odd dir/p%,1.htm"},
      {"clean.htm"},
      {"nothere.htm"},
      {"--ignore-kind", "missing-file,missing-fragment"},
  };
  std::vector<std::string> files = {WEBTRAWL_SOURCE_DIR "/tests/ci/sarif-2.1.0.schema.json"};
  for (std::size_t i = 0; i < runs.size(); ++i) {
    std::vector<std::string> args = {"--output", "sarif=run" + std::to_string(i) + ".sarif"};
    args.insert(args.end(), runs[i].begin(), runs[i].end());
    Ci(args);
    ASSERT_NE(Output("run" + std::to_string(i) + ".sarif"), "(none)") << i;
    files.push_back(root_ + "/run" + std::to_string(i) + ".sarif");
  }
  const std::string output = Python(
      "import runpy, sys; sys.argv = sys.argv[1:]; "
      "runpy.run_path(sys.argv[0], run_name=\"__main__\")",
      [&] {
        std::vector<std::string> args = {WEBTRAWL_SOURCE_DIR "/tests/ci/validate.py"};
        args.insert(args.end(), files.begin(), files.end());
        return args;
      }());
  EXPECT_EQ(python_status_, 0) << output;
  EXPECT_EQ(output, "");
  // The place of a result, its level and its key.
  EXPECT_NE(Read("run1.sarif")
                .find(R"x({"ruleId": "missing-file", "ruleIndex": 0, "level": "error", )x"
                      R"x("message": {"text": "\"../caf\u00e9.htm\": file not found (resolves )x"
                      R"x(to caf\u00e9.htm)"}, "locations": [{"physicalLocation": )x"
                      R"x({"artifactLocation": {"uri": "odd%20dir/p%25%2C1.htm"}, "region": )x"
                      R"x({"startLine": 1, "startColumn": 10}}}], "partialFingerprints": )x"
                      R"x({"webtrawlBaselineKey/v1": )x"
                      R"x("odd dir/p%,1.htm\u0009../caf\u00e9.htm\u0009missing-file"}})x"),
            std::string::npos)
      << Read("run1.sarif");
  EXPECT_NE(Read("run2.sarif").find("\"results\": []\n"), std::string::npos);
  // Whether the run went through: a clean run, and one that ended with the help.
  EXPECT_NE(
      Read("run2.sarif").find(R"("invocations": [{"executionSuccessful": true, "exitCode": 0}])"),
      std::string::npos);
  EXPECT_NE(
      Read("run3.sarif").find(R"("invocations": [{"executionSuccessful": false, "exitCode": 2}])"),
      std::string::npos);
}

TEST_F(Formats, IgnoreRulesLeaveProblemsOutOfEveryOutputAndTheExitStatus) {
  const struct {
    std::vector<std::string> options;
    std::string text;
    int status;
  } cases[] = {
      // On the link as written ("../gone.htm", not "./../gone.htm")...
      {{"--ignore", "../*", "--ignore-kind", "missing-fragment,missing-directory"},
       "b.htm:2:10: missing-file: gone.htm; also index.htm:1:10, index.htm:3:10, "
       "sub/index.htm:3:10\n"
       "b.htm:2:29: missing-file: also.htm\n"
       "index.htm:3:35: not-lower-case: B.htm\n",
       1},
      // ... and on the target it resolves to, whatever the link says.
      {{"--ignore", "gone.htm"},
       "b.htm:2:29: missing-file: also.htm\n"
       "index.htm:2:24: missing-fragment: b.htm#nope\n"
       "index.htm:2:51: missing-directory: nodir/\n"
       "index.htm:3:35: not-lower-case: B.htm\n",
       1},
      // On the resolved target, whatever the link says.
      {{"--ignore=gone.*", "--ignore", "*#*", "--ignore", "nodir/", "--ignore", "also.htm"},
       "index.htm:3:35: not-lower-case: B.htm\n",
       0},
      {{"--ignore", "*"}, "", 0},
      {{"--ignore", "*.HTM"},
       "b.htm:2:10: missing-file: gone.htm; also index.htm:1:10, index.htm:3:10, "
       "sub/index.htm:1:10 and 2 more\n"
       "b.htm:2:29: missing-file: also.htm\n"
       "index.htm:2:24: missing-fragment: b.htm#nope\n"
       "index.htm:2:51: missing-directory: nodir/\n"
       "index.htm:3:35: not-lower-case: B.htm\n",
       1},
      // Pages.
      {{"--ignore-file", "*index.htm"},
       "b.htm:2:10: missing-file: gone.htm\n"
       "b.htm:2:29: missing-file: also.htm\n",
       1},
      {{"--ignore-file", "index.htm", "--ignore-file", "b.*"},
       "sub/index.htm:1:10: missing-file: ../gone.htm (gone.htm); also sub/index.htm:2:12, "
       "sub/index.htm:3:10\n",
       1},
      // Kinds.
      {{"--ignore-kind", "missing-file,missing-directory", "--ignore-kind=not-lower-case"},
       "index.htm:2:24: missing-fragment: b.htm#nope\n",
       1},
      {{"--ignore-kind", "missing-file,missing-directory", "--ignore-kind", "missing-fragment"},
       "index.htm:3:35: not-lower-case: B.htm\n",
       0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.options));
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {"--format", "text", "--output", "json=r.json"});
    EXPECT_EQ(Ci(args), c.text);
    EXPECT_EQ(exit_code_, c.status);
    EXPECT_EQ(stderr_, "");
    // The JSON result and the annotations leave out what the text does.
    const std::string json = Read("r.json");
    std::vector<std::string> github_args = c.options;
    github_args.insert(github_args.end(), {"--format", "github"});
    const std::string github = Ci(github_args);
    const auto count = [](const std::string& text, const std::string& item) {
      std::size_t n = 0;
      for (std::size_t at = text.find(item); at != std::string::npos;
           at = text.find(item, at + 1)) {
        ++n;
      }
      return n;
    };
    EXPECT_EQ(count(json, "{\"kind\""), count(github, "::error ") + count(github, "::warning "))
        << json << github;
    EXPECT_NE(json.find("\"exit_status\": " + std::to_string(c.status)), std::string::npos) << json;
  }
  // The checker's own report is the checker's whatever is ignored.
  EXPECT_EQ(Ci({"--ignore", "*"}), Checker({}));
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(summary_, "0 broken links (0 targets) in 0 files; 4 files checked");
}

TEST_F(Formats, ABaselineFailsOnlyOnProblemsNotInIt) {
  // Written: the problems that fail the run, by page, link and kind, sorted, each once.
  EXPECT_EQ(Ci({"--write-baseline", "known.txt"}), Checker({}));
  EXPECT_EQ(exit_code_, 1);
  const std::string baseline = Read("known.txt");
  EXPECT_EQ(baseline,
            "# webtrawl-ci baseline: the known problems, one a line as PAGE<tab>LINK<tab>KIND, "
            "sorted (\\\\ \\t \\n \\r \\xNN stand for bytes of the names)\n"
            "b.htm\talso.htm\tmissing-file\n"
            "b.htm\tgone.htm\tmissing-file\n"
            "index.htm\tb.htm#nope\tmissing-fragment\n"
            "index.htm\tgone.htm\tmissing-file\n"
            "index.htm\tnodir/\tmissing-directory\n"
            "sub/index.htm\t../gone.htm\tmissing-file\n"
            "sub/index.htm\t./../gone.htm\tmissing-file\n");
  // Read back: nothing new, so nothing fails; the rest is still reported.
  EXPECT_EQ(Ci({"--baseline", "known.txt", "--format", "text"}),
            "index.htm:3:35: not-lower-case: B.htm\n");
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(summary_, "0 broken links (0 targets) in 0 files; 4 files checked");
  // Lines moved and the same links added elsewhere on the same pages change nothing.
  File("index.htm", "\n\n" + Read("index.htm") + "<a href=\"gone.htm\">\n");
  EXPECT_EQ(Ci({"--baseline", "known.txt", "--format", "github"}),
            "::warning file=index.htm,line=5,col=35,title=not-lower-case::\"B.htm\" not lower "
            "case\n");
  EXPECT_EQ(exit_code_, 0);
  // A new problem fails the run, and only it is reported.
  File("b.htm", Read("b.htm") + "<a href=\"new.htm\"><a href=\"#gone\">\n");
  EXPECT_EQ(Ci({"--baseline", "known.txt", "--format", "text", "--ignore-kind", "not-lower-case"}),
            "b.htm:3:10: missing-file: new.htm\n"
            "b.htm:3:28: missing-fragment: #gone (b.htm#gone)\n");
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(summary_, "2 broken links (2 targets) in 1 files; 4 files checked");
  // A fixed problem leaves the baseline when it is written again, in the same file it was read
  // from.
  File("sub/index.htm", "");
  // Once: a second run would read what the first wrote.
  CiOnce({"--baseline", "known.txt", "--write-baseline", "known.txt"}, {.threads = "1"});
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(Read("known.txt"),
            "# webtrawl-ci baseline: the known problems, one a line as PAGE<tab>LINK<tab>KIND, "
            "sorted (\\\\ \\t \\n \\r \\xNN stand for bytes of the names)\n"
            "b.htm\t#gone\tmissing-fragment\n"
            "b.htm\talso.htm\tmissing-file\n"
            "b.htm\tgone.htm\tmissing-file\n"
            "b.htm\tnew.htm\tmissing-file\n"
            "index.htm\tb.htm#nope\tmissing-fragment\n"
            "index.htm\tgone.htm\tmissing-file\n"
            "index.htm\tnodir/\tmissing-directory\n");
  Ci({"--baseline", "known.txt"});
  EXPECT_EQ(exit_code_, 0);
}

TEST_F(Formats, ABaselineThatCannotBeReadIsAUsageError) {
  File("bad.txt", "# mine\nindex.htm gone.htm missing-file\n");
  File("kind.txt", "index.htm\tgone.htm\tgone\n");
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--baseline", "none.txt"},
       "webtrawl-ci: cannot read the baseline \"none.txt\": No such file or directory\n"},
      {{"--baseline", "sub"}, "webtrawl-ci: cannot read the baseline \"sub\": Is a directory\n"},
      {{"--baseline", "bad.txt"},
       "webtrawl-ci: the baseline \"bad.txt\", line 2: not PAGE<tab>LINK<tab>KIND\n"},
      {{"--baseline", "kind.txt"},
       "webtrawl-ci: the baseline \"kind.txt\", line 1: unknown kind \"gone\"\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ci(c.args), "") << c.error;
    EXPECT_EQ(exit_code_, 2) << c.error;
    EXPECT_EQ(stderr_, c.error);
    EXPECT_EQ(summary_, "(none)");
  }
}

TEST_F(Formats, OutputFilesAreReplacedWholeAndNeverWrittenThroughToAPage) {
  POSIX_ONLY("the links are made with the POSIX calls");
  // A symbolic link to a page, and a file with another name that may be a page: refused, and
  // both left as they were.
  ASSERT_EQ(::symlink("B.htm", (root_ + "/links.xml").c_str()), 0);
  File("old.txt", "old");
  ASSERT_EQ(::link((root_ + "/old.txt").c_str(), (root_ + "/hard.txt").c_str()), 0);
  for (const std::string output : {"junit=links.xml", "text=hard.txt"}) {
    EXPECT_EQ(Ci({"--output", output}), "") << output;
    EXPECT_EQ(exit_code_, 2) << output;
    EXPECT_TRUE(stderr_.starts_with("webtrawl-ci: refusing to write the ")) << stderr_;
  }
  EXPECT_EQ(Read("B.htm"), "");
  EXPECT_EQ(Read("old.txt"), "old");
  EXPECT_EQ(Read("hard.txt"), "old");
  // A symbolic link to a file that is no page: the file it leads to is replaced whole, with its
  // mode, and the link stays.
  File("data/report.xml", "old report");
  ASSERT_EQ(::chmod((root_ + "/data/report.xml").c_str(), 0640), 0);
  ASSERT_EQ(::symlink("data/report.xml", (root_ + "/report.xml").c_str()), 0);
  Ci({"--output", "junit=report.xml"});
  EXPECT_EQ(exit_code_, 1);
  struct stat st;
  ASSERT_EQ(::lstat((root_ + "/report.xml").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_TRUE(Read("data/report.xml").starts_with("<?xml"));
  ASSERT_EQ(::stat((root_ + "/data/report.xml").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
}

TEST_F(Formats, AnOutputThatCannotBeMadeFailsBeforeTheRunAndOneThatCannotBeWrittenAfterIt) {
  File("keep.txt", "kept");
  const std::string no_folder = root_ + "/nodir/out.xml";
  EXPECT_EQ(Ci({"--output", "junit=" + no_folder, "--output", "text=keep.txt"}), "");
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(stderr_, "webtrawl-ci: cannot write the junit output to \"" + no_folder +
                         "\": No such file or directory\n");
  EXPECT_EQ(summary_, "(none)");
  EXPECT_EQ(Ci({"--write-baseline", no_folder}), "");
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(stderr_, "webtrawl-ci: cannot write the baseline to \"" + no_folder +
                         "\": No such file or directory\n");
  // No output replaces a page.
  File("report.html", "<p>page");
  const struct {
    std::vector<std::string> args;
    std::string error;
  } pages[] = {
      {{"--output", "junit=report.html"}, "refusing to write the junit output to \"report.html\""},
      {{"--output", "text=sub/INDEX.HTM"},
       "refusing to write the text output to \"sub/INDEX.HTM\""},
      {{"--write-baseline", "./report.html"},
       "refusing to write the baseline to \"./report.html\""},
  };
  for (const auto& c : pages) {
    EXPECT_EQ(Ci(c.args), "");
    EXPECT_EQ(exit_code_, 2);
    EXPECT_EQ(stderr_, "webtrawl-ci: " + c.error +
                           ": the name is a page's (it ends in .htm or html)\n" + kUsage);
  }
  EXPECT_EQ(Read("report.html"), "<p>page");
  EXPECT_EQ(Read("sub/index.htm"),
            "<a href=\"../gone.htm\">\n  <a href=\"../gone.htm\">\n<a href=\"./../gone.htm\">");
  // Nor is the JSON result emptied, and what the run made before it stopped is gone.
  File("r.json", "{}");
  EXPECT_EQ(Ci({"--output", "text=made.txt", "--json", "r.json", "--output", "junit=" + no_folder}),
            "");
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(Read("r.json"), "{}");
  EXPECT_EQ(Output("made.txt"), "(none)");
  EXPECT_EQ(Read("keep.txt"), "kept");
  EXPECT_EQ(Leftovers(), std::vector<std::string>{});
  // Standard output that takes nothing: the run went through, its output did not.
  if (::access("/dev/full", W_OK) == 0) {
    EXPECT_EQ(Ci({"--format", "sarif", "--fail-on", "none"}, {.output = "/dev/full"}), "");
    EXPECT_EQ(exit_code_, 2);
    EXPECT_EQ(stderr_,
              "webtrawl-ci: cannot write the sarif output to standard output: No space left on "
              "device\n");
    EXPECT_EQ(summary_, "9 broken links (4 targets) in 3 files; 4 files checked");
  }
}

TEST_F(Formats, AReaderOfStandardOutputThatHasGoneNeedsNoLine) {
  POSIX_ONLY("a pipe whose reader is closed before the run");
  // The pipe's reader is gone before the program starts: every format it writes at the end meets
  // EPIPE, which ends the run with 2 and says nothing but the summary.
  const std::string script =
      "import os, subprocess, sys\n"
      "r, w = os.pipe()\n"
      "os.close(r)\n"
      "p = subprocess.run(sys.argv[1:], stdout=w, stderr=subprocess.PIPE)\n"
      "sys.stdout.write(str(p.returncode) + \"\\n\" + p.stderr.decode(\"latin-1\"))\n";
  for (const std::string format : {"text", "json", "sarif"}) {
    const std::string shown = Python(script, {WEBTRAWL_CI_BINARY, "--format", format});
    EXPECT_TRUE(std::regex_match(shown, std::regex("2\n[0-9]+ broken links [^\n]*\n"))) << shown;
  }
}

TEST_F(Formats, TheOptionsOfTheFormatsAreUsageErrors) {
  const std::string usage = kUsage;
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--format", "html"},
       "webtrawl-ci: unknown format \"html\" in --format (formats: text, classic, json, github, "
       "junit, sarif)\n"},
      {{"--output", "links.xml"},
       "webtrawl-ci: option \"--output\" needs FORMAT=FILE, not \"links.xml\"\n"},
      {{"--ignore-kind", "broken"},
       "webtrawl-ci: unknown kind \"broken\" in --ignore-kind (kinds: missing-file, "
       "missing-directory, missing-fragment, directory-found, non-directory-found, "
       "unreadable-file, not-8.3, not-lower-case, value-empty, backslash, make-relative, local, "
       "not-in-quotes, odd-a-ref, base-not-handled, treble-dot, repeated-name, unused-name, "
       "orphan-page, far-status, far-unreachable, far-redirected, far-missing-fragment)\n"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ci(c.args), "") << c.message;
    EXPECT_EQ(exit_code_, 2) << c.message;
    EXPECT_EQ(stderr_, c.message + usage);
  }
}

TEST_F(CiFormats, EveryRunEndsWithItsSummaryLine) {
  File("index.htm", "<a href=\"gone.htm\"><a href=\"b.htm\">");
  File("b.htm", "<a href=\"gone.htm\"><a href=\"index.htm#x\"><a href=\"B.htm\">");
  File("B.htm", "");
  File("wide.htm", "<a href=\"gone.htm\">\n<a href=\"" + std::string(20000, 'w'));
  const struct {
    std::vector<std::string> args;
    std::string summary;
  } cases[] = {
      {{}, "3 broken links (2 targets) in 2 files; 3 files checked"},
      {{"/V0", "B.htm"}, "0 broken links (0 targets) in 0 files; 1 files checked"},
      {{"--fail-on", "none", "--format", "json"},
       "3 broken links (2 targets) in 2 files; 3 files checked"},
      // Runs that did not go through.
      {{"nothere.htm"}, "1 broken links (1 targets) in 1 files; 0 files checked"},
      {{"/?"}, "0 broken links (0 targets) in 0 files; 0 files checked"},
      // Stopped short while the root is read: nothing of it was checked.
      {{"wide.htm"}, "0 broken links (0 targets) in 0 files; 0 files checked"},
  };
  for (const auto& c : cases) {
    Ci(c.args);
    EXPECT_EQ(summary_, c.summary) << ::testing::PrintToString(c.args) << " " << stderr_;
  }
  // After a fault of the run, too.
  if (::access("/dev/full", W_OK) == 0) {
    Ci({}, {.output = "/dev/full"});
    EXPECT_EQ(exit_code_, 2);
    EXPECT_EQ(stderr_, "webtrawl: cannot write the report: No space left on device\n");
    EXPECT_NE(summary_, "(none)");
  }
}

// Runs the program named by its arguments on a new terminal (standard input, output and error);
// writes what the terminal showed, its line ends as "\n", and exits with the program's status.
const char kOnATerminal[] =
    "import os, pty, sys\n"
    "pid, fd = pty.fork()\n"
    "if pid == 0:\n"
    "  os.execv(sys.argv[1], sys.argv[1:])\n"
    "out = b\"\"\n"
    "while True:\n"
    "  try:\n"
    "    data = os.read(fd, 4096)\n"
    "  except OSError:\n"
    "    break\n"
    "  if not data:\n"
    "    break\n"
    "  out += data\n"
    "status = os.waitpid(pid, 0)[1]\n"
    "sys.stdout.write(out.decode(\"latin-1\").replace(\"\\r\\n\", \"\\n\"))\n"
    "sys.exit(os.waitstatus_to_exitcode(status))\n";

TEST_F(CiFormats, OnATerminalTheDefaultIsTextInColourUnlessNoColorIsSet) {
  File("index.htm", "<a href=\"gone.htm\"><a href=\"B.htm\">");
  File("B.htm", "");
  // Today's reading, with the check of letter case on, which does not fail the run.
  const std::string summary = "1 broken links (1 targets) in 1 files; 2 files checked in ";
  std::string shown =
      Python(kOnATerminal, {"/usr/bin/env", "-u", "NO_COLOR", WEBTRAWL_CI_BINARY, "--", "/C1"});
  EXPECT_EQ(WEXITSTATUS(python_status_), 1) << shown;
  EXPECT_TRUE(
      shown.starts_with("\x1b[1mindex.htm:1:10\x1b[0m: \x1b[31mmissing-file\x1b[0m: gone.htm\n"
                        "\x1b[1mindex.htm:1:29\x1b[0m: \x1b[33mnot-lower-case\x1b[0m: B.htm\n" +
                        summary))
      << shown;
  for (const std::string no_color : {"NO_COLOR=1", "NO_COLOR=0"}) {
    shown = Python(kOnATerminal, {"/usr/bin/env", no_color, WEBTRAWL_CI_BINARY, "--", "/C1"});
    EXPECT_EQ(WEXITSTATUS(python_status_), 1) << shown;
    EXPECT_TRUE(
        shown.starts_with("index.htm:1:10: missing-file: gone.htm\n"
                          "index.htm:1:29: not-lower-case: B.htm\n" +
                          summary))
        << shown;
  }
  // An empty NO_COLOR asks for nothing; a format asked for is that format.
  shown = Python(kOnATerminal, {"/usr/bin/env", "NO_COLOR=", WEBTRAWL_CI_BINARY});
  EXPECT_NE(shown.find("\x1b[31m"), std::string::npos) << shown;
  shown = Python(kOnATerminal, {WEBTRAWL_CI_BINARY, "--format", "classic"});
  EXPECT_EQ(shown.find("\x1b["), std::string::npos) << shown;
  EXPECT_NE(shown.find("\"gone.htm\": file not found"), std::string::npos) << shown;
}

TEST_F(CiFormats, ARunThatEndsWithTheHelpSaysWhyWhenTheReportIsNotShown) {
  File("index.htm", "<a href=\"gone.htm\">");
  const std::string help_end =
      "webtrawl-ci: webtrawl ended with its help screen (a help argument, a parameter error, a "
      "root file that is missing or cannot be read, or a list file that cannot be made)\n";
  const std::string after = "webtrawl-ci: webtrawl ended with its help screen after: ";
  const struct {
    std::vector<std::string> args;
    std::string out;
    std::string error;
  } cases[] = {
      {{"--format", "text", "/9"}, "", after + "** Parameter error \"/9\".\n"},
      {{"--format", "github", "index.htm", "nothere.htm"},
       "::error file=index.htm,line=1,col=10,title=missing-file::\"gone.htm\": file not found\n"
       "::error title=missing-file::nothere.htm: file not found\n",
       after + "** Some error \"nothere.htm\". (file not found)\n"},
      {{"--format", "text", "/Jnodir/list.txt"},
       "",
       after + "** List file \"nodir/list.txt\": path not found\n"},
      // A help argument is no error.
      {{"--format", "text", "/H"}, "", help_end},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ci(c.args), c.out) << c.error;
    EXPECT_EQ(exit_code_, 2) << c.error;
    EXPECT_EQ(stderr_, c.error);
  }
  // With the report on standard output the line is there too.
  EXPECT_EQ(Ci({"/9"}), Checker({"/9"}));
  EXPECT_EQ(stderr_, after + "** Parameter error \"/9\".\n");
}

}  // namespace
}  // namespace webtrawl::e2e
