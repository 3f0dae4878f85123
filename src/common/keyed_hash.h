// The hash of the tables that a run's input fills (the registry of names, the anchors of a page,
// the targets of a page, the read-ahead's tables, the listings of directories): a keyed hash
// (SipHash-1-3) under a key chosen for each run. Names and anchors come from pages that anyone
// may have written; a hash without a key can be inverted, and names made to share its low bits
// would make every lookup walk all of them. Under a key that the pages cannot know, they fall
// where any names fall.
//
// The key only places entries in tables: no output depends on it. The run takes its key from the
// system's random source the first time a hash is asked for; WEBTRAWL_HASH_KEY (32 hex digits) in
// the environment fixes it, so that a test can run one site under two keys and compare.
#ifndef WEBTRAWL_COMMON_KEYED_HASH_H_
#define WEBTRAWL_COMMON_KEYED_HASH_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace webtrawl {

struct HashKey {
  std::uint64_t k0 = 0, k1 = 0;
  bool operator==(const HashKey&) const = default;
};

// The key of this run (see above). Reading it is safe from any thread.
const HashKey& RunHashKey();
// Replaces the run's key, before any table is filled (tests); not while other threads hash.
void SetRunHashKey(const HashKey& key);

// The key that `text` (32 hex digits, either case: k0 then k1) gives; false when it is not that.
bool ParseHashKey(std::string_view text, HashKey& key);

// SipHash of `bytes` under `key`: 1 round a word and 3 at the end, which the tables use, and the
// 2 and 4 of the published test vectors, which share all the rest.
std::uint64_t SipHash13(const HashKey& key, std::string_view bytes);
std::uint64_t SipHash24(const HashKey& key, std::string_view bytes);

// SipHash-1-3 of `bytes` under the run's key.
std::uint64_t KeyedHash(std::string_view bytes);

// KeyedHash for the standard unordered containers, which then take string views to look up
// strings (with std::equal_to<>).
struct KeyedStringHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view bytes) const noexcept {
    return static_cast<std::size_t>(KeyedHash(bytes));
  }
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_KEYED_HASH_H_
