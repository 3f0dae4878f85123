#include "common/open_table.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <string>

#include "common/keyed_hash.h"

namespace webtrawl {
namespace {

// A key of 0 marks an empty slot; the hash is the test's, so that it can make keys collide.
struct Entry {
  std::uint64_t hash = 0;
  int key = 0;
  int value = 0;
  bool Used() const { return key != 0; }
  std::uint64_t Hash() const { return hash; }
};

using Table = OpenTable<Entry>;

auto Is(int key) {
  return [key](const Entry& e) { return e.key == key; };
}

const Entry* Lookup(const Table& table, std::uint64_t hash, int key) {
  return table.Find(hash, Is(key));
}

// Under a fixed key, the hashes of the names the walk would file.
std::uint64_t NameHash(int key) {
  return KeyedHash("page" + std::to_string(key) + ".htm");
}

class OpenTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    before_ = RunHashKey();
    SetRunHashKey({0x0706050403020100, 0x0f0e0d0c0b0a0908});
  }
  void TearDown() override { SetRunHashKey(before_); }
  HashKey before_;
};

TEST_F(OpenTableTest, AnEmptyTableFindsNothingAndHoldsNoSlots) {
  Table table;
  EXPECT_EQ(Lookup(table, 5, 1), nullptr);
  EXPECT_EQ(table.capacity(), 0u);
  table.Warm(5);  // no slots to warm: must not touch any
  int visited = 0;
  table.ForEach([&](Entry&) { ++visited; });
  EXPECT_EQ(visited, 0);
}

// Every entry stays found, with its value, however often the table grows; it is never more
// than half full, and grows by doubling from its first size.
TEST_F(OpenTableTest, GrowsAtHalfFullAndKeepsEveryEntry) {
  Table table;
  for (int key = 1; key <= 5000; ++key) {
    table.Add({NameHash(key), key, -key});
    ASSERT_EQ(table.size(), static_cast<std::size_t>(key));
    ASSERT_LE(2 * table.size(), table.capacity()) << key;
    ASSERT_EQ(table.capacity() & (table.capacity() - 1), 0u) << key;
    if (key <= 32) {
      ASSERT_EQ(table.capacity(), Table::kFirstSize) << key;
    }
  }
  EXPECT_EQ(table.capacity(), 16384u);
  for (int key = 1; key <= 5000; ++key) {
    const Entry* e = Lookup(table, NameHash(key), key);
    ASSERT_NE(e, nullptr) << key;
    EXPECT_EQ(e->value, -key);
  }
  EXPECT_EQ(Lookup(table, NameHash(5001), 5001), nullptr);
  int visited = 0;
  table.ForEach([&](Entry& e) { visited += e.key > 0; });
  EXPECT_EQ(visited, 5000);
}

// Past the size where its slots take whole large pages, the table of the registry's kind keeps
// what the plain one keeps.
TEST_F(OpenTableTest, ATableInLargePagesKeepsEveryEntryToo) {
  OpenTable<Entry, 64, true> table;
  for (int key = 1; key <= 70000; ++key) table.Add({NameHash(key), key, -key});
  EXPECT_GE(table.capacity() * sizeof(Entry), kLargePage);
  for (int key = 1; key <= 70000; ++key) {
    const Entry* e = table.Find(NameHash(key), Is(key));
    ASSERT_NE(e, nullptr) << key;
    ASSERT_EQ(e->value, -key);
  }
  EXPECT_EQ(table.Find(NameHash(70001), Is(70001)), nullptr);
}

