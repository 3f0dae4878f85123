#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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

using Reason = OutputRefusal::Reason;

TEST_F(OutputNameTest, ANameThatCouldEmptyAPageOrASecondNameIsRefused) {
  const struct {
    const char* name;
    Reason reason;
    const char* target;  // where the links lead, under the folder; "" when not by a link
  } cases[] = {
      {"index.htm", Reason::kPageName, ""},  // a page itself
      {"new.htm", Reason::kPageName, ""},    // a page name, even where nothing stands yet
      {"list.txt", Reason::kNone, ""},       // nothing there: a new file
      {"notes.txt", Reason::kNone, ""},      // a file with one name
      {"tested.lst", Reason::kLinkToPage, "index.htm"},  // a link to a page
      {"notes.lst", Reason::kNone, ""},                  // a link to a file that is no page
      {"chain.lst", Reason::kLinkToPage, "index.htm"},   // a link to a link to a page
      {"chain-notes.lst", Reason::kNone, ""},            // a link to a link to no page
      {"via-page.lst", Reason::kLinkToPage, "b.htm"},  // through a page name that is a link itself
      {"climb.lst", Reason::kLinkToPage, "sub/../index.htm"},     // a target that climbs back
      {"sub/near.lst", Reason::kLinkToPage, "sub/page.htm"},      // read from the link's own folder
      {"sub/far.lst", Reason::kLinkToPage, "sub/page.htm"},       // and so at every link
      {"absolute.lst", Reason::kLinkToPage, "index.htm"},         // an absolute target
      {"dangling-page.lst", Reason::kLinkToPage, "missing.htm"},  // a page name, nothing there
      {"dangling.lst", Reason::kNone, ""},        // a link to nowhere, which the open refuses
      {"loop.lst", Reason::kNone, ""},            // a loop of links, which the open refuses
      {"folder.lst", Reason::kNone, ""},          // a link to a folder, which the open refuses
      {"hard.lst", Reason::kHardLinks, ""},       // a second name of a page
      {"shared.lst", Reason::kHardLinks, ""},     // a file with two names, neither a page
      {"shared.txt", Reason::kHardLinks, ""},     // its other name
      {"to-shared.lst", Reason::kHardLinks, ""},  // a link to one of them
      {"sub", Reason::kNone, ""},                 // a folder, which the open refuses
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OutputRefusal refusal = OutputRefused(At(c.name), EndsInHtm);
    EXPECT_EQ(refusal.reason, c.reason);
    EXPECT_EQ(static_cast<bool>(refusal), c.reason != Reason::kNone);
    EXPECT_EQ(refusal.target, *c.target != '\0' ? At(c.target) : "");
  }
  // From the current directory too, as the checker names its list file: the target is named
  // from there.
  const std::string cwd = std::filesystem::current_path();
  ASSERT_EQ(::chdir(root_.c_str()), 0);
  const OutputRefusal far = OutputRefused("sub/far.lst", EndsInHtm);
  const OutputRefusal near = OutputRefused("./sub/near.lst", EndsInHtm);
  const OutputRefusal tested = OutputRefused("tested.lst", EndsInHtm);
  const OutputRefusal notes = OutputRefused("notes.lst", EndsInHtm);
  ASSERT_EQ(::chdir(cwd.c_str()), 0);
  EXPECT_EQ(far.reason, Reason::kLinkToPage);
  EXPECT_EQ(far.target, "sub/page.htm");
  EXPECT_EQ(near.target, "./sub/page.htm");
  EXPECT_EQ(tested.target, "index.htm");
  EXPECT_FALSE(notes);
}

// The links are followed as far as the system follows them when it opens the name, and no
// further: a chain of 40 links is judged by where it ends; one of 41 is left to the open, which
// fails for it.
TEST_F(OutputNameTest, LinksAreFollowedAsFarAsTheOpenFollowsThem) {
  const struct {
    const char* end;  // what the chain's last link names
    const char* prefix;
    Reason within;  // the reason for a chain of 1 and of 40 links
  } chains[] = {
      {"index.htm", "page", Reason::kLinkToPage},
      {"shared.txt", "shared", Reason::kHardLinks},
      {"notes.txt", "notes", Reason::kNone},
  };
  for (const auto& c : chains) {
    SCOPED_TRACE(c.prefix);
    const auto name = [&](int i) { return std::string(c.prefix) + std::to_string(i) + ".lnk"; };
    Link(c.end, name(1));
    for (int i = 2; i <= 41; ++i) Link(name(i - 1), name(i));
    EXPECT_EQ(OutputRefused(At(name(1)), EndsInHtm).reason, c.within);
    EXPECT_EQ(OutputRefused(At(name(40)), EndsInHtm).reason, c.within);
    EXPECT_EQ(OutputRefused(At(name(41)), EndsInHtm).reason, Reason::kNone);
    const int fd = ::open(At(name(41)).c_str(), O_WRONLY | O_CLOEXEC);
    EXPECT_EQ(fd < 0 ? errno : 0, ELOOP);
    if (fd >= 0) ::close(fd);
  }
}

TEST_F(OutputNameTest, WithoutAPageTestOnlySecondNamesAreRefused) {
  for (const char* name : {"index.htm", "tested.lst", "chain.lst", "notes.lst", "list.txt"}) {
    EXPECT_FALSE(OutputRefused(At(name), nullptr)) << name;
  }
  for (const char* name : {"hard.lst", "shared.lst", "to-shared.lst"}) {
    EXPECT_EQ(OutputRefused(At(name), nullptr).reason, Reason::kHardLinks) << name;
  }
}

}  // namespace
}  // namespace webtrawl::platform
