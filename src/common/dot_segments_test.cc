#include "common/dot_segments.h"

#include <gtest/gtest.h>

namespace webtrawl {
namespace {

TEST(RemoveDotSegments, LeavesOneSpellingOfEachDirectory) {
  struct Case {
    const char* directory;
    const char* clean;
  } cases[] = {
      {"", ""},
      {"./", ""},
      {"a/", "a/"},
      {"a/./b/", "a/b/"},
      {"a/b/../", "a/"},
      {"a/../", ""},
      {"a/../../", "../"},
      {"../", "../"},
      {"../../a/../", "../../"},
      {"../a/b/../../../", "../../"},
      {"a//", "a//"},
      {"a//../", "a/"},
      {"//../", "/"},
      {".../", ".../"},
      {"..a/../", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(RemoveDotSegments(c.directory), c.clean) << c.directory;
  }
}

}  // namespace
}  // namespace webtrawl
