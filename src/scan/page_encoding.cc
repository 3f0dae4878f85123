#include "scan/page_encoding.h"

#include <algorithm>
#include <cstring>

#include "scan/char_refs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace webtrawl::scan {
namespace {

// The characters of windows-1252 from 80h to 9Fh; the five bytes it leaves out stand for the
// control characters of their own number, as browsers read them.
constexpr std::uint16_t kHigh1252[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

void AppendWindows1252(std::string& out, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    AppendUtf8(out, byte < 0xA0 ? kHigh1252[byte - 0x80] : byte);
  }
}

// The first byte from `at` on of the `size` at `data` that is not ASCII, or `size`.
std::size_t AsciiRun(const char* data, std::size_t at, std::size_t size) {
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + at, 8);
    if ((word & 0x8080808080808080u) != 0) break;
  }
  while (at < size && static_cast<unsigned char>(data[at]) < 0x80) ++at;
  return at;
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

bool StartsWithLower(std::string_view s, std::size_t at, std::string_view lower) {
  if (s.size() - at < lower.size()) return false;
  for (std::size_t i = 0; i < lower.size(); ++i) {
    if (Lower(s[at + i]) != lower[i]) return false;
  }
  return true;
}

// Whether "<meta", in any case, stands in `s`. Every page is asked, and few hold a "<" followed by
// "m": 16 pairs of bytes are looked at a time.
bool MayHoldMeta(std::string_view s) {
  std::size_t at = 0;
#if defined(__SSE2__)
  for (; at + 17 <= s.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at + 1));
    const __m128i pairs =
        _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')),
                      _mm_cmpeq_epi8(_mm_or_si128(next, _mm_set1_epi8(0x20)), _mm_set1_epi8('m')));
    for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(pairs)); hits != 0; hits &= hits - 1) {
      if (StartsWithLower(s, at + static_cast<std::size_t>(__builtin_ctz(hits)) + 1, "meta")) {
        return true;
      }
    }
  }
#endif
  for (; at < s.size(); ++at) {
    if (s[at] == '<' && StartsWithLower(s, at + 1, "meta")) return true;
  }
  return false;
}

// The length of the valid UTF-8 sequence at `at` in `s`, or 0 when the byte there begins none
// (overlong forms, surrogates and values past 10FFFFh are not valid).
std::size_t Utf8Length(std::string_view s, std::size_t at) {
  const auto b = [&](std::size_t i) -> unsigned {
    return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0u;
  };
  const unsigned lead = b(0);
  auto tail = [&](std::size_t i) { return (b(i) & 0xC0) == 0x80; };
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned second = b(1);
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second >= 0xA0) return 0;
    return tail(1) && tail(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned second = b(1);
    if (lead == 0xF0 && second < 0x90) return 0;
    if (lead == 0xF4 && second >= 0x90) return 0;
    return tail(1) && tail(2) && tail(3) ? 4 : 0;
  }
  return 0;
}

// A browser's prescan of the first bytes of a page, up to the first meta that names an
// encoding.
class Prescan {
 public:
  explicit Prescan(std::string_view head) : s_(head.substr(0, kPrescanBytes)) {}

