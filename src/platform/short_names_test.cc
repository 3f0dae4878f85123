#include "platform/short_names.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace webtrawl::platform {
namespace {

TEST(ShortNamesTest, AliasesFollowTheUsualForm) {
  struct Case {
    std::vector<std::string> names;
    std::vector<std::string> shorts;
  } cases[] = {
      {{"index.htm"}, {"INDEX.HTM"}},
      {{"Page.html"}, {"PAGE~1.HTM"}},
      {{"long file name.html"}, {"LONGFI~1.HTM"}},
      {{".bashrc"}, {"BASHRC~1"}},
      {{"a+b[1].txt"}, {"A_B_1_~1.TXT"}},
      {{"x.tar.gz"}, {"XTAR~1.GZ"}},
      {{"\xE9t\xE9.htm"}, {"\xE9T\xE9.HTM"}},
      // Numbered in sorted order, whatever the directory order.
      {{"longname2.html", "longname1.html"}, {"LONGNA~2.HTM", "LONGNA~1.HTM"}},
      // A real 8.3 name keeps its short name; the alias moves past it.
      {{"longname1.html", "LONGNA~1.HTM"}, {"LONGNA~2.HTM", "LONGNA~1.HTM"}},
      {{"abcdefgh1", "abcdefgh2", "abcdefgh3", "abcdefgh4", "abcdefgh5", "abcdefgh6", "abcdefgh7",
        "abcdefgh8", "abcdefgh9", "abcdefgh10"},
       {"ABCDEF~1", "ABCDEF~3", "ABCDEF~4", "ABCDEF~5", "ABCDEF~6", "ABCDEF~7", "ABCDEF~8",
        "ABCDEF~9", "ABCDE~10", "ABCDEF~2"}},
  };
  // In the ten-name case "abcdefgh10" sorts right behind "abcdefgh1" and so gets ~2, which pushes
  // "abcdefgh9" to ~10 and shortens its base by one letter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.names[0]);
    EXPECT_EQ(ShortNames(c.names), c.shorts);
  }
}

// Many names that share their first letters: each gets the smallest number free for its cut
// base, the numbers running on past 9 and 99 with the base cut shorter, around the 8.3 names that
// hold some of the aliases already and past aliases that another base cut to the same letters
// took.
TEST(ShortNamesTest, LongFamiliesTakeEveryNumberInTurn) {
  std::vector<std::string> names;
  for (int i = 1; i <= 120; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "abcdefgh%03d.xyz", i);
    names.push_back(name);
  }
  names.push_back("ABCDE~12.XYZ");   // a real 8.3 name: no alias takes it
  names.push_back("abcdefzz.xyzz");  // the same stem and extension, sorted after the others
  names.push_back("abcdefgh-.xyz");  // sorted first: "-" comes before "0"
  const std::vector<std::string> shorts = ShortNames(names);
  std::map<std::string, std::string> alias_of;
  for (std::size_t i = 0; i < names.size(); ++i) alias_of[names[i]] = shorts[i];
  const struct {
    const char* name;
    const char* alias;
  } cases[] = {
      {"abcdefgh-.xyz", "ABCDEF~1.XYZ"},   {"abcdefgh001.xyz", "ABCDEF~2.XYZ"},
      {"abcdefgh008.xyz", "ABCDEF~9.XYZ"}, {"abcdefgh009.xyz", "ABCDE~10.XYZ"},
      {"abcdefgh010.xyz", "ABCDE~11.XYZ"}, {"abcdefgh011.xyz", "ABCDE~13.XYZ"},
      {"abcdefgh096.xyz", "ABCDE~98.XYZ"}, {"abcdefgh097.xyz", "ABCDE~99.XYZ"},
      {"abcdefgh098.xyz", "ABCD~100.XYZ"}, {"abcdefgh120.xyz", "ABCD~122.XYZ"},
      {"ABCDE~12.XYZ", "ABCDE~12.XYZ"},    {"abcdefzz.xyzz", "ABCD~123.XYZ"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(alias_of[c.name], c.alias);
  }
  EXPECT_EQ(std::set<std::string>(shorts.begin(), shorts.end()).size(), shorts.size());
}

TEST(ShortNamesTest, Valid83) {
  for (const char* name : {"A", "index.htm", "12345678.123", "a-b_c.$$$", "\xE9.x"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(IsValid83(name));
  }
  // Among these, ".htm" fails for its empty base, "a." for its empty extension and "a.html" for a
  // fourth extension character.
  for (const char* name :
       {"", ".", "..", "123456789", "a.html", "a b", "a.b.c", ".htm", "a.", "a+b", "a;b"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(IsValid83(name));
  }
}

TEST(ShortNamesTest, ClassicMatch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "INDEX.HTM", true},
      {"*.*", "SUB", true},
      {"*", "SUB", true},
      {"*", "INDEX.HTM", false},
      {"*.htm", "INDEX.HTM", true},
      {"in*.h*", "INDEX.HTM", true},
      {"A?.HTM", "A.HTM", true},
      {"A?.HTM", "AB.HTM", true},
      {"A?.HTM", "ABC.HTM", false},
      {"???", "AB", true},
      {"index.htm", "INDEX.HTM", true},
      {"*.", "SUB", true},
      {"*.", "A.B", false},
      {"LONGNA~?.HTM", "LONGNA~1.HTM", true},
  };
  for (const Case& c : cases) {
    // The std::string makes "+" join text; two plain char pointers could not be added.
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(MatchShort(c.pattern, c.name), c.match);
  }
}

TEST(ShortNamesTest, LongMatch) {
  struct Case {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*", "a.b.c", true},
      {"*.*", "abc", true},
      {"*.*", "a.b", true},
      {"*.html", "page.html", true},
      {"*.htm", "page.html", false},
      {"*.HTML", "page.html", false},
      {"p?ge.*", "page.html", true},
      {"page.*", "page", true},
      {"a?", "a", true},
      {"a?.txt", "a.txt", true},
      {"a?c", "abbc", false},
      {"*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
  };
  // The last case has many ways to place its stars and fails on all of them, so it would run very
  // long if partial results were not remembered.
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pattern) + " " + c.name);
    EXPECT_EQ(MatchLong(c.pattern, c.name), c.match);
  }
}

}  // namespace
}  // namespace webtrawl::platform
