// Symbolic links that loop and links that climb above the site's root: every run ends, each loop
// is reported where the system gives up on it, and what lies above the root is read like any
// other file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class HostileLinks : public Site {
 protected:
  void Link(const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), (root_ + "/" + name).c_str()), 0);
  }
};

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// A link to itself and a pair that lead to each other are no pages: each is reported as not
// accessible at once, as a page and as a folder.
TEST_F(HostileLinks, LinksToThemselvesOrEachOther) {
  Link("self.htm", "self.htm");
  Link("two.htm", "one.htm");
  Link("one.htm", "two.htm");
  Link("loop", "loop");
  File("index.htm",
       "<a href=\"self.htm#x\">\n<a href=\"one.htm\">\n<a href=\"two.htm\">\n<a href=\"loop/\">\n"
       "<a href=\"loop/in.htm\">\n");
  EXPECT_EQ(Run({"/Jlist.txt"}), Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                                      "@ index.htm    1 \"self.htm#x\": file access denied <cr>"
                                      "@ index.htm    2 \"one.htm\": file access denied <cr>"
                                      "@ index.htm    3 \"two.htm\": file access denied <cr>"
                                      "@ index.htm    4 \"loop/\": file access denied <cr>"
                                      "@ index.htm    5 \"loop/in.htm\": file access denied <cr>") +
                                     Tail({.cites = 5, .dir_missing = 1, .name_missing = 4}));
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\n"));
}

// A folder that leads back to its parent gives every page a new name one level deeper, so a page
// that links through it is read again under each; the walk ends where the system stops following
// links in one name (40 on Linux), with that name reported as not accessible.
TEST_F(HostileLinks, AFolderLoopEndsWhereTheSystemStopsFollowing) {
  POSIX_ONLY("how many symbolic links a name may pass is the POSIX system's own limit");
  Dir("a");
  Link("..", "a/b");
  File("a/page.htm", "<a name=\"t\"><a href=\"b/a/page.htm#t\">");
  File("index.htm", "<a href=\"a/page.htm#t\">");
  constexpr int kFollowed = 40;
  std::string expected = Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n");
  for (int level = 0; level <= kFollowed; ++level) {
    char line[300];
    std::snprintf(line, sizeof line, " LinkSeek%4d,%4d; a/%spage.htm\r\n", level + 2, level + 2,
                  Repeat("b/a/", level).c_str());
    expected += line;
  }
  expected += "@ a/" + Repeat("b/a/", kFollowed) +
              "page.htm    1 \"b/a/page.htm#t\": file access denied <cr>";
  expected += Tail({.files = kFollowed + 2,
                    .anchors = kFollowed + 1,
                    .cites = kFollowed + 2,
                    .name_missing = 1,
                    .name_found = kFollowed + 1,
                    .anchor_found = kFollowed + 1});
  EXPECT_EQ(Run({}), expected);
  EXPECT_EQ(exit_code_, 0);
}

// Run from a folder of the tree: links that climb above it reach the pages there (and one that
// comes back is the page already known), a climb past the system's root stays at the root, and a
// symbolic link in the site that points outside it is read where it points, its own links taken
// from where it is named.
TEST_F(HostileLinks, LinksThatClimbAboveTheRoot) {
  File("top.htm", "<a name=\"t\"><a href=\"site/index.htm#i\">");
  File("site/index.htm",
       "<a name=\"i\">\n<a href=\"../top.htm#t\">\n<a href=\"sub/../../top.htm#t\">\n"
       "<a href=\"" +
           Repeat("../", 40) + "\">\n<a href=\"" + Repeat("../", 40) +
           "nowhere/a.htm\">\n<a href=\"out.htm#t\">\n");
  Dir("site/sub");
  Link("../top.htm", "site/out.htm");
  EXPECT_EQ(Run({"/Jlist.txt"}, "", {.directory = "site"}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                 " LinkSeek   2,   2; ../top.htm\n"
                 "@ index.htm    5 \"" +
                 Repeat("../", 40) +
                 "nowhere/a.htm\": path not found <cr>"
                 " LinkSeek   3,   2; out.htm\n"
                 "@ out.htm    1 \"site/index.htm#i\": path not found <cr>") +
                Tail({.files = 3,
                      .anchors = 3,
                      .cites = 7,
                      .dir_found = 1,
                      .name_missing = 2,
                      .name_found = 2,
                      .anchor_found = 4}));
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(Read("site/list.txt"), Crlf("Test index.htm\nTest ../top.htm\nTest out.htm\n"));
}

}  // namespace
}  // namespace webtrawl::e2e