  PageEncoding Run() {
    pos_ = std::min(s_.find('<'), s_.size());
    while (pos_ < s_.size()) {
      if (s_.compare(pos_, 4, "<!--") == 0) {
        // To the ">" of the first "-->", whose dashes may be those of "<!--".
        const std::size_t close = s_.find("-->", pos_ + 2);
        if (close == std::string_view::npos) return PageEncoding::kUndeclared;
        pos_ = close + 3;
        continue;
      }
      if (StartsWithLower(s_, pos_, "<meta") && pos_ + 5 < s_.size() &&
          (IsBlank(s_[pos_ + 5]) || s_[pos_ + 5] == '/')) {
        pos_ += 6;
        const PageEncoding found = Meta();
        if (found != PageEncoding::kUndeclared) return found;
        continue;
      }
      if (s_[pos_] == '<' && pos_ + 1 < s_.size()) {
        const char next = s_[pos_ + 1];
        const std::size_t name = pos_ + (next == '/' ? 2 : 1);
        if (name < s_.size() &&
            ((s_[name] >= 'a' && s_[name] <= 'z') || (s_[name] >= 'A' && s_[name] <= 'Z'))) {
          // A tag: its attributes are read past as the meta's are, so that a quoted ">" in
          // one does not end it.
          while (pos_ < s_.size() && !IsBlank(s_[pos_]) && s_[pos_] != '>') ++pos_;
          std::string attr_name;
          std::string attr_value;
          while (Attribute(attr_name, attr_value)) {
          }
          continue;
        }
        if (next == '!' || next == '/' || next == '?') {
          const std::size_t close = s_.find('>', pos_ + 1);
          if (close == std::string_view::npos) return PageEncoding::kUndeclared;
          pos_ = close + 1;
          continue;
        }
      }
      // Only a "<" begins anything.
      pos_ = std::min(s_.find('<', pos_ + 1), s_.size());
    }
    return PageEncoding::kUndeclared;
  }

 private:
  // After "<meta" and a blank or "/": its attributes, and the encoding they name, or
  // kUndeclared.
  PageEncoding Meta() {
    bool seen_http_equiv = false;
    bool seen_content = false;
    bool seen_charset = false;
    bool got_pragma = false;
    enum { kUnknown, kNeeded, kNotNeeded } need_pragma = kUnknown;
    PageEncoding charset = PageEncoding::kUndeclared;
    std::string name;
    std::string value;
    while (Attribute(name, value)) {
      // Only the first attribute of a name counts.
      if (name == "http-equiv") {
        if (seen_http_equiv) continue;
        seen_http_equiv = true;
        if (value == "content-type") got_pragma = true;
      } else if (name == "content") {
        if (seen_content) continue;
        seen_content = true;
        std::string_view label;
        if (charset == PageEncoding::kUndeclared && CharsetOfContent(value, label)) {
          charset = EncodingOfLabel(label);
          need_pragma = kNeeded;
        }
      } else if (name == "charset") {
        if (seen_charset) continue;
        seen_charset = true;
        charset = EncodingOfLabel(value);
        need_pragma = kNotNeeded;
      }
    }
    if (need_pragma == kUnknown || (need_pragma == kNeeded && !got_pragma)) {
      return PageEncoding::kUndeclared;
    }
    if (charset == PageEncoding::kUtf16Le || charset == PageEncoding::kUtf16Be) {
      return PageEncoding::kUtf8;
    }
    return charset;
  }

  // Reads the next attribute of a tag into `name` and `value` (lower-cased), as the prescan
  // reads them; false at the tag's ">" or the end of the bytes looked at.
  bool Attribute(std::string& name, std::string& value) {
    name.clear();
    value.clear();
    while (pos_ < s_.size() && (IsBlank(s_[pos_]) || s_[pos_] == '/')) ++pos_;
    if (pos_ >= s_.size() || s_[pos_] == '>') return false;
    for (;; ++pos_) {
      if (pos_ >= s_.size()) return false;
      const char c = s_[pos_];
      if (c == '=' && !name.empty()) {
        ++pos_;
        break;
      }
      if (IsBlank(c)) {
        while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
        if (pos_ >= s_.size()) return false;
        if (s_[pos_] != '=') return true;
        ++pos_;
        break;
      }
      if (c == '/' || c == '>') return true;
      name += Lower(c);
    }
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
    if (pos_ >= s_.size()) return false;
    if (const char quote = s_[pos_]; quote == '"' || quote == '\'') {
      for (++pos_; pos_ < s_.size(); ++pos_) {
        if (s_[pos_] == quote) {
          ++pos_;
          return true;
        }
        value += Lower(s_[pos_]);
      }
      return false;
    }
    if (s_[pos_] == '>') return true;
    for (; pos_ < s_.size(); ++pos_) {
      const char c = s_[pos_];
      if (IsBlank(c) || c == '>') return true;
      value += Lower(c);
    }
    return false;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
};

}  // namespace

