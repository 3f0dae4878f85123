#include "common/short_string.h"

#include <charconv>

namespace webtrawl {

std::string UpStr(std::string_view s) {
  std::string up(s);
  for (char& c : up) c = UpChar(c);
  return up;
}

bool ContainsUpper(std::string_view s, std::string_view upper) {
  if (upper.empty()) return true;
  for (std::size_t at = 0; at + upper.size() <= s.size(); ++at) {
    std::size_t i = 0;
    while (i < upper.size() && UpChar(s[at + i]) == upper[i]) ++i;
    if (i == upper.size()) return true;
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
