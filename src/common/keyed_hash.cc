/*
 * Computes SipHash over byte strings and holds the one key the whole process hashes with. A hash
 * under the run's key goes through Key(), whose first call settles the key: from the environment
 * if a well-formed one is given there, else from random sources tried in turn. The round counts
 * are template parameters, so both public variants run the same code and differ only in how often
 * Round() is called.
 */
#include "common/keyed_hash.h"

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <random>

#if defined(__linux__)
#include <sys/random.h>
#endif

namespace webtrawl {
namespace {

// `bits` must lie between 1 and 63: with 0 the right shift would be by 64, which is undefined.
std::uint64_t Rotate(std::uint64_t x, int bits) {
  return (x << bits) | (x >> (64 - bits));
}

// The bytes at `p` as a little-endian word, whatever the machine's order.
std::uint64_t LittleEndianWord(const unsigned char* p, std::size_t n) {
  std::uint64_t word = 0;
  // Goes from the last byte down, so p[0] ends in the lowest bits; `n` is at most 8, and 0 gives
  // 0.
  for (std::size_t i = n; i-- > 0;) word = word << 8 | p[i];
  return word;
}

struct SipState {
  std::uint64_t v0, v1, v2, v3;
  void Round() {
    v0 += v1;
    v1 = Rotate(v1, 13);
    v1 ^= v0;
    v0 = Rotate(v0, 32);
    v2 += v3;
    v3 = Rotate(v3, 16);
    v3 ^= v2;
    v0 += v3;
    v3 = Rotate(v3, 21);
    v3 ^= v0;
    v2 += v1;
    v1 = Rotate(v1, 17);
    v1 ^= v2;
    v2 = Rotate(v2, 32);
  }
};

template <int c, int d>
std::uint64_t Sip(const HashKey& key, std::string_view bytes) {
  SipState s{key.k0 ^ 0x736f6d6570736575u, key.k1 ^ 0x646f72616e646f6du,
             key.k0 ^ 0x6c7967656e657261u, key.k1 ^ 0x7465646279746573u};
  const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
  const std::size_t n = bytes.size();
  auto take = [&s](std::uint64_t m) {
    s.v3 ^= m;
    for (int i = 0; i < c; ++i) s.Round();
    s.v0 ^= m;
  };
  std::size_t left = n;
  for (; left >= 8; p += 8, left -= 8) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::uint64_t m;
    // Copied rather than read through a cast pointer, since `p` may have any alignment.
    std::memcpy(&m, p, 8);
    take(m);
#else
    take(LittleEndianWord(p, 8));
#endif
  }
  // The last word is taken even for empty input. At most 7 bytes are left, so the top byte is free
  // for the length modulo 256: "abc" gives 0x0300000000636261.
  take(static_cast<std::uint64_t>(n) << 56 | LittleEndianWord(p, left));
  s.v2 ^= 0xFF;
  for (int i = 0; i < d; ++i) s.Round();
  return s.v0 ^ s.v1 ^ s.v2 ^ s.v3;
}

// Words from the system's random source; failing that (no source can be had), from the clock and
// the place of the program in memory, which still differ from run to run.
HashKey RandomKey() {
  HashKey key;
#if defined(__linux__)
  std::uint64_t words[2];
  // An error or a short count falls through to the next source.
  if (::getrandom(words, sizeof words, 0) == static_cast<ssize_t>(sizeof words)) {
    return {words[0], words[1]};
  }
#endif
  try {
    std::random_device device;
    key.k0 = static_cast<std::uint64_t>(device()) << 32 | device();
    key.k1 = static_cast<std::uint64_t>(device()) << 32 | device();
    return key;
  } catch (...) {
    // No random source: the fallback below.
  }
  const auto now = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  key.k0 = now;
  key.k1 = reinterpret_cast<std::uintptr_t>(&key) ^ reinterpret_cast<std::uintptr_t>(&RandomKey);
  return key;
}

HashKey FirstKey() {
  HashKey key;
  const char* given = std::getenv("WEBTRAWL_HASH_KEY");
  // A malformed value is ignored without a message, and the key is then random.
  if (given != nullptr && ParseHashKey(given, key)) return key;
  return RandomKey();
}

HashKey& Key() {
  // Initialised once, even when several threads make the first call together.
  static HashKey key = FirstKey();
  return key;
}

}  // namespace

const HashKey& RunHashKey() {
  return Key();
}

void SetRunHashKey(const HashKey& key) {
  Key() = key;
}

bool ParseHashKey(std::string_view text, HashKey& key) {
  if (text.size() != 32) return false;
  std::uint64_t halves[2] = {0, 0};
  for (std::size_t i = 0; i < 32; ++i) {
    const char c = text[i];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return false;
    }
    // Digits 0 to 15 fill k0 and 16 to 31 fill k1, highest digit first.
    halves[i / 16] = halves[i / 16] << 4 | static_cast<std::uint64_t>(digit);
  }
  // Assigned only after all digits have passed, so a failed parse leaves the caller's key
  // untouched.
  key = {halves[0], halves[1]};
  return true;
}

std::uint64_t SipHash13(const HashKey& key, std::string_view bytes) {
  return Sip<1, 3>(key, bytes);
}

std::uint64_t SipHash24(const HashKey& key, std::string_view bytes) {
  return Sip<2, 4>(key, bytes);
}

std::uint64_t KeyedHash(std::string_view bytes) {
  return Sip<1, 3>(Key(), bytes);
}

}  // namespace webtrawl