PageEncoding EncodingOfLabel(std::string_view label) {
  while (!label.empty() && IsBlank(label.front())) label.remove_prefix(1);
  while (!label.empty() && IsBlank(label.back())) label.remove_suffix(1);
  if (label.empty()) return PageEncoding::kUndeclared;
  std::string lower(label);
  for (char& c : lower) c = Lower(c);
  struct Label {
    std::string_view text;
    PageEncoding encoding;
  };
  static constexpr Label kLabels[] = {
      {"unicode-1-1-utf-8", PageEncoding::kUtf8},
      {"unicode11utf8", PageEncoding::kUtf8},
      {"unicode20utf8", PageEncoding::kUtf8},
      {"utf-8", PageEncoding::kUtf8},
      {"utf8", PageEncoding::kUtf8},
      {"x-unicode20utf8", PageEncoding::kUtf8},
      {"ansi_x3.4-1968", PageEncoding::kWindows1252},
      {"ascii", PageEncoding::kWindows1252},
      {"cp1252", PageEncoding::kWindows1252},
      {"cp819", PageEncoding::kWindows1252},
      {"csisolatin1", PageEncoding::kWindows1252},
      {"ibm819", PageEncoding::kWindows1252},
      {"iso-8859-1", PageEncoding::kWindows1252},
      {"iso-ir-100", PageEncoding::kWindows1252},
      {"iso8859-1", PageEncoding::kWindows1252},
      {"iso88591", PageEncoding::kWindows1252},
      {"iso_8859-1", PageEncoding::kWindows1252},
      {"iso_8859-1:1987", PageEncoding::kWindows1252},
      {"l1", PageEncoding::kWindows1252},
      {"latin1", PageEncoding::kWindows1252},
      {"us-ascii", PageEncoding::kWindows1252},
      {"windows-1252", PageEncoding::kWindows1252},
      {"x-cp1252", PageEncoding::kWindows1252},
      {"csunicode", PageEncoding::kUtf16Le},
      {"iso-10646-ucs-2", PageEncoding::kUtf16Le},
      {"ucs-2", PageEncoding::kUtf16Le},
      {"unicode", PageEncoding::kUtf16Le},
      {"unicodefeff", PageEncoding::kUtf16Le},
      {"utf-16", PageEncoding::kUtf16Le},
      {"utf-16le", PageEncoding::kUtf16Le},
      {"unicodefffe", PageEncoding::kUtf16Be},
      {"utf-16be", PageEncoding::kUtf16Be},
  };
  for (const Label& l : kLabels) {
    if (l.text == lower) return l.encoding;
  }
  return PageEncoding::kOther;
}

SniffedEncoding SniffPageEncoding(std::string_view head) {
  auto starts = [&](std::string_view mark) { return head.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) return {PageEncoding::kUtf8, 3};
  if (starts("\xFE\xFF")) return {PageEncoding::kUtf16Be, 2};
  if (starts("\xFF\xFE")) return {PageEncoding::kUtf16Le, 2};
  // Only a meta names an encoding: a page without "<meta" in the bytes looked at needs no
  // prescan, which costs more than the search.
  if (MayHoldMeta(head.substr(0, kPrescanBytes))) return {Prescan(head).Run(), 0};
  return {PageEncoding::kUndeclared, 0};
}

bool CharsetOfContent(std::string_view content, std::string_view& label) {
  std::size_t pos = 0;
  for (;;) {
    std::size_t found = std::string_view::npos;
    for (std::size_t i = pos; i + 7 <= content.size(); ++i) {
      if (StartsWithLower(content, i, "charset")) {
        found = i;
        break;
      }
    }
    if (found == std::string_view::npos) return false;
    pos = found + 7;
    while (pos < content.size() && IsBlank(content[pos])) ++pos;
    if (pos >= content.size()) return false;
    if (content[pos] != '=') continue;  // another "charset" may follow
    ++pos;
    while (pos < content.size() && IsBlank(content[pos])) ++pos;
    if (pos >= content.size()) return false;
    const char quote = content[pos];
    if (quote == '"' || quote == '\'') {
      const std::size_t close = content.find(quote, pos + 1);
      if (close == std::string_view::npos) return false;
      label = content.substr(pos + 1, close - pos - 1);
      return true;
    }
    std::size_t end = pos;
    while (end < content.size() && !IsBlank(content[end]) && content[end] != ';') ++end;
    label = content.substr(pos, end - pos);
    return true;
  }
}

