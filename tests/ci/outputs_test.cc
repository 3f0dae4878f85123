// The outputs of webtrawl-ci and the project file: files that may be pages are never touched, a
// result takes the place of its file only when whole, names keep their bytes, a standard output
// that would block is waited on, and the project file's options and its errors.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/ci/ci_program.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

const std::string kUsage = "Usage: webtrawl-ci [OPTIONS] [ROOT...] [-- CHECKER-OPTIONS...]\n";

class CiOutputs : public CiSite {
 protected:
  // Runs webtrawl-ci with the classic report on standard output, then `args`; the summary line
  // that ends standard error goes to summary_.
  std::string Ci(const std::vector<std::string>& args, const Process& process = {}) {
    std::vector<std::string> all = {"--format", "classic"};
    all.insert(all.end(), args.begin(), args.end());
    return CiAsGiven(all, process);
  }
  std::string Modern(const std::vector<std::string>& args) {
    program_ = ProgramUnderTest();
    std::vector<std::string> all = {"/M", "/V1", "/L0", "/C0", "/Q0"};
    all.insert(all.end(), args.begin(), args.end());
    return Run(all, "");
  }
};

TEST_F(CiOutputs, AnOutputThatCouldBeAPageIsRefusedAndNothingIsTouched) {
  const std::string page = "<a href=\"gone.html\">\n";
  File("index.htm", page);
  File("index.html", page);
  File("target.HTML", page);
  File("doc.html", page);
  // Links made on the host are no links to a Windows program under wine.
  const bool links = !WindowsProgram();
  if (links) {
    ASSERT_EQ(::symlink("target.HTML", (root_ + "/result.json").c_str()), 0);
    ASSERT_EQ(::symlink("result.json", (root_ + "/chain.json").c_str()), 0);
    ASSERT_EQ(::link((root_ + "/doc.html").c_str(), (root_ + "/hard.json").c_str()), 0);
  }
  const struct {
    bool needs_links;
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {false,
       {"--json", "index.htm", "--classic", "/V1", "index.htm"},
       "refusing to write the JSON result to \"index.htm\": the name is a page's (it ends in "
       ".htm or html)"},
      {false,
       {"--output", "classic=sub/Page.HTM"},
       "refusing to write the report to \"sub/Page.HTM\": the name is a page's (it ends in .htm "
       "or html)"},
      {true,
       {"--json=result.json"},
       "refusing to write the JSON result to \"result.json\": it is a symbolic link to a page "
       "(\"target.HTML\")"},
      {true,
       {"--json=chain.json"},
       "refusing to write the JSON result to \"chain.json\": it is a symbolic link to a page "
       "(\"target.HTML\")"},
      {true,
       {"--json", "hard.json"},
       "refusing to write the JSON result to \"hard.json\": it has more than one hard link, and "
       "another name of it may be a page"},
  };
  for (const auto& c : cases) {
    if (c.needs_links && !links) continue;
    EXPECT_EQ(Ci(c.args), "") << c.message;
    EXPECT_EQ(exit_code_, 2) << c.message;
    EXPECT_EQ(stderr_, "webtrawl-ci: " + c.message + "\n" + kUsage);
    for (const char* name : {"index.htm", "index.html", "target.HTML", "doc.html"}) {
      EXPECT_EQ(Read(name), page) << name;
    }
  }
  // hard.json alone: no file was made beside the names.
  EXPECT_EQ(NonPages().size(), links ? 1u : 0u);
}

