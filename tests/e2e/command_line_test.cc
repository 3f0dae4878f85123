// The command line read from left to right: options, their numbers, the help test, parameter
// errors, the roots, the default root and the "Done " line between roots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class CommandLine : public Site {
 protected:
  void SetUp() override {
    Site::SetUp();
    File("index.htm", "<p>index</p>");
    File("a.htm", "<p>a</p>");
    File("x.gif", "GIF89a");
    Dir("sub");
  }
};

struct ArgCase {
  std::vector<std::string> args;
  std::string expected;
};

const std::string kIndexRun = Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n");
const std::string kARun = Crlf("Doing a.htm\n LinkSeek   1,   1; a.htm\nDone a.htm <cr>");

TEST_F(CommandLine, EachArgumentGivesItsWholeReport) {
  const std::string long_tail(100, 'x');
  const std::vector<ArgCase> cases = {
      {{}, kIndexRun + Tail({})},
      {{"/v3"}, Crlf("Doing index.htm\n") + Tail({})},
      {{"/V+3"}, Crlf("Doing index.htm\n") + Tail({})},
      {{"/V$3"}, Crlf("Doing index.htm\n") + Tail({})},
      {{"/V-0"}, ""},
      {{"/V1"}, kIndexRun + Tail({})},
      // A level of 128 to 255 is held negative: the summary alone is written.
      {{"/V200"}, Summary({})},
      {{"/V$FF"}, Summary({})},
      {{"/D65535", "/F65535"}, kIndexRun + Tail({})},
      // Limits past 16 bits are kept whole: 65536 is not 0.
      {{"/D65536"}, kIndexRun + Tail({})},
      {{"/F65536"}, kIndexRun + Tail({})},
      {{"/D4294967295", "/F$FFFFFFFF"}, kIndexRun + Tail({})},
      {{"/Pxyz"}, kIndexRun + Tail({})},
      {{"/:", "/P", "/Bhttp://h/", "/Kcmd", "/JNUL"}, kIndexRun + Tail({})},
      // Parameter errors, the numbers out of range among them.
      {{"/V"}, ParamErrorLine("/V")},
      {{"/V3x"}, ParamErrorLine("/V3x")},
      {{"/Vx"}, ParamErrorLine("/Vx")},
      {{"/V$"}, ParamErrorLine("/V$")},
      {{"/V+"}, ParamErrorLine("/V+")},
      {{"/V256"}, ParamErrorLine("/V256")},
      {{"/V$100"}, ParamErrorLine("/V$100")},
      {{"/V-1"}, ParamErrorLine("/V-1")},
      {{"/V99999999999"}, ParamErrorLine("/V99999999999")},
      {{"/D4294967296"}, ParamErrorLine("/D4294967296")},
      {{"/F$100000000"}, ParamErrorLine("/F$100000000")},
      {{"/D-1"}, ParamErrorLine("/D-1")},
      {{"/L256"}, ParamErrorLine("/L256")},
      {{"/Hx"}, ParamErrorLine("/Hx")},
      {{"/Z"}, ParamErrorLine("/Z")},
      {{"/Z" + long_tail}, ParamErrorLine("/Z" + long_tail)},
      // Any piece of "/? -? /h -h /H -H" brings the help, a root's name as well.
      {{"/h"}, Help()},
      {{"-?"}, Help()},
      {{"/?"}, Help()},
      {{"H"}, Help()},
      {{"h"}, Help()},
      {{"-"}, Help()},
      {{"?"}, Help()},
      {{" "}, Help()},
      {{"h -h"}, Help()},
      {{"/V1", "/"}, Help()},
      {{"\\x"}, "** File not relative: " + ParamErrorLine("\\x")},
      {{"\\x", "a.htm"}, "** File not relative: " + ParamErrorLine("\\x")},
      // An error after a root ends the run there: no summary, no final line.
      {{"a.htm", "/Z"}, kARun + ParamErrorLine("/Z")},
      {{"a.htm", "-h"}, kARun + Help()},
      // The new volubility takes effect only after the "Done " line.
      {{"a.htm", "/V0"}, kARun},
      {{"/V0", "a.htm", "index.htm"}, Crlf("Done a.htm\n")},
      {{"/V1", "a.htm", "index.htm"},
       Crlf("Doing a.htm\n LinkSeek   1,   1; a.htm\nDone a.htm\n"
            "Doing index.htm\n LinkSeek   2,   1; index.htm\n") +
           Tail({.files = 2, .name_found = 1})},
      // Limits of 0: nothing is tested, so the default root runs too; no summary.
      {{"/D0", "a.htm"}, Crlf("Doing a.htm\nDoing index.htm\n") + kDone},
      {{"/F0", "a.htm"}, Crlf("Doing a.htm\nDoing index.htm\n") + kDone},
      {{"/D0"}, Crlf("Doing index.htm\n") + kDone},
      // A root that exists but is not read is no error.
      {{"x.gif"}, Crlf("Doing x.gif\n") + kIndexRun + Tail({.name_found = 1, .not_htm = 1})},
      {{"sub/"}, Crlf("Doing sub/\n") + kIndexRun + Tail({.dir_found = 1})},
      // A root that does not exist, or is a directory named without "/".
      {{"x.htm"}, Crlf("Doing x.htm\n file not found <cr>** Some error \"x.htm\".\n") + Help()},
      {{"/V3", "x.htm"},
       Crlf("Doing x.htm\n FindFirst: file not found <cr>** Some error \"x.htm\".\n") + Help()},
      {{"/V1", "x.htm"}, Crlf("Doing x.htm\n file not found\n** Some error \"x.htm\".\n") + Help()},
      {{"/V0", "x.htm"}, Crlf(" file not found\n** Some error \"x.htm\".\n") + Help()},
      {{"sub"}, Crlf("Doing sub\n directory found <cr>** Some error \"sub\".\n") + Help()},
      {{"nodir/x.htm"},
       Crlf("Doing nodir/x.htm\n path not found <cr>** Some error \"nodir/x.htm\".\n") + Help()},
      {{"a.htm", "x.htm"},
       kARun + Crlf("Doing x.htm\n file not found <cr>** Some error \"x.htm\".\n") + Help()},
      // Job-list mode: a job block per root, nothing probed or counted.
      {{"//x", "a.htm"},
       Crlf("Doing a.htm\nNEWJOB BEGIN\nNewProcess \"a.htm\"\nNEWJOB END\n"
            "Doing index.htm\nNEWJOB BEGIN\nNewProcess \"index.htm\"\nNEWJOB END\n") +
           kDone},
      {{"/V0", "//", "nothere.htm"},
       Crlf("NEWJOB BEGIN\nNewProcess \"nothere.htm\"\nNEWJOB END\n"
            "NEWJOB BEGIN\nNewProcess \"index.htm\"\nNEWJOB END\n")},
      {{"a.htm", "//", "b.htm"},
       kARun + Crlf("Doing b.htm\nNEWJOB BEGIN\nNewProcess \"b.htm\"\nNEWJOB END\n") + Tail({})},
  };
  for (const ArgCase& c : cases) {
    std::string shown;
    for (const std::string& a : c.args) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    EXPECT_EQ(Run(c.args), c.expected);
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(stderr_, "");
  }
}

