/*
 * Checks the baseline's text form from both sides: the exact bytes of single keys and of a whole
 * file, then that the parser takes back what the writer gives and refuses malformed lines. The
 * expected strings are spelled out instead of being built with the code under test, so a change of
 * format shows up here.
 */
#include "ci/baseline.h"

#include <gtest/gtest.h>

namespace webtrawl::ci {
namespace {

TEST(BaselineKey, IsPageLinkAndKindWithTheBytesThatWouldBreakALineEscaped) {
  EXPECT_EQ(BaselineKey("index.htm", "gone.htm", Kind::kMissingFile),
            "index.htm\tgone.htm\tmissing-file");
  // Empty names still leave both tabs in place, so the line keeps its three fields.
  EXPECT_EQ(BaselineKey("", "", Kind::kMissingFile), "\t\tmissing-file");
  // Covers each kind of escape at once, with E9h as the byte above 7Fh that must pass through
  // unchanged.
  EXPECT_EQ(BaselineKey("a\tb.htm", "x\ny\rz\\w\x01\x7f\xe9.htm", Kind::kMissingFragment),
            "a\\tb.htm\tx\\ny\\rz\\\\w\\x01\\x7f\xe9.htm\tmissing-fragment");
  // A page whose name begins with "#" does not make its line a comment.
  EXPECT_EQ(BaselineKey("#a#.htm", "#x", Kind::kMissingFragment),
            "\\x23a#.htm\t#x\tmissing-fragment");
  // An escape written out is not the byte it stands for.
  EXPECT_NE(BaselineKey("a", "\\t", Kind::kMissingFile),
            BaselineKey("a", "\t", Kind::kMissingFile));
}

TEST(BaselineText, IsTheHeaderThenEachKeyOnceSortedByByte) {
  EXPECT_EQ(BaselineText({}), kBaselineHeader);
  // "B" sorts before "a" because the order is by byte value (42h before 61h), with no folding of
  // case.
  EXPECT_EQ(BaselineText({"b\tx\tmissing-file", "a\tz\tmissing-file", "b\tx\tmissing-file",
                          "B\tx\tmissing-file"}),
            std::string(kBaselineHeader) +
                "B\tx\tmissing-file\na\tz\tmissing-file\nb\tx\tmissing-file\n");
  // The header has to start with "#" for the parser to skip it, and its only line feed must be its
  // last byte, or the rest would be read as a problem line.
  EXPECT_TRUE(std::string_view(kBaselineHeader).starts_with("# "));
  EXPECT_EQ(std::string_view(kBaselineHeader).find('\n'),
            std::string_view(kBaselineHeader).size() - 1);
}

TEST(ParseBaseline, ReadsBackWhatBaselineTextWrites) {
  const std::vector<std::string> keys = {
      BaselineKey("index.htm", "gone.htm", Kind::kMissingFile),
      BaselineKey("a\tb.htm", "x\ny#\xe9", Kind::kMissingFragment),
      BaselineKey("", "", Kind::kUnreadableFile),
      BaselineKey("#.htm", "x.htm", Kind::kMissingFile),
  };
  // Compared as a set, since the text is sorted and the keys above are not. The keys hold a tab, a
  // line feed and a leading "#", which would each break the line if written raw.
  std::set<std::string> read;
  std::string error;
  ASSERT_TRUE(ParseBaseline(BaselineText(keys), read, error)) << error;
  EXPECT_EQ(read, std::set<std::string>(keys.begin(), keys.end()));
  // Line ends of Windows, comments, empty lines and no line end at the end.
  read.clear();
  ASSERT_TRUE(
      ParseBaseline("# mine\r\n\r\nindex.htm\tgone.htm\tmissing-file\r\n\n"
                    "a.htm\t#x\tmissing-fragment",
                    read, error))
      << error;
  EXPECT_EQ(read, (std::set<std::string>{"index.htm\tgone.htm\tmissing-file",
                                         "a.htm\t#x\tmissing-fragment"}));
}

TEST(ParseBaseline, RefusesALineWithoutThreeFieldsOrWithAnUnknownKind) {
  const struct {
    std::string_view text;
    std::string_view error;
  } cases[] = {
      {"index.htm gone.htm missing-file\n", "line 1: not PAGE<tab>LINK<tab>KIND"},
      {"# c\na\tb\n", "line 2: not PAGE<tab>LINK<tab>KIND"},
      {"a\tb\tc\tmissing-file\n", "line 1: not PAGE<tab>LINK<tab>KIND"},
      {"a\tb\tmissing-file\na\tb\tmissing\n", "line 2: unknown kind \"missing\""},
      {"a\tb\t\n", "line 1: unknown kind \"\""},
  };
  for (const auto& c : cases) {
    // An entry is there beforehand to show that a failed parse neither clears the set nor adds to
    // it, even in the case where a good line comes before the bad one.
    std::set<std::string> keys = {"kept"};
    std::string error;
    EXPECT_FALSE(ParseBaseline(c.text, keys, error)) << c.text;
    EXPECT_EQ(error, c.error);
    EXPECT_EQ(keys, std::set<std::string>{"kept"});
  }
}

}  // namespace
}  // namespace webtrawl::ci
