// webtrawl-ci's own run on small sites: today's defaults, the roots and the site root, --all and
// --orphans, the project file, the outputs and the files they may not touch.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/ci/ci_program.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

const std::vector<std::string> kModern = {"/M", "/V1", "/L0", "/C0", "/Q0"};
const std::string kUsage = "Usage: webtrawl-ci [OPTIONS] [ROOT...] [-- CHECKER-OPTIONS...]\n";

class CiModern : public CiSite {
 protected:
  // The site's root as the program names it: on Windows under wine, on the drive of "/".
  std::string ShownRoot() const { return WindowsProgram() ? "Z:" + root_ : root_; }
  // Runs webtrawl-ci with the classic report on standard output, then `args`; the summary line
  // that ends standard error goes to summary_.
  std::string Ci(const std::vector<std::string>& args, const Process& process = {}) {
    std::vector<std::string> all = {"--format", "classic"};
    all.insert(all.end(), args.begin(), args.end());
    return CiAsGiven(all, process);
  }
  // The checker run with today's defaults and then `args`.
  std::string Modern(const std::vector<std::string>& args, const Process& process = {}) {
    program_ = ProgramUnderTest();
    std::vector<std::string> all = kModern;
    all.insert(all.end(), args.begin(), args.end());
    return Run(all, "", process);
  }
  void Site1() {
    File("index.html",
         "<a href=\"Guide/Intro.html#Start\">1</a>\n<a href=gone.html>2</a>\n"
         "<a href=\"/sub/\">3</a>\n");
    File("Guide/Intro.html", "<h1 id=\"Start\">x</h1><a href=\"../index.html#nope\">\n");
    File("sub/index.htm", "<p>\n");
    File("index.htm", "<a href=\"other.htm\">\n");
  }
};

TEST_F(CiModern, RunsTodaysReadingWithoutOptions) {
  Site1();
  const std::string expected = Modern({"index.html"});
  EXPECT_NE(expected.find("\"gone.html\": file not found"), std::string::npos) << expected;
  EXPECT_EQ(expected.find("not 8.3"), std::string::npos) << expected;
  EXPECT_EQ(Ci({}), expected);
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(stderr_, "");
  // With no option at all, in a pipeline as on a terminal: one line per broken target.
  EXPECT_EQ(CiAsGiven({}),
            "Guide/Intro.html:1:31: missing-fragment: ../index.html#nope (index.html#nope)\n"
            "index.html:2:9: missing-file: gone.html\n");
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(summary_.substr(0, summary_.rfind(" in ")),
            "2 broken links (2 targets) in 2 files; 3 files checked");
  // The checker's options after "--" come after the defaults, and the roots last.
  const std::string quiet = Modern({"/U1", "/V0", "index.html"});
  EXPECT_EQ(Ci({"--", "/U1", "/V0"}), quiet);
  EXPECT_EQ(exit_code_, 1);
  // --classic: the checker's own reading and defaults, its arguments as they are.
  program_ = ProgramUnderTest();
  const std::string classic = Run({"/V1", "index.htm"}, "");
  EXPECT_EQ(Ci({"/V1", "--classic", "index.htm"}), classic);
  EXPECT_EQ(exit_code_, 1);
}

TEST_F(CiModern, TakesRootsAsFilesOrFoldersRelativeOrAbsolute) {
  Site1();
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> roots;  // as the checker is given them
  } cases[] = {
      {{"index.htm"}, {"index.htm"}},
      {{"sub"}, {"sub/index.htm"}},
      {{"sub/"}, {"sub/index.htm"}},
      {{"./sub/../Guide/Intro.html"}, {"Guide/Intro.html"}},
      {{"."}, {"index.html"}},
      {{root_ + "/Guide/Intro.html", root_}, {"Guide/Intro.html", "index.html"}},
      {{"--root", root_ + "/sub"}, {"index.htm"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.args));
    const std::string directory = c.args[0] == "--root" ? "sub" : "";
    EXPECT_EQ(Ci(c.args), Modern(c.roots, {.directory = directory}));
  }
}

TEST_F(CiModern, TheSiteRootIsWhereSlashPointsWhenRunFromOutside) {
  File("site/index.html", "<a href=\"/docs/a.html#x\">1</a><a href=\"/nothere.html\">2</a>\n");
  File("site/docs/a.html", "<p id=\"x\"><a href=\"/docs/a.html#x\">\n");
  File("elsewhere/keep.txt", "");
  const std::string expected = Modern({"index.html"}, {.directory = "site"});
  EXPECT_NE(expected.find("\"/nothere.html\": file not found"), std::string::npos) << expected;
  for (const std::string& root : {std::string("../site"), root_ + "/site"}) {
    EXPECT_EQ(Ci({"--root", root}, {.directory = "elsewhere"}), expected) << root;
    EXPECT_EQ(exit_code_, 1);
    const std::string page = Modern({"docs/a.html"}, {.directory = "site"});
    EXPECT_EQ(Ci({"--root=" + root, "docs/a.html"}, {.directory = "elsewhere"}), page);
    EXPECT_EQ(exit_code_, 0);
  }
}

