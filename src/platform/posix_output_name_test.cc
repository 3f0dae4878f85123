#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/output_name.h"

namespace webtrawl::platform {
namespace {

bool EndsInHtm(std::string_view name) {
  return name.size() >= 4 && name.substr(name.size() - 4) == ".htm";
}

// A folder of pages, other files and links to them, as a site tree holds them.
class OutputNameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wtoutXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    File("index.htm");
    File("other.htm");
    File("notes.txt");
    File("shared.txt");
    ASSERT_EQ(::mkdir(At("sub").c_str(), 0755), 0);
    File("sub/page.htm");
    Link("index.htm", "tested.lst");
    Link("notes.txt", "notes.lst");
    Link("tested.lst", "chain.lst");
    Link("notes.lst", "chain-notes.lst");
    Link("notes.txt", "b.htm");
    Link("b.htm", "via-page.lst");
    Link("sub/../index.htm", "climb.lst");
    Link("page.htm", "sub/near.lst");
    Link("near.lst", "sub/far.lst");
    Link(At("index.htm"), "absolute.lst");
    Link("missing.htm", "dangling-page.lst");
    Link("missing.txt", "dangling.lst");
    Link("loop.lst", "loop.lst");
    Link("sub", "folder.lst");
    ASSERT_EQ(::link(At("other.htm").c_str(), At("hard.lst").c_str()), 0);
    ASSERT_EQ(::link(At("shared.txt").c_str(), At("shared.lst").c_str()), 0);
    Link("shared.txt", "to-shared.lst");
  }
  void TearDown() override { std::filesystem::remove_all(root_); }

  std::string At(const std::string& name) const { return root_ + "/" + name; }
  void File(const std::string& name) { std::ofstream(At(name)) << "text of " << name; }
  void Link(const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), At(name).c_str()), 0);
  }

  std::string root_;
};

TEST_F(OutputNameTest, ANameThatCouldEmptyAPageOrASecondNameIsRefused) {
  const struct {
    const char* name;
    bool refused;
  } cases[] = {
      {"index.htm", true},          // a page itself
      {"new.htm", true},            // a page name, even where nothing stands yet
      {"list.txt", false},          // nothing there: a new file
      {"notes.txt", false},         // a file with one name
      {"tested.lst", true},         // a link to a page
      {"notes.lst", false},         // a link to a file that is no page
      {"chain.lst", true},          // a link to a link to a page
      {"chain-notes.lst", false},   // a link to a link to no page
      {"via-page.lst", true},       // through a page name that is a link itself
      {"climb.lst", true},          // a target that climbs and comes back
      {"sub/near.lst", true},       // a relative target, from the link's own folder
      {"absolute.lst", true},       // an absolute target
      {"dangling-page.lst", true},  // a link to a page name where nothing stands
      {"dangling.lst", false},      // a link to nowhere, which the open refuses
      {"loop.lst", false},          // a loop of links, which the open refuses
      {"folder.lst", false},        // a link to a folder, which the open refuses
      {"hard.lst", true},           // a second name of a page
      {"shared.lst", true},         // a file with two names, neither of them a page
      {"shared.txt", true},         // its other name
      {"to-shared.lst", true},      // a link to one of them
      {"sub", false},               // a folder, which the open refuses
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OutputRefused(At(c.name), EndsInHtm), c.refused);
  }
  // From the current directory too, as the checker names its list file.
  const std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(::chdir(root_.c_str()), 0);
  EXPECT_TRUE(OutputRefused("sub/far.lst", EndsInHtm));
  EXPECT_TRUE(OutputRefused("tested.lst", EndsInHtm));
  EXPECT_FALSE(OutputRefused("notes.lst", EndsInHtm));
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
}

TEST_F(OutputNameTest, WithoutAPageTestOnlySecondNamesAreRefused) {
  for (const char* name : {"index.htm", "tested.lst", "chain.lst", "notes.lst", "list.txt"}) {
    EXPECT_FALSE(OutputRefused(At(name), nullptr)) << name;
  }
  for (const char* name : {"hard.lst", "shared.lst", "to-shared.lst"}) {
    EXPECT_TRUE(OutputRefused(At(name), nullptr)) << name;
  }
}

}  // namespace
}  // namespace webtrawl::platform
