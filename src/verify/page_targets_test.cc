#include "verify/page_targets.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

namespace webtrawl::verify {
namespace {

struct Tables {
  // Keeps `part`, a link of `page`, for `node`.
  void Add(const std::string& part, FileNode* node, bool treble_dot = false) {
    targets.Add(*page, part, PageTargets::Hash(part), {node, treble_dot});
  }
  const PageTargets::Target* Find(std::string_view part) const {
    return targets.Find(*page, part, PageTargets::Hash(part));
  }
  FileNode* NodeOf(std::string_view part) const {
    const PageTargets::Target* target = Find(part);
    return target == nullptr ? nullptr : target->node;
  }
  PageTargets targets;
  std::deque<FileNode> pages = std::deque<FileNode>(2);
  const FileNode* page = &pages[0];  // whose links are added and looked for
};

// Long parts that differ only in their middle share a hash, and are still told apart by their
// bytes; so are parts one byte longer or shorter, and a part that is a prefix of another.
TEST(PageTargets, FindsEachPartByItsBytes) {
  const std::string middle(40, 'x');
  const std::vector<std::string> parts = {
      "a.htm",
      "b.htm",
      "a.htm#",
      "a.ht",
      "../a.htm",
      "dir/a.htm",
      "d/" + middle + "1" + middle + "/page.html",
      "d/" + middle + "2" + middle + "/page.html",
      "d/" + middle + "3" + middle + "/page.html",
      "12345678",
      "123456789",
      "1234567",
  };
  Tables t;
  std::deque<FileNode> nodes(parts.size());
  for (std::size_t i = 0; i < parts.size(); ++i) {
    EXPECT_EQ(t.Find(parts[i]), nullptr) << parts[i];
    t.Add(parts[i], &nodes[i], i % 2 == 1);
  }
  for (std::size_t i = 0; i < parts.size(); ++i) {
    SCOPED_TRACE(parts[i]);
    const PageTargets::Target* target = t.Find(parts[i]);
    ASSERT_NE(target, nullptr);
    EXPECT_EQ(target->node, &nodes[i]);
    EXPECT_EQ(target->treble_dot, i % 2 == 1);
  }
  // A part kept already keeps its first target.
  FileNode other;
  t.Add(parts[0], &other, true);
  EXPECT_EQ(t.NodeOf(parts[0]), &nodes[0]);
  EXPECT_FALSE(t.Find(parts[0])->treble_dot);
  EXPECT_EQ(t.Find("c.htm"), nullptr);
  EXPECT_EQ(t.Find("d/" + middle + "4" + middle + "/page.html"), nullptr);
}

// A file of many links: the table grows and keeps every part, and a node that is null (a name
// that resolves to nothing) is not kept.
TEST(PageTargets, GrowsAndKeepsEveryPart) {
  Tables t;
  std::deque<FileNode> nodes(1000);
  for (int i = 0; i < 1000; ++i) t.Add("p" + std::to_string(i) + ".htm", &nodes[i]);
  t.Add("none.htm", nullptr);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_EQ(t.NodeOf("p" + std::to_string(i) + ".htm"), &nodes[i]) << i;
  }
  EXPECT_EQ(t.Find("none.htm"), nullptr);
}

// Emptied, the table holds nothing of what it held, even after it grew, and the same parts are
// kept anew for other nodes (another file's links name other files).
TEST(PageTargets, ForgetEmptiesItWhateverItsSize) {
  Tables t;
  std::deque<FileNode> nodes(60);
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    for (int i = 0; i < 30; ++i) {
      const std::string part = "c" + std::to_string(i) + ".htm";
      EXPECT_EQ(t.Find(part), nullptr) << part;
      t.Add(part, &nodes[30 * round + i]);
    }
    for (int i = 0; i < 30; ++i) {
      EXPECT_EQ(t.NodeOf("c" + std::to_string(i) + ".htm"), &nodes[30 * round + i]) << i;
    }
    t.targets.Forget();
  }
}

// The table is one page's: given another page, it finds nothing of the first, and once it keeps
// a part of the other page it has let go of the first page's parts, though no one emptied it.
// The parts are its own copies: the texts they were made of can change or go.
TEST(PageTargets, HoldsOnePagesOwnCopiesOfItsParts) {
  Tables t;
  FileNode a_node, b_node, other_node;
  std::string text = "b.txt";
  t.Add(text, &b_node);
  for (int i = 0; i < 8; ++i) t.Add("p" + std::to_string(i) + ".htm", &a_node);
  text = "x.txt";
  EXPECT_EQ(t.NodeOf("b.txt"), &b_node);
  EXPECT_EQ(t.Find("x.txt"), nullptr);
  t.page = &t.pages[1];
  EXPECT_EQ(t.Find("b.txt"), nullptr);
  t.Add("c.txt", &other_node);
  EXPECT_EQ(t.NodeOf("c.txt"), &other_node);
  EXPECT_EQ(t.Find("b.txt"), nullptr);
  t.page = &t.pages[0];
  EXPECT_EQ(t.Find("b.txt"), nullptr);
  EXPECT_EQ(t.Find("c.txt"), nullptr);
}

// A page of more distinct targets than the table takes keeps the first ones; the rest are not
// found, and are looked up in the registry as any new part is.
TEST(PageTargets, APageOfVeryManyTargetsKeepsTheFirst) {
  Tables t;
  constexpr int kParts = 20000;
  std::deque<FileNode> nodes(kParts);
  for (int i = 0; i < kParts; ++i) t.Add("p" + std::to_string(i) + ".htm", &nodes[i]);
  int kept = 0;
  for (int i = 0; i < kParts; ++i) {
    FileNode* node = t.NodeOf("p" + std::to_string(i) + ".htm");
    if (node == nullptr) continue;
    ASSERT_EQ(node, &nodes[i]) << i;
    ASSERT_EQ(i, kept) << "kept after one that was not";
    ++kept;
  }
  EXPECT_GE(kept, 1000);
  EXPECT_LT(kept, kParts);
}

// On a run whose pages link to other files only, the table stops being worth it once it has kept
// enough parts without a hit, and is tried again on one page in a number; on a run with a hit for
// every few parts kept it stays worth it.
TEST(PageTargets, IsUsefulWhileTheRunFindsRepeats) {
  std::deque<FileNode> nodes(8);
  auto page = [&](Tables& t, int page_number, int hits) {
    for (int i = 0; i < 8; ++i) {
      t.Add("p" + std::to_string(page_number) + "_" + std::to_string(i) + ".htm", &nodes[i]);
    }
    for (int i = 0; i < hits; ++i) t.targets.CountHit();
    t.targets.Forget();
  };
  Tables none;
  int pages = 0;
  while (none.targets.Useful() && pages < 1000) page(none, pages++, 0);
  EXPECT_GE(pages, 8);
  EXPECT_LT(pages, 1000);
  int useless = 0;
  while (!none.targets.Useful() && useless < 1000) {
    none.targets.Forget();
    ++useless;
  }
  EXPECT_GE(useless, 8);
  EXPECT_LT(useless, 1000);

  Tables some;
  for (int p = 0; p < 1000; ++p) {
    ASSERT_TRUE(some.targets.Useful()) << p;
    page(some, p, 1);
  }
}

}  // namespace
}  // namespace webtrawl::verify
