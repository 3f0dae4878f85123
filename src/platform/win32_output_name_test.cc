// The output rule where Windows answers: the file a name ends in, as the system reaches it, and
// how many names that file has.
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/output_name.h"

namespace webtrawl::platform {
namespace {

namespace fs = std::filesystem;
using Reason = OutputRefusal::Reason;

bool EndsInHtm(std::string_view name) {
  return name.size() >= 4 && name.substr(name.size() - 4) == ".htm";
}

class Win32OutputNameTest : public ::testing::Test {
 protected:
  Win32OutputNameTest() {
    for (int n = 0; root_.empty(); ++n) {
      const fs::path candidate =
          fs::temp_directory_path() /
          ("wtout" + std::to_string(::GetCurrentProcessId()) + "n" + std::to_string(n));
      if (fs::create_directory(candidate)) root_ = candidate;
    }
    File("index.htm");
    File("notes.txt");
    File("shared.txt");
    fs::create_directory(root_ / "sub");
  }
  ~Win32OutputNameTest() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  std::wstring At(const std::string& name) const { return (root_ / name).wstring(); }
  std::string Name(const std::string& name) const { return (root_ / name).string(); }
  void File(const std::string& name) { std::ofstream(root_ / name) << "text of " << name; }

  fs::path root_;
};

TEST_F(Win32OutputNameTest, PagesAndSecondNamesAreRefusedByTheirReason) {
  ASSERT_TRUE(::CreateHardLinkW(At("second.txt").c_str(), At("shared.txt").c_str(), nullptr));
  const struct {
    const char* name;
    Reason reason;
  } cases[] = {
      {"index.htm", Reason::kPageName},    // a page itself
      {"new.htm", Reason::kPageName},      // a page name where nothing stands yet
      {"list.txt", Reason::kNone},         // a new file
      {"notes.txt", Reason::kNone},        // a file with one name
      {"second.txt", Reason::kHardLinks},  // a file with two names
      {"shared.txt", Reason::kHardLinks},  // its other name
      {"sub", Reason::kNone},              // a folder, which the open refuses
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const OutputRefusal refusal = OutputRefused(Name(c.name), EndsInHtm);
    EXPECT_EQ(refusal.reason, c.reason);
    EXPECT_EQ(refusal.target, "");
    EXPECT_EQ(OutputRefused(At(c.name), EndsInHtm).reason, c.reason);
  }
  EXPECT_EQ(OutputRefused(Name("index.htm"), nullptr).reason, Reason::kNone);
}

// A link to a page is refused with the full name of the page it ends in, without the "\\?\".
TEST_F(Win32OutputNameTest, ALinkToAPageNamesThePage) {
  // Wine says it made the link and makes none.
  if (!::CreateSymbolicLinkW(At("result.lst").c_str(), At("index.htm").c_str(),
                             SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) ||
      ::GetFileAttributesW(At("result.lst").c_str()) == INVALID_FILE_ATTRIBUTES) {
    GTEST_SKIP() << "no symbolic links here";
  }
  const OutputRefusal refusal = OutputRefused(Name("result.lst"), EndsInHtm);
  EXPECT_EQ(refusal.reason, Reason::kLinkToPage);
  EXPECT_TRUE(refusal.target.ends_with("\\index.htm")) << refusal.target;
  EXPECT_FALSE(refusal.target.starts_with("\\\\?\\")) << refusal.target;
}

}  // namespace
}  // namespace webtrawl::platform