TEST_F(CiOutputs, AResultTakesThePlaceOfItsFileWhole) {
  File("index.html", "<a href=\"gone.html\">\n");
  File("out/result.json", "old");
  // Modes and links of the host are not a Windows program's.
  const bool posix = !WindowsProgram();
  std::string json_name = "out/result.json";
  if (posix) {
    ASSERT_EQ(::chmod((root_ + "/out/result.json").c_str(), 0640), 0);
    ASSERT_EQ(::symlink("out/result.json", (root_ + "/link.json").c_str()), 0);
    json_name = "link.json";
  }
  const std::string report = Modern({"index.html"});
  EXPECT_EQ(Ci({"--json", json_name, "--output", "classic=out/report.txt"}), report);
  EXPECT_EQ(exit_code_, 1);
  // The link stays a link, its file holds the result with the mode it had, nothing else is left.
  if (posix) {
    struct stat st {};
    ASSERT_EQ(::lstat((root_ + "/link.json").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::stat((root_ + "/out/result.json").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
  }
  EXPECT_TRUE(Read("out/result.json").starts_with("{\n  \"program\": \"webtrawl-ci\",\n"));
  EXPECT_EQ(Read("out/report.txt"), report);
  EXPECT_EQ(NonPages().size(), 2u);
  // JSON on standard output in place of the report.
  const std::string json = Ci({"--format", "json"});
  EXPECT_EQ(exit_code_, 1);
  EXPECT_TRUE(json.starts_with("{\n  \"program\": \"webtrawl-ci\",\n")) << json;
  EXPECT_TRUE(json.ends_with("\n}\n")) << json;
}

TEST_F(CiOutputs, NamesThatReadAlikeKeepTheirBytes) {
  // A page that says it is UTF-8 keeps its bytes as they are, those that are not UTF-8 too.
  File("index.html",
       "<meta charset=utf-8><a href=\"y\xE9.htm\">1</a>\n<a href=\"y\xC3\xA9.htm\">2</a>\n");
  File("x\xE9.htm", "");
  const std::string json = Ci({"--format=json", "--fail-on=none", "index.html", "x\xE9.htm"});
  EXPECT_EQ(exit_code_, 0);
  // The Latin-1 name reads as "xé.htm", as the UTF-8 one does; its bytes stand beside it.
  EXPECT_NE(json.find(R"("value": "y\u00e9.htm", "value_bytes": "y%E9.htm", )"), std::string::npos)
      << json;
  EXPECT_NE(json.find("\"value\": \"y\xC3\xA9.htm\", \"target\": \"y\xC3\xA9.htm\", \"text\": "),
            std::string::npos)
      << json;
  // Names on Windows come as UTF-16, and so are always UTF-8 to the program.
  if (WindowsProgram()) return;
  EXPECT_NE(json.find(R"(  "arguments_bytes": {"6": "x%E9.htm"},)"), std::string::npos) << json;
  EXPECT_NE(json.find(R"(  "tested_files_bytes": {"1": "x%E9.htm"},)"), std::string::npos) << json;
}

// Standard output a non-blocking pipe, read only after a while: the writes that would block
// wait, and the whole report arrives.
TEST_F(CiOutputs, AStandardOutputThatWouldBlockIsWaitedOn) {
  POSIX_ONLY("a non-blocking pipe is a POSIX thing");
  std::string links;
  for (int i = 0; i < 3000; ++i) links += "<a href=\"gone" + std::to_string(i) + ".html\">\n";
  File("index.html", links);
  const std::string expected = Modern({"index.html"});
  ASSERT_GT(expected.size(), 100000u);
  // Each format that standard output can take: the classic report as the run goes on, the others
  // at its end.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--format", "classic"}, std::vector<std::string>{},
        std::vector<std::string>{"--format", "json"}}) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    ASSERT_EQ(::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      ::dup2(ends[1], 1);
      const int null = ::open("/dev/null", O_WRONLY);
      if (null >= 0) ::dup2(null, 2);
      ::close(ends[0]);
      ::close(ends[1]);
      if (::chdir(root_.c_str()) != 0) ::_exit(127);
      std::vector<char*> argv = {const_cast<char*>(WEBTRAWL_CI_BINARY)};
      for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
      argv.push_back(nullptr);
      ::execv(argv[0], argv.data());
      ::_exit(127);
    }
    ::close(ends[1]);
    ::usleep(300000);
    std::string out;
    char buffer[4096];
    for (ssize_t n; (n = ::read(ends[0], buffer, sizeof buffer)) > 0;) {
      out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(ends[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1) << ::testing::PrintToString(args);
    if (args.empty()) {
      EXPECT_TRUE(out.starts_with("index.html:1:10: missing-file: gone0.html\n")) << out.size();
      EXPECT_TRUE(out.ends_with("index.html:3000:10: missing-file: gone2999.html\n")) << out.size();
      EXPECT_GT(out.size(), 100000u);
    } else if (args[1] == "classic") {
      EXPECT_EQ(out, expected);
    } else {
      EXPECT_TRUE(out.ends_with("\n  }\n}\n")) << out.size();
    }
  }
}

TEST_F(CiOutputs, TheProjectFileHoldsOptionsAndTheCommandLineWins) {
  File("site/index.html", "<a href=\"gone.html\">\n<a href=\"B.html\">\n");
  File("site/B.html", "");
  File("site/lost.html", "");
  File("site/webtrawl.toml",
       "# the project's options\n"
       "fail-on = [\"none\"]\n"
       "orphans = true\n"
       "checker-options = [\"/C1\"]\n");
  File("other.toml", "root = \"site\"\nroots = [\"B.html\"]\nformat = \"json\"\n");
  program_ = ProgramUnderTest();
  const std::string upper =
      Run({"/M", "/V1", "/L0", "/C0", "/Q0", "/C1", "index.html"}, "", {.directory = "site"});
  ASSERT_NE(upper.find("not lower case"), std::string::npos) << upper;
  EXPECT_EQ(Ci({}, {.directory = "site"}), upper + "Orphan page: \"lost.html\"\r\n");
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(Ci({"--fail-on", "not-lower-case"}, {.directory = "site"}),
            upper + "Orphan page: \"lost.html\"\r\n");
  EXPECT_EQ(exit_code_, 1);
  // An option set to false is not given.
  File("site/off.toml", "orphans = false\nchecker-options = [\"/C1\"]\n");
  EXPECT_EQ(Ci({"--config", "off.toml"}, {.directory = "site"}), upper);
  EXPECT_EQ(exit_code_, 1);
  // Found in the site root that --root names; another one by --config, its root from its folder.
  EXPECT_EQ(Ci({"--root", "site"}), upper + "Orphan page: \"lost.html\"\r\n");
  EXPECT_EQ(exit_code_, 0);
  const std::string json = CiAsGiven({"--config", "other.toml"});
  EXPECT_EQ(exit_code_, 0);
  EXPECT_NE(json.find(R"("arguments": ["/M", "/V1", "/L0", "/C0", "/Q0", "B.html"],)"),
            std::string::npos)
      << json;
}

TEST_F(CiOutputs, TheProjectFileHoldsTheFormatsTheIgnoreRulesAndTheBaseline) {
  File("index.html",
       "<a href=\"gone.html\">\n<a href=\"https://x.example/a.html\">\n"
       "<a href=\"old/a.html\">\n<a href=\"b.html#nope\">\n");
  File("b.html", "");
  File("old/a.html", "<a href=\"../also-gone.html\">\n");
  File("known.txt", "index.html\tgone.html\tmissing-file\n");
  File("webtrawl.toml",
       "format = \"github\"\n"
       "output = [\"sarif=report.sarif\"]\n"
       "ignore = [\"https://*\"]\n"
       "ignore-file = \"old/*\"\n"
       "ignore-kind = [\"missing-fragment\"]\n"
       "baseline = \"known.txt\"\n"
       "write-baseline = \"now.txt\"\n");
  // Every problem is known, ignored or of a kind left out.
  EXPECT_EQ(CiAsGiven({}), "");
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(summary_.substr(0, summary_.rfind(" in ")),
            "0 broken links (0 targets) in 0 files; 3 files checked");
  EXPECT_NE(Read("report.sarif").find("\"version\": \"2.1.0\""), std::string::npos);
  EXPECT_TRUE(Read("now.txt").ends_with("\nindex.html\tgone.html\tmissing-file\n"))
      << Read("now.txt");
  // The command line wins over the file's format, and an output given in both is written once.
  EXPECT_EQ(CiAsGiven({"--format", "text", "--output", "sarif=report.sarif"}), "");
  EXPECT_EQ(exit_code_, 0) << stderr_;
  // Without the baseline, the known problem fails the run again.
  File("webtrawl.toml", "ignore = [\"https://*\"]\nignore-file = \"old/*\"\n");
  EXPECT_EQ(CiAsGiven({}),
            "index.html:1:10: missing-file: gone.html\n"
            "index.html:4:10: missing-fragment: b.html#nope\n");
  EXPECT_EQ(exit_code_, 1);
}

TEST_F(CiOutputs, OrphansGoThroughTheIgnoreRulesAndTheBaselineAndAreNoBrokenLinks) {
  File("index.html", "<a href=\"a.html\">\n");
  File("a.html", "");
  File("lost.html", "");
  File("old/gone.html", "");
  // In every format, and counted apart from the broken links.
  EXPECT_EQ(CiAsGiven({"--orphans"}),
            "lost.html: orphan-page: lost.html\n"
            "old/gone.html: orphan-page: old/gone.html\n");
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(summary_.substr(0, summary_.rfind(" in ")),
            "0 broken links (0 targets) in 0 files; 2 files checked");
  const std::string github = CiAsGiven({"--orphans", "--format", "github"});
  EXPECT_NE(github.find("file=lost.html,title=orphan-page::"), std::string::npos) << github;
  // Left out by page and by kind, and known from a baseline.
  EXPECT_EQ(CiAsGiven({"--orphans", "--ignore-file", "old/*"}),
            "lost.html: orphan-page: lost.html\n");
  EXPECT_EQ(CiAsGiven({"--orphans", "--ignore-kind", "orphan-page"}), "");
  EXPECT_EQ(exit_code_, 0);
  File("known.txt",
       "lost.html\tlost.html\torphan-page\nold/gone.html\told/gone.html\torphan-page\n");
  EXPECT_EQ(CiAsGiven({"--orphans", "--baseline", "known.txt", "--format", "classic"}),
            Modern({"index.html"}));
  EXPECT_EQ(exit_code_, 0);
}

TEST_F(CiOutputs, AProjectFileInErrorNamesItsFileLineAndKey) {
  File("index.html", "");
  const struct {
    std::string toml;
    std::string message;
  } cases[] = {
      {"fail-on = \"none\"\norphans = yes\n",
       "webtrawl.toml:2:11: not valid TOML: Error while parsing value"},
      {"\n[section]\nx = 1\n", "webtrawl.toml:2: unknown key \"section\""},
      {"colour = true\n", "webtrawl.toml:1: unknown key \"colour\""},
      {"help = true\n", "webtrawl.toml:1: unknown key \"help\""},
      {"\norphans = \"yes\"\n", "webtrawl.toml:2: key \"orphans\" must be true or false"},
      {"json = 3\n", "webtrawl.toml:1: key \"json\" must be a string or an array of strings"},
      {"roots = \"index.html\"\n", "webtrawl.toml:1: key \"roots\" must be an array of strings"},
      {"fail-on = [\"missing\"]\n", "webtrawl.toml:1: key \"fail-on\": unknown kind \"missing\""},
      {"format = \"xml\"\n", "webtrawl.toml:1: key \"format\": unknown format \"xml\""},
      {"ignore = [\"\"]\n", "webtrawl.toml:1: key \"ignore\": option \"--ignore\" needs a pattern"},
      {"ignore-kind = [\"broken\"]\n",
       "webtrawl.toml:1: key \"ignore-kind\": unknown kind \"broken\" in --ignore-kind"},
      {"\nbaseline = true\n",
       "webtrawl.toml:2: key \"baseline\" must be a string or an array of strings"},
      {"output = [\"junit=a.xml\", \"sarif=a.xml\"]\n",
       "webtrawl.toml:1: key \"output\": the file \"a.xml\" is given as more than one output"},
  };
  for (const auto& c : cases) {
    File("webtrawl.toml", c.toml);
    EXPECT_EQ(Ci({}), "") << c.toml;
    EXPECT_EQ(exit_code_, 2) << c.toml;
    EXPECT_EQ(stderr_.substr(0, c.message.size() + 13), "webtrawl-ci: " + c.message) << stderr_;
    EXPECT_TRUE(stderr_.ends_with("\n")) << stderr_;
  }
  EXPECT_EQ(Ci({"--config", "none.toml"}), "");
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(stderr_,
            "webtrawl-ci: cannot read the project file \"none.toml\": No such file or directory\n");
}

}  // namespace
}  // namespace webtrawl::e2e
