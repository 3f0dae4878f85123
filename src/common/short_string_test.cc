#include "common/short_string.h"

#include <gtest/gtest.h>

namespace webtrawl {
namespace {

TEST(HexValue, DigitsOfEitherCase) {
  EXPECT_EQ(HexValue('0'), 0);
  EXPECT_EQ(HexValue('9'), 9);
  EXPECT_EQ(HexValue('a'), 10);
  EXPECT_EQ(HexValue('F'), 15);
  EXPECT_EQ(HexValue('g'), -1);
  EXPECT_EQ(HexValue('/'), -1);
  EXPECT_EQ(HexValue(':'), -1);
  EXPECT_EQ(HexValue('@'), -1);
  EXPECT_EQ(HexValue('\xff'), -1);
}

TEST(SameUpper, FoldsOnlyAToZOnBothSides) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  for (const Case& c :
       {Case{"nul", "NUL", true}, Case{"NUL", "nul", true}, Case{"nUl", "NuL", true},
        Case{"NUL", "NUL.", false}, Case{"", "", true}, Case{"a~1", "A~1", true},
        Case{"\xe9", "\xc9", false}, Case{"[", "{", false}}) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(SameUpper(c.a, c.b), c.same);
  }
}

}  // namespace
}  // namespace webtrawl