TEST_F(CommandLine, ListFileHoldsTheCommandWordAndEachTestedName) {
  File("index.htm", "<a href=\"a.htm\">a</a>");
  EXPECT_EQ(Run({"/jList.Txt", "/kcheck"}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n LinkSeek   2,   2; a.htm\n") +
                Tail({.files = 2, .cites = 1, .name_found = 1}));
  EXPECT_EQ(Read("List.Txt"), Crlf("check index.htm\ncheck a.htm\n"));
}

TEST_F(CommandLine, ListFileEmptiedAtEachRootPass) {
  File("list.txt", "old content\r\n");
  EXPECT_EQ(
      Run({"/Jlist.txt", "/K", "a.htm", "//", "b.htm"}),
      kARun + Crlf("Doing b.htm\nNEWJOB BEGIN\nNewProcess \"b.htm\"\nNEWJOB END\n") + Tail({}));
  EXPECT_EQ(Read("list.txt"), "");
}

// A list file with an empty name is standard output: its lines stand among the report's.
TEST_F(CommandLine, ListFileWithAnEmptyNameIsTheReport) {
  EXPECT_EQ(Run({"/J", "/K"}), kIndexRun + Crlf(" index.htm\n") + Tail({}));
}

// Job-list mode makes the job's node the whole registry: anchors known before are not
// reported again.
TEST_F(CommandLine, JobListModeReplacesTheKnownFiles) {
  File("a.htm", "<a name=\"x\">");
  EXPECT_EQ(Run({"/U1", "a.htm", "//", "b.htm"}),
            Crlf("Doing a.htm\n LinkSeek   1,   1; a.htm\n@ a.htm 1 \"x\": unused NAME.\n"
                 "Done a.htm <cr>Doing b.htm\nNEWJOB BEGIN\nNewProcess \"b.htm\"\nNEWJOB END\n") +
                Tail({.anchors = 1, .unused = "1"}));
}

TEST_F(CommandLine, ListFileThatCannotBeCreatedEndsTheRun) {
  struct Case {
    std::string option, expected;
  };
  const std::vector<Case> cases = {
      {"/Jnodir/list.txt",
       Crlf("Doing index.htm\n** List file \"nodir/list.txt\": path not found\n") + Help()},
      {"/Jsub", Crlf("Doing index.htm\n** List file \"sub\": file access denied\n") + Help()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.option);
    EXPECT_EQ(Run({c.option}), c.expected);
    EXPECT_EQ(exit_code_, 0);
  }
}

}  // namespace
}  // namespace webtrawl::e2e