TEST_F(CiModern, RootsThatCannotBeCheckedAreErrorsBeforeTheRun) {
  File("index.html", "");
  File("empty/a.txt", "");
  File("nested/none/x.txt", "");
  const struct {
    std::vector<std::string> args;
    std::string directory;
    std::string message;
  } cases[] = {
      {{"gone.html"}, "", "root \"gone.html\": No such file or directory"},
      {{"empty"}, "", "root \"empty\" is a folder without index.html or index.htm"},
      {{"../x.html"}, "", "root \"../x.html\" is outside the site root \"" + ShownRoot() + "\""},
      {{"/"}, "", "root \"/\" is outside the site root \"" + ShownRoot() + "\""},
      {{"--root", "nothere"}, "", "site root \"nothere\": No such file or directory"},
      {{"--root", "index.html"}, "", "site root \"index.html\": Not a directory"},
      {{"--all"},
       "nested",
       "no root given, and no HTML file under the site root \"" + ShownRoot() + "/nested\""},
      {{},
       "nested/none",
       "no root given, and the site root \"" + ShownRoot() +
           "/nested/none\" has no index.html or "
           "index.htm"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Ci(c.args, {.directory = c.directory}), "") << c.message;
    EXPECT_EQ(exit_code_, 2) << c.message;
    EXPECT_EQ(stderr_, "webtrawl-ci: " + c.message + "\n");
  }
}

TEST_F(CiModern, ShortOptionsAndUsageErrorsOnStandardError) {
  File("index.html", "");
  EXPECT_EQ(Ci({"-V"}), "webtrawl-ci " WEBTRAWL_VERSION "\n");
  EXPECT_EQ(exit_code_, 0);
  const std::string help = Ci({"index.html", "-h"});
  EXPECT_EQ(exit_code_, 0);
  EXPECT_TRUE(help.starts_with(kUsage)) << help;
  // A reader that has gone away: no message, and no success either.
  EXPECT_EQ(Ci({"--help"}, {.broken_pipe = true}), "");
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(stderr_, "");
  // A checker's option that it does not take: its help screen, and its own words for why.
  program_ = ProgramUnderTest();
  const std::string refused = Run({"/M", "/V1", "/L0", "/C0", "/Q0", "/9", "index.html"}, "");
  EXPECT_EQ(Ci({"--", "/9"}), refused);
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(stderr_,
            "webtrawl-ci: webtrawl ended with its help screen after: ** Parameter error \"/9\".\n");
  EXPECT_EQ(Ci({"index.html", "-x"}), "");
  EXPECT_EQ(exit_code_, 2);
  EXPECT_EQ(stderr_, "webtrawl-ci: unknown option \"-x\"\n" + kUsage);
}

// A help or version that does not reach standard output is a failure, not a silent success.
TEST_F(CiModern, HelpThatCannotBeWrittenExitsTwo) {
  if (::access("/dev/full", W_OK) != 0) GTEST_SKIP() << "no /dev/full";
  for (const std::string option : {"--help", "--version"}) {
    EXPECT_EQ(Ci({option}, {.output = "/dev/full"}), "");
    EXPECT_EQ(exit_code_, 2) << option;
    EXPECT_EQ(stderr_,
              "webtrawl-ci: cannot write the " + option.substr(2) + ": No space left on device\n");
  }
}

TEST_F(CiModern, AllChecksEveryPageAndOrphansAreReported) {
  File("index.html", "<a href=\"a.html\">\n");
  File("a.html", "");
  File("lost.html", "<a href=\"gone.html\">\n");
  File("old/Lost.HTM", "");
  File("notes.txt", "");
  File("sub/index.html", "<a href=\"../a.html\">");
  // Every HTML file is a root, in the order of their names.
  const std::string all =
      Modern({"a.html", "index.html", "lost.html", "old/Lost.HTM", "sub/index.html"});
  EXPECT_EQ(Ci({"--all"}), all);
  EXPECT_EQ(exit_code_, 1);
  // The pages that no root reaches, after the report, and a kind of their own.
  const std::string checked = Modern({"index.html"});
  const std::string report = Ci({"--orphans", "--json", root_ + ".json"});
  EXPECT_EQ(report, checked +
                        "Orphan page: \"lost.html\"\r\nOrphan page: \"old/Lost.HTM\"\r\n"
                        "Orphan page: \"sub/index.html\"\r\n");
  EXPECT_EQ(exit_code_, 1);
  std::FILE* f = std::fopen((root_ + ".json").c_str(), "rb");
  ASSERT_NE(f, nullptr);
  std::string json(1 << 16, '\0');
  json.resize(std::fread(json.data(), 1, json.size(), f));
  std::fclose(f);
  std::remove((root_ + ".json").c_str());
  EXPECT_NE(json.find(R"({"kind": "orphan-page", "selected": true, "file": "old/Lost.HTM", )"
                      R"("line": 0, "column": 0, "value": "old/Lost.HTM", "target": null, )"
                      R"("text": "Orphan page: \"old/Lost.HTM\""})"),
            std::string::npos)
      << json;
  // Not selected, they are reported and pass; with every root, none is left.
  Ci({"--orphans", "--fail-on", "none"});
  EXPECT_EQ(exit_code_, 0);
  const std::string two = Modern({"index.html", "sub/index.html"});
  EXPECT_EQ(Ci({"index.html", "sub", "--orphans", "--fail-on=orphan-page"}),
            two + "Orphan page: \"lost.html\"\r\nOrphan page: \"old/Lost.HTM\"\r\n");
  EXPECT_EQ(exit_code_, 1);
  const std::string every =
      Modern({"a.html", "index.html", "lost.html", "old/Lost.HTM", "sub/index.html"});
  EXPECT_EQ(Ci({"--all", "--orphans", "--fail-on=orphan-page"}), every);
  EXPECT_EQ(exit_code_, 0);
}

}  // namespace
}  // namespace webtrawl::e2e
