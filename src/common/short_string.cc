#include "common/short_string.h"

#include <charconv>

namespace webtrawl {

std::string UpStr(std::string_view s) {
  std::string up(s);
  for (char& c : up) c = UpChar(c);
  return up;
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
