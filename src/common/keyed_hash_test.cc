#include "common/keyed_hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace webtrawl {
namespace {

// The key 00 01 ... 0F and the messages 00 01 ... of the published SipHash-2-4 vectors: the
// rounds, the loads of whole words and of the last bytes, and the length in the last word.
TEST(KeyedHash, SipHashGivesThePublishedValues) {
  const HashKey key{0x0706050403020100u, 0x0F0E0D0C0B0A0908u};
  auto message = [](std::size_t n) {
    std::string bytes;
    for (std::size_t i = 0; i < n; ++i) bytes += static_cast<char>(i);
    return bytes;
  };
  const struct {
    std::size_t length;
    std::uint64_t hash;
  } cases[] = {
      {0, 0x726FDB47DD0E0E31u},
      {1, 0x74F839C593DC67FDu},
      {15, 0xA129CA6149BE45E5u},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.length);
    EXPECT_EQ(SipHash24(key, message(c.length)), c.hash);
  }
}

// Every byte and the length count, under either key, and the keys give other values: one name
// and the same name one byte longer, shorter or changed anywhere all differ.
TEST(KeyedHash, EveryByteTheLengthAndTheKeyCount) {
  const HashKey a{1, 2}, b{3, 4};
  const std::string name = "dir/sub/a-long-page-name.html";
  std::set<std::uint64_t> seen;
  for (const HashKey& key : {a, b}) {
    EXPECT_TRUE(seen.insert(SipHash13(key, name)).second);
    EXPECT_TRUE(seen.insert(SipHash13(key, name + '\0')).second);
    EXPECT_TRUE(seen.insert(SipHash13(key, name.substr(0, name.size() - 1))).second);
    for (std::size_t i = 0; i < name.size(); ++i) {
      std::string changed = name;
      changed[i] ^= 0x01;
      EXPECT_TRUE(seen.insert(SipHash13(key, changed)).second) << i;
    }
  }
}

TEST(KeyedHash, TheRunKeyServesTheTablesAndCanBeSet) {
  const HashKey before = RunHashKey();
  const HashKey key{0x0123456789ABCDEFu, 0xFEDCBA9876543210u};
  SetRunHashKey(key);
  EXPECT_EQ(KeyedHash("index.htm"), SipHash13(key, "index.htm"));
  EXPECT_EQ(KeyedStringHash()("index.htm"), static_cast<std::size_t>(KeyedHash("index.htm")));
  SetRunHashKey(before);
  EXPECT_EQ(KeyedHash("index.htm"), SipHash13(before, "index.htm"));
}

TEST(KeyedHash, KeysAreReadFrom32HexDigits) {
  HashKey key;
  ASSERT_TRUE(ParseHashKey("0123456789abcdefFEDCBA9876543210", key));
  EXPECT_EQ(key, (HashKey{0x0123456789ABCDEFu, 0xFEDCBA9876543210u}));
  for (const char* text :
       {"", "0123456789abcdef", "0123456789abcdefFEDCBA987654321",
        "0123456789abcdefFEDCBA98765432100", "0123456789abcdefFEDCBA987654321g"}) {
    SCOPED_TRACE(text);
    HashKey untouched{7, 7};
    EXPECT_FALSE(ParseHashKey(text, untouched));
  }
}

}  // namespace
}  // namespace webtrawl
