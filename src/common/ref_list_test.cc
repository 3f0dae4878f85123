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

// Appended entries follow those already there, with texts of their own, however the list they
// come from stored them.
TEST(RefList, AppendCopiesEntriesAfterThoseThere) {
  RefList from;
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 300; ++i) {
    texts.push_back(i % 50 == 0 ? std::string() : std::string(i % 90, 'q') + std::to_string(i));
    from.push_back({texts.back(), static_cast<std::uint32_t>(i + 7)});
  }
  RefList to;
  to.push_back({"before", 1});
  to.Append(from);
  to.Append(RefList());
  to.push_back({"after", 2});
  from = {};
  ASSERT_EQ(to.size(), texts.size() + 2);
  EXPECT_EQ(to[0].text, "before");
  for (std::size_t i = 0; i < texts.size(); ++i) {
    EXPECT_EQ(to[i + 1].text, texts[i]) << i;
    EXPECT_EQ(to[i + 1].line, i + 7) << i;
  }
  EXPECT_EQ(to.back().text, "after");
}

// A list moved from takes entries of its own: they land in no storage of the list it moved to.
TEST(RefList, AListMovedFromStartsAfresh) {
  RefList from;
  from.push_back({"a.htm", 1});
  RefList to = std::move(from);
  EXPECT_TRUE(
      from.empty());  // NOLINT(bugprone-use-after-move): what a moved list holds is the point
  from.push_back({"bbbbb", 2});
  to.push_back({"ddddd", 4});
  RefList assigned;
  assigned = std::move(from);
  from.push_back({"ccccc", 3});
  assigned.push_back({"eeeee", 5});
  EXPECT_EQ(to[0].text, "a.htm");
  EXPECT_EQ(to[1].text, "ddddd");
  EXPECT_EQ(assigned[0].text, "bbbbb");
  EXPECT_EQ(assigned[1].text, "eeeee");
  EXPECT_EQ(from[0].text, "ccccc");
  EXPECT_EQ(from.size(), 1u);
}

// A cleared list is empty and is filled again like a new one; a small one keeps its storage, and
// one that grew large lets the excess go, with its texts as good either way.
TEST(RefList, ClearedListsAreFilledAgainAsNew) {
  for (const std::size_t count : {3u, 40u, 5000u}) {
    SCOPED_TRACE(count);
    RefList list;
    for (std::size_t round = 0; round < 3; ++round) {
      std::vector<std::string> texts;
      for (std::size_t i = 0; i < count; ++i) {
        texts.push_back(std::to_string(round) + "/p" + std::to_string(i * 7919) + ".htm");
        list.push_back({texts.back(), static_cast<std::uint32_t>(i + 1)});
      }
      ASSERT_EQ(list.size(), count);
      for (std::size_t i = 0; i < count; ++i) ASSERT_EQ(list[i].text, texts[i]) << i;
      const char* const first = list[0].text.data();
      list.Clear();
      EXPECT_TRUE(list.empty());
      list.push_back({"again.htm", 1});
      ASSERT_EQ(list[0].text, "again.htm");
      if (count == 3) {
        EXPECT_EQ(list[0].text.data(), first);  // the one chunk, used again
      }
      list.Clear();
    }
  }
}

// A look for a text among a list's entries agrees with comparing the texts, for entries pushed
// and appended alike: texts that differ only past their head, only in length, in zero bytes a
// short head is filled with, or only in their head.
TEST(RefList, SameTextAgreesWithTheTexts) {
  using namespace std::string_literals;
  const std::vector<std::string> texts = {
      ""s,
      "a"s,
      "a\0"s,
      "ab"s,
      "ab\0\0"s,
      "abc"s,
      "abcd"s,
      "abce"s,
      "abcde"s,
      "abcdf"s,
      "xbcde"s,
      "abcd\0"s,
      "s0"s,
      "s1"s,
      "section-10"s,
      "section-11"s,
      "section-1"s,
      "tection-10"s,
      std::string(300, 'q'),
      std::string(299, 'q') + "r",
  };
  RefList pushed;
  for (const std::string& text : texts) pushed.push_back({text, 1, 0xFFFFFFFF});
  RefList appended;
  appended.push_back({"before", 1});
  appended.Append(pushed);
  for (std::size_t i = 0; i < texts.size(); ++i) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(testing::Message() << "entry " << i << ", text of " << text.size() << " bytes");
      const bool same = texts[i] == text;
      EXPECT_EQ(SameText(pushed[i], text, TextHead(text)), same);
      EXPECT_EQ(SameText(appended[i + 1], text, TextHead(text)), same);
    }
  }
}

}  // namespace
}  // namespace webtrawl
