#include "common/ref_list.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webtrawl {
namespace {

// Texts of every length, the empty one and ones longer than any chunk included, keep their bytes
// while thousands more are added after them.
TEST(RefList, KeepsEveryTextWhileMoreAreAdded) {
  RefList list;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 5000; ++i) {
    const std::size_t length = i == 77 ? 200000 : (i * 37) % 300;
    texts.push_back(std::string(length, static_cast<char>('a' + i % 26)) + std::to_string(i));
    if (i % 500 == 0) texts.back().clear();
    std::string scratch = texts.back();  // the list must not point at what it was handed
    list.push_back({scratch, static_cast<std::uint32_t>(i + 1)});
    scratch.assign(scratch.size(), '#');
  }
  ASSERT_EQ(list.size(), texts.size());
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(list[i].text, texts[i]) << i;
    EXPECT_EQ(list[i].line, i + 1);
  }
}

// A copy has texts of its own; a moved list keeps its texts where they were; a list assigned
// empty is empty.
TEST(RefList, CopiesMovesAndEmpties) {
  auto list = std::make_unique<RefList>();
  list->push_back({"first.htm", 1});
  list->push_back({"second.htm#x", 2});
  const char* const where = (*list)[1].text.data();
  RefList copy = *list;
  RefList moved = std::move(*list);
  list.reset();
  ASSERT_EQ(copy.size(), 2u);
  EXPECT_EQ(copy[1].text, "second.htm#x");
  EXPECT_NE(copy[1].text.data(), where);
  EXPECT_EQ(moved[1].text.data(), where);
  EXPECT_EQ(moved[0].text, "first.htm");
  moved = {};
  EXPECT_TRUE(moved.empty());
  EXPECT_EQ(copy[0].text, "first.htm");
}

}  // namespace
}  // namespace webtrawl
