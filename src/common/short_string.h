// Short strings and their cuts. A tag body and a value cut out of it hold at most 255 characters,
// and anchor names and fragments are cut to 20 when they are stored. Names are not cut: link
// prefixes, directories, file parts and resolved names are used whole, so that a long path is
// probed, read and shown under its own name. Comparisons are exact (same length, same bytes)
// unless they go through UpStr, which folds only the letters a to z.
#ifndef WEBTRAWL_COMMON_SHORT_STRING_H_
#define WEBTRAWL_COMMON_SHORT_STRING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace webtrawl {

inline constexpr std::size_t kMaxString = 255;
inline constexpr std::size_t kMaxAnchor = 20;

// The first `max` characters of `s` (all of it when it is shorter).
inline std::string Cut(std::string_view s, std::size_t max = kMaxString) {
  return std::string(s.substr(0, max));
}

// Cuts `s` in place to at most `max` characters.
inline void CutTo(std::string& s, std::size_t max) {
  if (s.size() > max) s.resize(max);
}

namespace detail {
template <typename Word>
Word LoadWord(const char* at) {
  Word word;
  std::memcpy(&word, at, sizeof word);
  return word;
}
}  // namespace detail

// True when `a` and `b` have the same length and the same bytes: a == b, without a library call
// for the names and anchors of up to 16 bytes that most comparisons are about.
inline bool SameBytes(std::string_view a, std::string_view b) {
  using detail::LoadWord;
  const std::size_t n = a.size();
  if (n != b.size()) return false;
  const char* const p = a.data();
  const char* const q = b.data();
  // Two loads from each, at the front and at the back, overlapping when the length is not twice
  // the width: every byte is looked at, and none outside.
  if (n > 16) return std::memcmp(p, q, n) == 0;
  if (n >= 8) {
    return LoadWord<std::uint64_t>(p) == LoadWord<std::uint64_t>(q) &&
           LoadWord<std::uint64_t>(p + n - 8) == LoadWord<std::uint64_t>(q + n - 8);
  }
  if (n >= 4) {
    return LoadWord<std::uint32_t>(p) == LoadWord<std::uint32_t>(q) &&
           LoadWord<std::uint32_t>(p + n - 4) == LoadWord<std::uint32_t>(q + n - 4);
  }
  for (std::size_t i = 0; i < n; ++i) {
    if (p[i] != q[i]) return false;
  }
  return true;
}

// `c` with a to z turned into A to Z; every other byte, 128 and above included, stays.
inline char UpChar(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// A copy of `s` with a to z turned into A to Z; every other byte, 128 and above included, stays.
std::string UpStr(std::string_view s);

// True when `s` with a to z turned into A to Z holds `upper` (which is upper case already), as
// UpStr(s).find(upper) would find it, without the copy.
bool ContainsUpper(std::string_view s, std::string_view upper);

// True when `a` and `b` have the same length and are equal byte for byte after UpChar.
bool SameUpper(std::string_view a, std::string_view b);

// 0 to 15 for a hexadecimal digit of either case; -1 for any other byte.
int HexValue(char c);

// Decimal text of `value` without fill ("-1", "0", "65536").
std::string Decimal(std::int64_t value);

// Decimal text of `value` right-aligned in a field of `width` characters: blanks fill on the left;
// a number with more digits than the width takes its full length.
std::string RightAligned(std::int64_t value, std::size_t width);

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_SHORT_STRING_H_
