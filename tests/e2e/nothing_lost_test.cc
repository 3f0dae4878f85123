// Nothing is destroyed or lost: a list-file name that passes the HTML test is refused before
// anything is created or emptied, and a block read that fails is reported, not taken for the end
// of the file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

using NothingLost = Site;

TEST_F(NothingLost, ANameThatPassesTheHtmlTestIsRefusedAndThePageKept) {
  const std::string index = "<a href=\"other.htm\">\n<a name=\"top\">\n";
  const std::string other = "<a href=\"index.htm#top\">\n";
  struct Case {
    std::vector<std::string> args;
    const char* doing;
    const char* list;
  } cases[] = {
      {{"/Jindex.htm", "index.htm"}, "index.htm", "index.htm"},
      {{"/Jindex.htm"}, "index.htm", "index.htm"},
      {{"/Jother.htm"}, "index.htm", "other.htm"},
      {{"/JOTHER.HTML"}, "index.htm", "OTHER.HTML"},
      {{"/Jsub/page.html"}, "index.htm", "sub/page.html"},
      {{"/V0", "/Jother.htm"}, nullptr, "other.htm"},
      {{"//", "/Jother.htm", "a.htm"}, "a.htm", "other.htm"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args.back());
    File("index.htm", index);
    File("other.htm", other);
    File("sub/page.html", other);
    std::string doing = c.doing != nullptr ? std::string("Doing ") + c.doing + "\n" : "";
    EXPECT_EQ(Run(c.args),
              Crlf(doing + "** List file \"" + c.list + "\": file access denied\n") + Help());
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(Read("index.htm"), index);
    EXPECT_EQ(Read("other.htm"), other);
    EXPECT_EQ(Read("sub/page.html"), other);
  }
}

// A first root with a list file that is no page is checked; the refusal comes at the root whose
// pass would create the page-named list file, after that root's "Doing" line.
TEST_F(NothingLost, TheRefusalComesWhereTheListFileWouldBeCreated) {
  File("a.htm", "<p>a</p>");
  File("b.htm", "<p>b</p>");
  EXPECT_EQ(Run({"/V1", "/Jlist.txt", "a.htm", "/Ja.htm", "b.htm"}),
            Crlf("Doing a.htm\n LinkSeek   1,   1; a.htm\nDone a.htm\nDoing b.htm\n"
                 "** List file \"a.htm\": file access denied\n") +
                Help());
  EXPECT_EQ(Read("a.htm"), "<p>a</p>");
  EXPECT_EQ(Read("list.txt"), Crlf("Test a.htm\n"));
}

// Reading /proc/self/mem at offset 0 fails with EIO: a regular file that opens and cannot be read.
TEST_F(NothingLost, AFailedReadIsReportedAndTheFileStillCounts) {
  POSIX_ONLY("the failing read comes from /proc/self/mem");
  File("index.htm", "<a href=\"mem.htm#x\">\n<a href=\"mem.htm\">\n");
  ASSERT_EQ(::symlink("/proc/self/mem", (root_ + "/mem.htm").c_str()), 0);
  const Counts counts = {.files = 2, .cites = 2, .name_found = 1, .anchor_missing = 1};
  EXPECT_EQ(Run({"/Jlist.txt"}), Crlf("Doing index.htm\n"
                                      " LinkSeek   1,   1; index.htm\n"
                                      "@ index.htm    1 \"mem.htm#x\": file access denied <cr>"
                                      " LinkSeek   2,   2; mem.htm\n"
                                      "@ index.htm    1 \"mem.htm#x\": NAME not found <cr>") +
                                     Tail(counts));
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest mem.htm\n"));
  EXPECT_EQ(Run({"/V3", "mem.htm"}),
            Crlf("Doing mem.htm\n Read: file access denied <cr>") + Tail({}));
}

}  // namespace
}  // namespace webtrawl::e2e
