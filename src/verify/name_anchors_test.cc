/*
 * Checks that stripping the marks leaves anchors the registry can still find, and that a fragment
 * picks ids before names and the written form before the decoded one.
 */
#include "verify/name_anchors.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_node.h"
#include "verify/registry.h"

namespace webtrawl::verify {
namespace {

RefList AnchorsOf(const std::vector<std::string>& texts) {
  RefList list;
  std::uint32_t line = 1;
  for (const std::string& text : texts) list.push_back({.text = text, .line = line++});
  return list;
}

// The marks come off, and what is left is found as any anchor is: the heads the list keeps
// still fit the texts.
TEST(NameAnchors, MarksComeOffAndTheTextsAreFound) {
  using namespace std::string_literals;
  FileNode node;
  // The s suffix keeps the NUL in each string's length; a plain literal would end at it and carry
  // no mark. The lone NUL becomes an empty text, found at index 3.
  node.anchors = AnchorsOf({"a\0"s, "id"s, "long name\0"s, "\0"s, "x"s});
  // The stale 7 must vanish, since the list is emptied before it is filled.
  std::vector<std::uint32_t> names = {7};
  TakeNameMarks(node.anchors, names);
  EXPECT_EQ(names, (std::vector<std::uint32_t>{0, 2, 3}));
  Registry registry;
  EXPECT_EQ(registry.FirstAnchor(node, "a"), 0);
  EXPECT_EQ(registry.FirstAnchor(node, "long name"), 2);
  EXPECT_EQ(registry.FirstAnchor(node, ""), 3);
  EXPECT_EQ(registry.FirstAnchor(node, "x"), 4);
  EXPECT_EQ(node.anchors[2].text, "long name");
}

TEST(NameAnchors, AnIdBeforeANameAsWrittenThenDecoded) {
  struct Case {
    std::vector<std::string> anchors;
    std::vector<std::uint32_t> names;
    std::string fragment, decoded;
    long found;
  };
  // In the fifth case the id at 2 wins over the id at 1, because the fragment as written is tried
  // against all ids before its decoded form. In the sixth, the decoded id at 0 beats the exact
  // name at 1.
  const std::vector<Case> cases = {
      {{"x", "x"}, {0}, "x", "x", 1},
      {{"x", "x"}, {1}, "x", "x", 0},
      {{"x", "x"}, {0, 1}, "x", "x", 0},
      {{"a%20b", "a b"}, {0}, "a%20b", "a b", 1},
      {{"a%20b", "a b", "a%20b"}, {0}, "a%20b", "a b", 2},
      {{"a b", "a%20b"}, {1}, "a%20b", "a b", 0},
      {{"a b", "a%20b"}, {0, 1}, "a%20b", "a b", 1},
      {{"a b"}, {0}, "a%20b", "a b", 0},
      {{"y"}, {0}, "x", "x", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fragment + " in " + std::to_string(c.anchors.size()));
    const RefList anchors = AnchorsOf(c.anchors);
    EXPECT_EQ(BrowserAnchor(anchors, c.names, c.fragment, c.decoded), c.found);
  }
}

}  // namespace
}  // namespace webtrawl::verify
