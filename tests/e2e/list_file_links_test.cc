// A list-file name that leads to a page, or to a file known by another name, is refused before
// anything is emptied, as a page name is: a link cannot make the list file destroy what the run
// is about to read.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class ListFileLinks : public Site {
 protected:
  void SetUp() override {
    Site::SetUp();
    File("index.htm", kIndex);
    File("a.htm", kPage);
    File("notes.txt", kNotes);
  }
  void Link(const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), (root_ + "/" + name).c_str()), 0);
  }
  void HardLink(const std::string& target, const std::string& name) {
    ASSERT_EQ(::link((root_ + "/" + target).c_str(), (root_ + "/" + name).c_str()), 0);
  }

  static constexpr const char* kIndex = "<a href=\"a.htm\">\n<a href=\"gone.htm\">\n";
  static constexpr const char* kPage = "<a name=\"top\">\n";
  static constexpr const char* kNotes = "notes kept\n";
};

TEST_F(ListFileLinks, ALinkToAPageOrASecondNameIsRefusedAndNothingEmptied) {
  const struct {
    const char* what;
    bool symbolic;  // a symbolic link, which the Windows program is not asked to follow; else a
                    // hard one
    const char* target;
  } cases[] = {
      {"a link to the root page", true, "index.htm"},
      {"a link to another page", true, "a.htm"},
      {"a link to a link to a page", true, "mid.lst"},
      {"a second name of the root page", false, "index.htm"},
      {"a second name of a file that is no page", false, "notes.txt"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"/V1", "/Jtested.lst", "index.htm"},
          std::vector<std::string>{"/V1", "//", "/Jtested.lst", "index.htm"}}) {
      SCOPED_TRACE(args[1]);
      ::unlink((root_ + "/tested.lst").c_str());
      ::unlink((root_ + "/mid.lst").c_str());
      Link("index.htm", "mid.lst");
      if (c.symbolic) {
        Link(c.target, "tested.lst");
      } else {
        HardLink(c.target, "tested.lst");
      }
      EXPECT_EQ(
          Run(args),
          Crlf("Doing index.htm\n** List file \"tested.lst\": file access denied\n") + Help());
      EXPECT_EQ(exit_code_, 0);
      EXPECT_EQ(Read("index.htm"), kIndex);
      EXPECT_EQ(Read("a.htm"), kPage);
      EXPECT_EQ(Read("notes.txt"), kNotes);
    }
  }
}

// A link to a file of one name that is no page is followed, as before: the list lands there.
TEST_F(ListFileLinks, ALinkToAFileThatIsNoPageIsWrittenThrough) {
  Link("notes.txt", "tested.lst");
  Run({"/V1", "/Jtested.lst", "index.htm"});
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(Read("notes.txt"), Crlf("Test index.htm\nTest a.htm\n"));
  EXPECT_EQ(Read("index.htm"), kIndex);
}

}  // namespace
}  // namespace webtrawl::e2e