// Keys whose hashes agree, or agree in the bits that pick the home slot, are told apart by the
// match alone, across growth and across the end of the array.
TEST_F(OpenTableTest, CollidingHashesAreToldApartByTheMatch) {
  struct Case {
    const char* what;
    std::uint64_t (*hash)(int key);
  };
  const Case cases[] = {
      {"one hash for all", [](int) { return std::uint64_t{63}; }},
      {"one home, other high bits",
       [](int key) { return (static_cast<std::uint64_t>(key) << 40) | 63; }},
      {"a few homes by the keyed hash", [](int key) { return NameHash(key % 3) & 0x3f; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Table table;
    for (int key = 1; key <= 100; ++key) table.Add({c.hash(key), key, 2 * key});
    for (int key = 1; key <= 100; ++key) {
      const Entry* e = Lookup(table, c.hash(key), key);
      ASSERT_NE(e, nullptr) << key;
      EXPECT_EQ(e->value, 2 * key);
    }
    EXPECT_EQ(Lookup(table, c.hash(101), 101), nullptr);
  }
}

TEST_F(OpenTableTest, FindOrAddGivesTheEntryThereOrAFreshSlot) {
  Table table;
  bool added = false;
  Entry& first = table.FindOrAdd(NameHash(1), Is(1), added);
  EXPECT_TRUE(added);
  EXPECT_FALSE(first.Used());
  first = {NameHash(1), 1, 10};
  // Many more, so that the table grows between the two looks at key 1.
  for (int key = 2; key <= 200; ++key) {
    Entry& e = table.FindOrAdd(NameHash(key), Is(key), added);
    ASSERT_TRUE(added);
    e = {NameHash(key), key, 10 * key};
  }
  Entry& again = table.FindOrAdd(NameHash(1), Is(1), added);
  EXPECT_FALSE(added);
  EXPECT_EQ(again.value, 10);
  EXPECT_EQ(table.size(), 200u);
}

// Entries taken out leave no mark: whatever was erased, every entry left is found, and none
// erased is, checked against a map after each step of a random mix on a small crowded table
// (few homes, clusters that wrap around the end).
TEST_F(OpenTableTest, EraseKeepsEveryOtherEntryReachable) {
  for (const std::uint64_t homes : {std::uint64_t{1}, std::uint64_t{4}, std::uint64_t{64}}) {
    SCOPED_TRACE(homes);
    std::mt19937 random(static_cast<unsigned>(homes));
    auto hash = [&](int key) { return (NameHash(key) % homes) + 60; };  // near the end of 64
    Table table;
    std::map<int, int> model;
    for (int step = 0; step < 4000; ++step) {
      const int key = 1 + static_cast<int>(random() % 30);
      if (random() % 2 == 0) {
        bool added = false;
        Entry& e = table.FindOrAdd(hash(key), Is(key), added);
        e = {hash(key), key, step};
        model[key] = step;
      } else if (Entry* e = table.Find(hash(key), Is(key))) {
        table.Erase(*e);
        model.erase(key);
      }
      ASSERT_EQ(table.size(), model.size()) << step;
      for (int k = 1; k <= 30; ++k) {
        const Entry* e = Lookup(table, hash(k), k);
        const auto in = model.find(k);
        ASSERT_EQ(e != nullptr, in != model.end()) << step << " " << k;
        if (e != nullptr) {
          ASSERT_EQ(e->value, in->second) << step << " " << k;
        }
      }
    }
  }
}

TEST_F(OpenTableTest, ClearKeepsTheSlotsAndFreeGivesThemBack) {
  Table table;
  for (int key = 1; key <= 100; ++key) table.Add({NameHash(key), key, key});
  const std::size_t capacity = table.capacity();
  table.Clear();
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.capacity(), capacity);
  EXPECT_EQ(Lookup(table, NameHash(7), 7), nullptr);
  table.Add({NameHash(7), 7, 70});
  EXPECT_EQ(Lookup(table, NameHash(7), 7)->value, 70);
  table.Free();
  EXPECT_TRUE(table.empty());
  EXPECT_EQ(table.capacity(), 0u);
  EXPECT_EQ(Lookup(table, NameHash(7), 7), nullptr);
  table.Add({NameHash(8), 8, 80});
  EXPECT_EQ(Lookup(table, NameHash(8), 8)->value, 80);
}

}  // namespace
}  // namespace webtrawl
