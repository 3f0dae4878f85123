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

// The same answers as searching an upper-cased copy, at every place and on every overlap.
TEST(ContainsUpper, AnswersAsTheSearchOfAnUpperCasedCopy) {
  for (const char* s : {"",
                        "file:",
                        "FILE:",
                        "x-File:/y",
                        "fil",
                        "fileFILE:",
                        "ffile:",
                        "file",
                        "FILE;",
                        "a:file:",
                        "\xe9"
                        "file:",
                        "fi le:",
                        ":",
                        "e:file:",
                        ":::::FILE",
                        "a:b:c:fIlE:",
                        "http://h/d/very/long/path/x.htm:",
                        "http://h/d/very/long/path/file:x",
                        "file:file:",
                        "FILE",
                        "x/",
                        "fi/e/"}) {
    for (const char* word : {"FILE:", "F", "", ":", "E/", "e:"}) {
      SCOPED_TRACE(std::string(s) + " / " + word);
      EXPECT_EQ(ContainsUpper(s, word), UpStr(s).find(word) != std::string::npos);
    }
  }
}

// Equal texts of every length up to past the widest load, and texts that differ in one byte
// anywhere or in their length only.
TEST(SameBytes, IsEqualityOfLengthAndEveryByte) {
  for (std::size_t n = 0; n <= 40; ++n) {
    const std::string a(n, 'm');
    std::string b = a;  // equal, elsewhere in memory
    EXPECT_TRUE(SameBytes(a, b)) << n;
    EXPECT_FALSE(SameBytes(a, a + 'm')) << n;
    for (std::size_t at = 0; at < n; ++at) {
      b[at] = 'n';
      EXPECT_FALSE(SameBytes(a, b)) << n << " " << at;
      EXPECT_FALSE(SameBytes(b, a)) << n << " " << at;
      b[at] = 'm';
    }
  }
  // Only the bytes inside count: a view into a longer text is compared as itself.
  const std::string text = "p1.htm#s0p1.htm#s1";
  EXPECT_TRUE(SameBytes(std::string_view(text).substr(0, 8), std::string_view(text).substr(9, 8)));
  EXPECT_FALSE(SameBytes(std::string_view(text).substr(0, 9), std::string_view(text).substr(9, 9)));
}

}  // namespace
}  // namespace webtrawl
