/*
 * Checks the two directory-name steps by table: first the removal of dot segments, then the
 * folding of climbs that re-enter the working directory. Each row goes through the form that
 * returns a new string, which calls the in-place one, so both are exercised.
 */
#include "common/dot_segments.h"

#include <gtest/gtest.h>

namespace webtrawl {
namespace {

// A climb at the front is never removed by a later "..": "../a/b/../../../" drops b, then a, and
// the third ".." joins the first as "../../". An empty component counts as one, so "a//../" gives
// "a/".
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

// Matching starts at the outermost directory left: "../../doc/specs/" folds doc, stops at specs
// against api, and keeps one climb. Four climbs from three components fold nothing.
TEST(FoldReentry, GoesBackDownIntoTheWorkingDirectoryOnly) {
  struct Case {
    const char* directory;
    const char* working_directory;
    const char* folded;
  } cases[] = {
      {"", "usr/doc/api", ""},
      {"x/", "usr/doc/api", "x/"},
      {"x/../", "usr/doc/api", "x/../"},  // only climbs at the front are looked at
      {"../api/", "usr/doc/api", ""},
      {"../api/x/", "usr/doc/api", "x/"},
      {"../specs/", "usr/doc/api", "../specs/"},
      {"../Api/", "usr/doc/api", "../Api/"},  // case counts
      {"../apix/", "usr/doc/api", "../apix/"},
      {"../", "usr/doc/api", "../"},
      {"../../doc/api/", "usr/doc/api", ""},
      {"../../doc/specs/", "usr/doc/api", "../specs/"},
      {"../../doc/", "usr/doc/api", "../"},
      {"../../other/api/", "usr/doc/api", "../../other/api/"},
      {"../../../usr/doc/api/a/", "usr/doc/api", "a/"},
      {"../../../../usr/doc/api/", "usr/doc/api", "../../../../usr/doc/api/"},
      {"../api/", "", "../api/"},  // the root, or a directory that could not be had
      {"../api//", "/usr//doc/api/", "/"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FoldReentry(c.directory, c.working_directory), c.folded)
        << c.directory << " from " << c.working_directory;
  }
}

}  // namespace
}  // namespace webtrawl
