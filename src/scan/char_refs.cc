#include "scan/char_refs.h"

#include <algorithm>

namespace webtrawl::scan {
namespace {

// The characters that Windows-1252 puts at 80h to 9Fh, which HTML5 takes for a numeric reference
// to one of those C1 controls; 0 where it leaves the number as it is.
constexpr std::uint16_t kC1Replacements[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

}  // namespace

void NamedRefMatcher::Reset() {
  lo_ = 0;
  hi_ = kNamedRefCount;
  fed_ = 0;
  matched_ = 0;
  match_ = 0;
}

bool NamedRefMatcher::Feed(char c) {
  const NamedRef* begin = kNamedRefs + lo_;
  const NamedRef* end = kNamedRefs + hi_;
  const std::size_t at = fed_;
  // Within [lo_, hi_) every name begins with what was fed, and a name that ends there sorts first:
  // the names with `c` next form one run.
  auto before = [at](const NamedRef& ref, char ch) {
    return ref.name.size() <= at || ref.name[at] < ch;
  };
  auto after = [at](char ch, const NamedRef& ref) {
    return ref.name.size() > at && ch < ref.name[at];
  };
  const NamedRef* first = std::lower_bound(begin, end, c, before);
  const NamedRef* last = std::upper_bound(first, end, c, after);
  if (first == last) return false;
  lo_ = static_cast<std::size_t>(first - kNamedRefs);
  hi_ = static_cast<std::size_t>(last - kNamedRefs);
  ++fed_;
  if (first->name.size() == fed_) {
    matched_ = fed_;
    match_ = lo_;
  }
  return true;
}

std::uint32_t NumericRefCodePoint(std::uint32_t number) {
  if (number == 0 || number > 0x10FFFF || (number >= 0xD800 && number <= 0xDFFF)) return 0xFFFD;
  if (number >= 0x80 && number <= 0x9F && kC1Replacements[number - 0x80] != 0) {
    return kC1Replacements[number - 0x80];
  }
  return number;
}

void AppendUtf8(std::string& out, std::uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace webtrawl::scan