bool RepairStrayBytesPastAscii(std::string& text) {
  const std::size_t i = AsciiRun(text.data(), 0, text.size());
  // Only where a stray byte stands does the text change.
  std::size_t stray = i;
  while (stray < text.size()) {
    const std::size_t n = Utf8Length(text, stray);
    if (n == 0) break;
    stray += n;
  }
  if (stray >= text.size()) return false;
  std::string out(text, 0, stray);
  for (std::size_t at = stray; at < text.size();) {
    const std::size_t n = Utf8Length(text, at);
    if (n == 0) {
      AppendWindows1252(out, static_cast<unsigned char>(text[at]));
      ++at;
    } else {
      out.append(text, at, n);
      at += n;
    }
  }
  text.swap(out);
  return true;
}

void PageDecoder::Start(PageEncoding encoding, std::size_t skip) {
  encoding_ = encoding;
  skip_ = skip;
  odd_byte_ = -1;
  high_ = 0;
}

void PageDecoder::AppendUnit(std::uint16_t unit) {
  if (high_ != 0) {
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      AppendUtf8(out_, 0x10000 + ((std::uint32_t{high_} - 0xD800) << 10) + (unit - 0xDC00));
      high_ = 0;
      return;
    }
    AppendUtf8(out_, 0xFFFD);
    high_ = 0;
  }
  if (unit >= 0xD800 && unit <= 0xDBFF) {
    high_ = unit;
  } else if (unit >= 0xDC00 && unit <= 0xDFFF) {
    AppendUtf8(out_, 0xFFFD);
  } else {
    AppendUtf8(out_, unit);
  }
}

std::string_view PageDecoder::Decode(const char* data, std::size_t size) {
  out_.clear();
  const std::size_t dropped = std::min(skip_, size);
  skip_ -= dropped;
  data += dropped;
  size -= dropped;
  if (encoding_ == PageEncoding::kWindows1252) {
    // Most of a page is ASCII, which is the same in UTF-8: a piece without any other byte is
    // not copied, and runs of it are copied whole.
    std::size_t i = AsciiRun(data, 0, size);
    if (i == size) return {data, size};
    out_.append(data, i);
    while (i < size) {
      AppendWindows1252(out_, static_cast<unsigned char>(data[i]));
      const std::size_t run = AsciiRun(data, i + 1, size);
      out_.append(data + i + 1, run - i - 1);
      i = run;
    }
    return out_;
  }
  if (PassesThrough()) return {data, size};
  const bool little = encoding_ == PageEncoding::kUtf16Le;
  std::size_t i = 0;
  auto unit = [&](unsigned char first, unsigned char second) {
    AppendUnit(little ? static_cast<std::uint16_t>(first | second << 8)
                      : static_cast<std::uint16_t>(first << 8 | second));
  };
  if (odd_byte_ >= 0 && size > 0) {
    unit(static_cast<unsigned char>(odd_byte_), static_cast<unsigned char>(data[0]));
    odd_byte_ = -1;
    i = 1;
  }
  for (; i + 2 <= size; i += 2) {
    unit(static_cast<unsigned char>(data[i]), static_cast<unsigned char>(data[i + 1]));
  }
  if (i < size) odd_byte_ = static_cast<unsigned char>(data[i]);
  return out_;
}

std::string_view PageDecoder::Finish() {
  out_.clear();
  if (high_ != 0 || odd_byte_ >= 0) AppendUtf8(out_, 0xFFFD);
  high_ = 0;
  odd_byte_ = -1;
  return out_;
}

}  // namespace webtrawl::scan
