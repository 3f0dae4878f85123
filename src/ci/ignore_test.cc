/*
 * Runs the glob matcher, the ignore rules built on it and the parser of kind names over tables of
 * small cases. Each table row carries its expected answer, and a failed check prints the row's
 * input, so a new rule of matching usually needs just one more row. A separate test guards the
 * running time of patterns with many stars.
 */
#include "ci/ignore.h"

#include <gtest/gtest.h>

namespace webtrawl::ci {
namespace {

struct GlobCase {
  std::string_view pattern;
  std::string_view text;
  bool matches;
};

TEST(GlobMatch, MatchesTheWholeTextWithStarsQuestionMarksSetsAndEscapes) {
  // The patterns are C++ literals, so "\\*" is two bytes, a backslash and a star. Several rows
  // come in pairs that differ in one byte, to show both sides of a rule.
  const GlobCase cases[] = {
      {"", "", true},
      {"", "a", false},
      {"gone.htm", "gone.htm", true},
      {"gone.htm", "gone.html", false},
      {"gone.htm", "x/gone.htm", false},
      {"Gone.htm", "gone.htm", false},
      // A star takes any run, "/" and "#" included, and nothing.
      {"*", "", true},
      {"*", "a/b#c", true},
      {"api/*", "api/x/y.htm#top", true},
      {"api/*", "apix/y.htm", false},
      {"*.pdf", "docs/a.pdf", true},
      {"*.pdf", "docs/a.pdf.htm", false},
      {"*#*", "b.htm#top", true},
      {"*#*", "b.htm", false},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYc", true},
      {"a*b*c", "aXcYb", false},
      {"**x", "abx", true},
      // A star that must give back what it took.
      {"*ab", "aab", true},
      {"*aab", "aaab", true},
      {"a*", "b", false},
      {"?", "", false},
      {"?", "\xe9", true},
      {"??.htm", "ab.htm", true},
      {"??.htm", "abc.htm", false},
      {"[abc].htm", "b.htm", true},
      {"[abc].htm", "d.htm", false},
      {"[a-c]x", "cx", true},
      {"[a-c]x", "dx", false},
      {"[!a-c]x", "dx", true},
      {"[!a-c]x", "ax", false},
      {"[]]", "]", true},
      {"[a-]", "-", true},
      // A "[" that is never closed is itself.
      {"a[b", "a[b", true},
      {"a[b", "ab", false},
      {"\\*", "*", true},
      {"\\*", "x", false},
      {"\\?x", "?x", true},
      {"x\\", "x\\", true},
  };
  for (const GlobCase& c : cases) {
    EXPECT_EQ(GlobMatch(c.pattern, c.text), c.matches)
        << "pattern \"" << c.pattern << "\" text \"" << c.text << "\"";
  }
}

TEST(GlobMatch, ManyStarsOverALongTextTakeNoExponentialTime) {
  // Backtracking star by star would try about 40^20 ways here.
  const std::string pattern = std::string(20, '*').insert(10, "a") + "b";
  std::string stars;
  for (int i = 0; i < 20; ++i) stars += "a*";
  // Each "a" after a star finds a match at once, and only the final "b" fails, at the end of the
  // text. Going back to the last star alone keeps this to about one pass.
  EXPECT_FALSE(GlobMatch(stars + "b", std::string(4000, 'a')));
  // This pattern is ten stars, an "a", ten stars and a "b", so runs of adjacent stars are covered
  // as well.
  EXPECT_FALSE(GlobMatch(pattern, std::string(4000, 'a')));
  // With a "b" at the end, the last star has to give way until that byte is reached.
  EXPECT_TRUE(GlobMatch(stars + "b", std::string(4000, 'a') + "b"));
}

TEST(IgnoreRules, LeaveOutByLinkTargetPageAndKind) {
  IgnoreRules rules;
  EXPECT_TRUE(rules.empty());
  rules.links = {"http*", "vendor/*"};
  rules.pages = {"old/*"};
  rules.kinds.set(static_cast<std::size_t>(Kind::kNotLowerCase));
  EXPECT_FALSE(rules.empty());
  const struct {
    Kind kind;
    std::string_view file, value, target;
    bool ignored;
  } cases[] = {
      {Kind::kMissingFile, "index.htm", "gone.htm", "gone.htm", false},
      {Kind::kMissingFile, "index.htm", "http.htm", "http.htm", true},
      // The link as written or its resolved target.
      {Kind::kMissingFile, "sub/a.htm", "../vendor/x.htm", "vendor/x.htm", true},
      {Kind::kMissingFile, "vendor/a.htm", "x.htm", "vendor/x.htm", true},
      {Kind::kMissingFragment, "a.htm", "#x", "vendor/x.htm#x", true},
      // A problem that is not about a link being followed has no target.
      {Kind::kRepeatedName, "a.htm", "vendor", "", false},
      {Kind::kMissingFile, "old/a.htm", "gone.htm", "old/gone.htm", true},
      {Kind::kMissingFile, "new/old/a.htm", "gone.htm", "new/old/gone.htm", false},
      {Kind::kNotLowerCase, "a.htm", "B.htm", "", true},
      {Kind::kNot83, "a.htm", "B.htm", "", false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(rules.Ignores(c.kind, c.file, c.value, c.target), c.ignored)
        << c.file << " " << c.value << " " << c.target;
  }
}

TEST(ParseIgnoreKinds, AddsKindsAndRefusesUnknownOrEmptyNames) {
  KindSet kinds;
  std::string error;
  ASSERT_TRUE(ParseIgnoreKinds("missing-fragment", kinds, error)) << error;
  ASSERT_TRUE(ParseIgnoreKinds("not-8.3,unused-name", kinds, error)) << error;
  // The names from both calls are present, so a second call adds to the set and does not replace
  // it.
  EXPECT_EQ(KindNames(kinds),
            (std::vector<std::string>{"missing-fragment", "not-8.3", "unused-name"}));
  // "local," starts with a valid name, which must not be kept once the empty one after it fails.
  // "all" is not the name of a kind and is refused here.
  for (const std::string_view bad : {"", "missing", "local,", "all"}) {
    KindSet kept = kinds;
    EXPECT_FALSE(ParseIgnoreKinds(bad, kept, error)) << bad;
    EXPECT_EQ(kept, kinds) << bad;
    // The wording checked is common to the messages for an empty and for an unknown name.
    EXPECT_NE(error.find("in --ignore-kind (kinds: missing-file, "), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace webtrawl::ci
