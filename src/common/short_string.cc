#include "common/short_string.h"

#include <charconv>
#include <cstring>

namespace webtrawl {

std::string UpStr(std::string_view s) {
  std::string up(s);
  for (char& c : up) c = UpChar(c);
  return up;
}

bool ContainsUpper(std::string_view s, std::string_view upper) {
  if (upper.empty()) return true;
  const std::size_t n = upper.size();
  auto matches_at = [&](std::size_t at) {
    for (std::size_t i = 0; i < n; ++i) {
      if (UpChar(s[at + i]) != upper[i]) return false;
    }
    return true;
  };
  const char last = upper.back();
  if (last < 'A' || last > 'Z') {
    // Only that byte itself folds to a byte that is not a capital, so a match ends at one of its
    // few occurrences, which memchr finds ("FILE:" in a far URL of a hundred bytes).
    for (std::size_t from = n - 1; from < s.size();) {
      const void* hit = std::memchr(s.data() + from, last, s.size() - from);
      if (hit == nullptr) return false;
      const auto end = static_cast<std::size_t>(static_cast<const char*>(hit) - s.data());
      if (matches_at(end + 1 - n)) return true;
      from = end + 1;
    }
    return false;
  }
  for (std::size_t at = 0; at + n <= s.size(); ++at) {
    if (matches_at(at)) return true;
  }
  return false;
}

bool SameUpper(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (UpChar(a[i]) != UpChar(b[i])) return false;
  }
  return true;
}

int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  c = UpChar(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Decimal(std::int64_t value) {
  char digits[24];
  auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  return std::string(digits, end);
}

std::string RightAligned(std::int64_t value, std::size_t width) {
  std::string text = Decimal(value);
  if (text.size() < width) text.insert(0, width - text.size(), ' ');
  return text;
}

}  // namespace webtrawl
