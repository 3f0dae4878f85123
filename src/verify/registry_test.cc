#include "verify/registry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace webtrawl::verify {
namespace {

// A node whose anchors are "a0", "a1", ... with the texts of `repeats` put back at the positions
// given: {3, 0} makes anchor 3 a second "a0".
FileNode& NodeWithAnchors(Registry& registry, const std::string& name, std::size_t count,
                          const std::vector<std::pair<std::size_t, std::size_t>>& repeats) {
  FileNode& node = registry.NewNode(name);
  std::vector<std::size_t> text_of(count);
  for (std::size_t i = 0; i < count; ++i) text_of[i] = i;
  for (auto [at, copy_of] : repeats) text_of[at] = copy_of;
  for (std::size_t i = 0; i < count; ++i) {
    const std::string text = "a" + std::to_string(text_of[i]);
    node.anchors.push_back({text, static_cast<std::uint32_t>(i + 1)});
  }
  return node;
}

// A file of up to 16 anchors is walked, a longer one looked up in an index: both find the first
// occurrence in source order.
TEST(Registry, FirstAnchorFindsTheFirstOccurrence) {
  struct Case {
    std::size_t count;
    std::vector<std::pair<std::size_t, std::size_t>> repeats;
    const char* text;
    long index;
  } cases[] = {
      {0, {}, "a0", -1},
      {1, {}, "a0", 0},
      {1, {}, "a1", -1},
      {4, {}, "a3", 3},
      {5, {}, "a4", 4},
      {5, {}, "a5", -1},
      {5, {{4, 0}}, "a0", 0},
      {5, {{3, 2}, {4, 2}}, "a2", 2},
      {5, {{1, 4}}, "a4", 1},
      {6, {}, "a5", 5},
      {6, {{5, 4}}, "a4", 4},
      {6, {{2, 5}}, "a5", 2},
      {16, {}, "a15", 15},
      {16, {}, "a16", -1},
      {16, {{15, 0}}, "a0", 0},
      {16, {{7, 2}, {15, 2}}, "a2", 2},
      {16, {{3, 12}}, "a12", 3},
      {17, {}, "a16", 16},
      {17, {}, "a0", 0},
      {17, {}, "a17", -1},
      {17, {{16, 0}}, "a0", 0},
      {17, {{5, 1}, {16, 1}}, "a1", 1},
      {17, {{2, 14}, {9, 14}}, "a14", 2},
      {17, {{16, 15}}, "a15", 15},
      {40, {{39, 20}, {30, 20}}, "a20", 20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " anchors, " << c.text);
    Registry registry;
    FileNode& node = NodeWithAnchors(registry, "p.htm", c.count, c.repeats);
    EXPECT_EQ(registry.FirstAnchor(node, c.text), c.index);
    // A second look gives the same answer.
    EXPECT_EQ(registry.FirstAnchor(node, c.text), c.index);
    // So does the index that the search for repeated anchors leaves behind.
    Registry paired;
    FileNode& again = NodeWithAnchors(paired, "p.htm", c.count, c.repeats);
    std::vector<std::size_t> next_equal;
    paired.NextEqualAnchors(again, next_equal);
    EXPECT_EQ(paired.FirstAnchor(again, c.text), c.index);
  }
}

TEST(Registry, FirstAnchorComparesExactly) {
  Registry registry;
  FileNode& small = NodeWithAnchors(registry, "s.htm", 3, {});
  FileNode& large = NodeWithAnchors(registry, "l.htm", 20, {});
  for (FileNode* node : {&small, &large}) {
    SCOPED_TRACE(node->name);
    EXPECT_EQ(registry.FirstAnchor(*node, "A1"), -1);
    EXPECT_EQ(registry.FirstAnchor(*node, "a1 "), -1);
    EXPECT_EQ(registry.FirstAnchor(*node, "a"), -1);
    EXPECT_EQ(registry.FirstAnchor(*node, ""), -1);
    EXPECT_EQ(registry.FirstAnchor(*node, "a2"), 2);
  }
}

// Anchors that share their first bytes, their length or both, short and long, walked and indexed:
// each text finds its own first anchor, and a text that only begins like one finds none.
TEST(Registry, FirstAnchorTellsApartTextsThatBeginAlike) {
  const std::vector<std::string> texts = {std::string("ab\0", 3),
                                          "abc",
                                          "abcd",
                                          "abcde",
                                          "abcdf",
                                          "abcdf",
                                          "abce",
                                          "abcde",
                                          "xbcde",
                                          "ab",
                                          "abcd",
                                          "method-summary",
                                          "method-details",
                                          "method-summar",
                                          "a"};
  for (const std::size_t filler : {0u, 10u}) {
    SCOPED_TRACE(testing::Message() << filler << " other anchors first");
    Registry registry;
    FileNode& node = registry.NewNode("p.htm");
    for (std::size_t i = 0; i < filler; ++i) {
      node.anchors.push_back({"f" + std::to_string(i), static_cast<std::uint32_t>(i + 1)});
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      node.anchors.push_back({texts[i], static_cast<std::uint32_t>(filler + i + 1)});
    }
    for (std::size_t i = 0; i < texts.size(); ++i) {
      const auto first = std::find(texts.begin(), texts.end(), texts[i]) - texts.begin();
      EXPECT_EQ(registry.FirstAnchor(node, texts[i]), static_cast<long>(filler) + first)
          << texts[i];
    }
    for (const char* none : {"abcdg", "abcdef", "abc ", "method-summary ", "method-", "b", ""}) {
      EXPECT_EQ(registry.FirstAnchor(node, none), -1) << none;
    }
  }
}

// Texts of every length around what a node keeps of an anchor (its first four bytes, and its
// length up to 254), all beginning alike, in files of as many anchors as a node sums up and of
// more: each text finds its first anchor, and a text that differs from one only at its end or in
// its length finds none, looked up in a node summed up when its file is verified or at the lookup.
TEST(Registry, FirstAnchorTellsApartTextsOfEveryLengthAroundWhatANodeKeeps) {
  std::vector<std::string> texts;
  for (const std::size_t length :
       {1u, 3u, 4u, 5u, 8u, 15u, 16u, 17u, 20u, 254u, 255u, 256u, 300u}) {
    std::string text = std::string("abcd").substr(0, length);
    text.resize(length, 'x');
    texts.push_back(text);
    if (length > 4) {
      text.back() = 'y';
      texts.push_back(text);
    }
  }
  std::vector<std::string> misses = {"", "abce", "ab", "abcd" + std::string(300, 'x')};
  for (const std::string& text : texts) {
    if (text.size() > 4) misses.push_back(text.substr(0, text.size() - 1) + 'z');
    misses.push_back(text + 'x' + 'x');
  }
  for (const std::size_t count : {std::size_t{1}, std::size_t{2}, std::size_t{4}, std::size_t{5},
                                  std::size_t{6}, std::size_t{16}, texts.size()}) {
    for (const std::size_t start : {0u, 7u, 14u}) {
      for (const bool verified : {false, true}) {
        SCOPED_TRACE(testing::Message()
                     << count << " anchors from " << start << (verified ? ", verified" : ""));
        Registry registry;
        FileNode& node = registry.NewNode("p.htm");
        std::vector<std::string> held;
        // The texts from `start` on, and one repeated.
        for (std::size_t i = 0; i < count; ++i) {
          held.push_back(texts[(start + i) % texts.size()]);
        }
        if (count > 1) held.back() = held.front();
        for (std::size_t i = 0; i < held.size(); ++i) {
          node.anchors.push_back({held[i], static_cast<std::uint32_t>(i + 1)});
        }
        if (verified) {
          Registry::SumUpAnchors(node);
          std::vector<std::size_t> next_equal;
          registry.NextEqualAnchors(node, next_equal);
        }
        for (const std::string& text : texts) {
          const auto at = std::find(held.begin(), held.end(), text);
          const long expected = at == held.end() ? -1 : static_cast<long>(at - held.begin());
          ASSERT_EQ(registry.FirstAnchor(node, text), expected) << text.size() << " " << text;
        }
        for (const std::string& text : misses) {
          if (std::find(held.begin(), held.end(), text) != held.end()) continue;
          ASSERT_EQ(registry.FirstAnchor(node, text), -1) << text.size() << " " << text;
        }
      }
    }
  }
}

// A found anchor is found for good, whatever the size of its file, and marking it again changes
// nothing; the others of its file, and those of another file, stay unfound. A mark made before
// the anchors are summed up holds after.
TEST(Registry, AnAnchorMarkedFoundStaysFoundAndAloneSo) {
  for (const std::size_t count : {1u, 2u, 4u, 5u, 6u, 8u, 17u, 40u}) {
    for (const bool summed : {true, false}) {
      SCOPED_TRACE(testing::Message() << count << " anchors" << (summed ? "" : ", not summed up"));
      Registry registry;
      FileNode& node = NodeWithAnchors(registry, "p.htm", count, {});
      FileNode& other = NodeWithAnchors(registry, "q.htm", count, {});
      if (summed) {
        Registry::SumUpAnchors(node);
        Registry::SumUpAnchors(other);
      }
      std::vector<bool> expected(count, false);
      for (std::size_t i = 0; i < count; i += 3) {
        MarkAnchorFound(node, i);
        expected[i] = true;
      }
      MarkAnchorFound(node, count - 1);
      MarkAnchorFound(node, count - 1);
      expected[count - 1] = true;
      Registry::SumUpAnchors(node);
      for (std::size_t i = 0; i < count; ++i) {
        EXPECT_EQ(AnchorFound(node, i), expected[i]) << i;
        EXPECT_FALSE(AnchorFound(other, i)) << i;
        // The text and, once summed up, the line stay as they were.
        EXPECT_EQ(node.anchors[i].text, "a" + std::to_string(i));
        if (summed && count <= kFewAnchors) {
          EXPECT_EQ(node.anchors[i].line, i + 1);
        }
      }
      EXPECT_EQ(registry.FirstAnchor(node, "a0"), 0);
    }
  }
}

// Each file has its own anchors: a large file's index answers for that file only.
TEST(Registry, EachNodeAnswersForItsOwnAnchors) {
  Registry registry;
  FileNode& one = NodeWithAnchors(registry, "one.htm", 20, {});
  FileNode& two = NodeWithAnchors(registry, "two.htm", 25, {{0, 22}});
  EXPECT_EQ(registry.FirstAnchor(one, "a19"), 19);
  EXPECT_EQ(registry.FirstAnchor(two, "a22"), 0);
  EXPECT_EQ(registry.FirstAnchor(one, "a22"), -1);
  EXPECT_EQ(registry.FirstAnchor(two, "a19"), 19);
}

TEST(Registry, FindIsExactAndReplaceWithForgetsEarlierNodes) {
  Registry registry;
  FileNode& a = registry.NewNode("a.htm");
  registry.NewNode("sub/");
  EXPECT_EQ(registry.Find("a.htm"), &a);
  EXPECT_EQ(registry.Find("A.HTM"), nullptr);
  EXPECT_EQ(registry.Find("sub"), nullptr);
  EXPECT_NE(registry.Find("sub/"), nullptr);
  FileNode& job = registry.ReplaceWith("job.htm");
  EXPECT_EQ(registry.Find("a.htm"), nullptr);
  EXPECT_EQ(registry.Find("job.htm"), &job);
  std::vector<std::string> walked;
  registry.ForEachNewestFirst([&](FileNode& node) { walked.push_back(node.name); });
  EXPECT_EQ(walked, std::vector<std::string>{"job.htm"});
}

// Nodes stay where they were made however many follow (the walk keeps pointers to them), and are
// walked newest first; after ReplaceWith only the new ones are.
TEST(Registry, NodesKeepTheirPlaceAndAreWalkedNewestFirst) {
  Registry registry;
  std::vector<FileNode*> made;
  for (int i = 0; i < 5000; ++i) made.push_back(&registry.NewNode("n" + std::to_string(i)));
  // Every name is found through the table's growth, and names next to them are not.
  for (int i = 0; i < 5000; ++i) {
    ASSERT_EQ(registry.Find("n" + std::to_string(i)), made[i]) << i;
    ASSERT_EQ(registry.Find("m" + std::to_string(i)), nullptr) << i;
  }
  EXPECT_EQ(registry.Find("n5000"), nullptr);
  EXPECT_EQ(registry.Find(""), nullptr);
  std::vector<FileNode*> walked;
  registry.ForEachNewestFirst([&](FileNode& node) { walked.push_back(&node); });
  EXPECT_EQ(walked, std::vector<FileNode*>(made.rbegin(), made.rend()));

  FileNode& job = registry.ReplaceWith("job.htm");
  FileNode& next = registry.NewNode("next.htm");
  EXPECT_EQ(made[0]->name, "n0");  // dropped from the registry, not released
  std::vector<std::string> names;
  registry.ForEachNewestFirst([&](FileNode& node) { names.push_back(node.name); });
  EXPECT_EQ(names, (std::vector<std::string>{"next.htm", "job.htm"}));
  EXPECT_EQ(registry.Find("next.htm"), &next);
  EXPECT_EQ(registry.Find("job.htm"), &job);
}

// Names that share long fronts and differ in one byte anywhere, of every length around the
// eight bytes the hash takes a step, are each found as themselves and never as another.
TEST(Registry, FindTellsApartNamesThatDifferInOneByteAnywhere) {
  Registry registry;
  std::vector<std::string> names;
  for (std::size_t length = 1; length <= 40; ++length) {
    names.push_back(std::string(length, 'd'));
    for (std::size_t at = 0; at < length; ++at) {
      std::string name(length, 'd');
      name[at] = 'x';
      names.push_back(name);
    }
  }
  std::vector<FileNode*> made;
  for (const std::string& name : names) made.push_back(&registry.NewNode(name));
  for (std::size_t i = 0; i < names.size(); ++i) {
    ASSERT_EQ(registry.Find(names[i]), made[i]) << names[i];
    std::string other = names[i];
    other.back() = other.back() == 'x' ? 'y' : 'e';
    ASSERT_EQ(registry.Find(other), nullptr) << other;
    ASSERT_EQ(registry.Find(names[i] + '\0'), nullptr) << names[i];
  }
  EXPECT_EQ(registry.Find(std::string(41, 'd')), nullptr);
  // Every byte goes into the hash, those after the last whole word of eight too: such names, a
  // few thousand of them, all have hashes of their own, so that a lookup compares one name.
  std::set<std::size_t> hashes;
  for (const std::string& name : names) hashes.insert(Registry::Hash(name));
  EXPECT_EQ(hashes.size(), names.size());
}

// A lookup with the hash is a lookup without it.
TEST(Registry, HashedLookupAgreesWithFind) {
  Registry registry;
  std::vector<FileNode*> made;
  for (int i = 0; i < 300; ++i) made.push_back(&registry.NewNode("d/p" + std::to_string(i)));
  for (int i = 0; i < 300; ++i) {
    const std::string name = "d/p" + std::to_string(i);
    const std::size_t hash = Registry::Hash(name);
    EXPECT_EQ(registry.Find(name, hash), made[i]) << name;
    EXPECT_EQ(registry.Find(name), made[i]) << name;
    EXPECT_EQ(registry.Find(name + "x", Registry::Hash(name + "x")), nullptr) << name;
  }
}

// A name other threads intern is one node, which the walk finds only once it has made it known,
// and which the report then takes in the order the walk came to it, not the order it was named.
TEST(Registry, InternedNamesBecomeKnownInTheWalksOrder) {
  Registry registry(true);
  FileNode* b = registry.Intern("b.htm", Registry::Hash("b.htm"));
  FileNode* a = registry.Intern("a.htm", Registry::Hash("a.htm"));
  ASSERT_NE(a, b);
  EXPECT_EQ(registry.Intern("b.htm", Registry::Hash("b.htm")), b);
  EXPECT_EQ(registry.Find("a.htm"), nullptr);
  EXPECT_FALSE(a->known);
  EXPECT_EQ(&registry.Adopt(*a), a);
  EXPECT_EQ(registry.Find("a.htm"), a);
  EXPECT_EQ(registry.Find("b.htm"), nullptr);
  EXPECT_EQ(&registry.NewNode("b.htm"), b);  // the interned node, now known
  std::vector<std::string> order;
  registry.ForEachNewestFirst([&](FileNode& node) { order.push_back(node.name); });
  EXPECT_EQ(order, (std::vector<std::string>{"b.htm", "a.htm"}));

  const std::uint32_t before = registry.generation();
  FileNode& job = registry.ReplaceWith("job.htm");
  EXPECT_NE(registry.generation(), before);
  EXPECT_EQ(registry.Find("a.htm"), nullptr);
  EXPECT_NE(registry.Intern("a.htm", Registry::Hash("a.htm")), a);
  order.clear();
  registry.ForEachNewestFirst([&](FileNode& node) { order.push_back(node.name); });
  EXPECT_EQ(order, (std::vector<std::string>{"job.htm"}));
  EXPECT_EQ(registry.Find("job.htm"), &job);
}

// Threads that name the same files at once get one node a name.
TEST(Registry, ThreadsInterningAtOnceGetOneNodeAName) {
  Registry registry(true);
  constexpr int kThreads = 4;
  constexpr int kNames = 5000;
  std::vector<std::vector<FileNode*>> got(kThreads, std::vector<FileNode*>(kNames));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int i = 0; i < kNames; ++i) {
        // Each thread in its own order, so that they meet on the same names.
        const int n = t % 2 == 0 ? i : kNames - 1 - i;
        const std::string name = "f/" + std::to_string(n) + ".htm";
        got[t][n] = registry.Intern(name, Registry::Hash(name));
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::set<FileNode*> distinct;
  for (int i = 0; i < kNames; ++i) {
    for (int t = 1; t < kThreads; ++t) ASSERT_EQ(got[t][i], got[0][i]) << i;
    EXPECT_EQ(got[0][i]->name, "f/" + std::to_string(i) + ".htm");
    distinct.insert(got[0][i]);
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kNames));
}

