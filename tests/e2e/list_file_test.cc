// The list file never destroys a page: a list-file name that passes the HTML test is refused
// before anything is created or emptied.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

using ListFile = Site;

TEST_F(ListFile, ANameThatPassesTheHtmlTestIsRefusedAndThePageKept) {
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
    EXPECT_EQ(exitCode_, 0);
    EXPECT_EQ(Read("index.htm"), index);
    EXPECT_EQ(Read("other.htm"), other);
    EXPECT_EQ(Read("sub/page.html"), other);
  }
}

// A first root with a list file that is no page is checked; the refusal comes at the root whose
// pass would create the page-named list file, after that root's "Doing" line.
TEST_F(ListFile, TheRefusalComesWhereTheListFileWouldBeCreated) {
  File("a.htm", "<p>a</p>");
  File("b.htm", "<p>b</p>");
  EXPECT_EQ(Run({"/V1", "/Jlist.txt", "a.htm", "/Ja.htm", "b.htm"}),
            Crlf("Doing a.htm\n LinkSeek   1,   1; a.htm\nDone a.htm\nDoing b.htm\n"
                 "** List file \"a.htm\": file access denied\n") +
                Help());
  EXPECT_EQ(Read("a.htm"), "<p>a</p>");
  EXPECT_EQ(Read("list.txt"), Crlf("Test a.htm\n"));
}

}  // namespace
}  // namespace webtrawl::e2e