// Each anchor is paired with the next one of the same text only, in a short file (compared pair
// by pair) and in a long one (indexed).
TEST(Registry, NextEqualAnchorsPairsEachWithTheNextEqualOne) {
  struct Case {
    std::size_t count;
    std::vector<std::pair<std::size_t, std::size_t>> repeats;
    std::vector<std::pair<std::size_t, std::size_t>> pairs;  // (anchor, its next equal one)
  } cases[] = {
      {0, {}, {}},
      {1, {}, {}},
      {5, {}, {}},
      {5, {{4, 0}}, {{0, 4}}},
      {5, {{1, 0}, {2, 0}}, {{0, 1}, {1, 2}}},
      {5, {{2, 0}, {4, 0}}, {{0, 2}, {2, 4}}},
      {16, {{15, 1}, {9, 3}}, {{1, 15}, {3, 9}}},
      {40, {}, {}},
      {40, {{39, 0}, {20, 0}, {17, 5}}, {{0, 20}, {20, 39}, {5, 17}}},
      {40, {{38, 37}, {39, 37}}, {{37, 38}, {38, 39}}},
      {40, {{10, 3}, {20, 3}, {30, 3}, {39, 3}}, {{3, 10}, {10, 20}, {20, 30}, {30, 39}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " anchors");
    Registry registry;
    FileNode& node = NodeWithAnchors(registry, "p.htm", c.count, c.repeats);
    std::vector<std::size_t> expected(c.count, 0);
    for (auto [at, next] : c.pairs) expected[at] = next;
    std::vector<std::size_t> next_equal = {7, 7, 7};  // whatever it held is replaced
    registry.NextEqualAnchors(node, next_equal);
    EXPECT_EQ(next_equal, expected);
  }
}

}  // namespace
}  // namespace webtrawl::verify
