/*
 * Works out how the bytes of an HTML page are to be read and turns them into UTF-8. The sniffer
 * looks for a byte order mark first, then for a meta tag near the start of the page, whose label a
 * table maps to an encoding. The decoder is started with such an encoding and a count of leading
 * bytes to drop, is given the page in pieces, and is finished once at the end, since in UTF-16 a
 * character may be split between pieces. A separate repair step works on whole strings that are
 * mostly UTF-8, reading the bytes that do not fit as windows-1252.
 */
#include "scan/page_encoding.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "scan/char_refs.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace webtrawl::scan {
namespace {

// The characters of the bytes 80h to FFh of each single-byte encoding, in the order of
// kSingleByte. A byte an encoding leaves out stands for the control character of its own number.
constexpr std::uint16_t kHighHalves[][128] = {
    // windows-1250
    {
        0x20AC, 0x0081, 0x201A, 0x0083, 0x201E, 0x2026, 0x2020, 0x2021, 0x0088, 0x2030, 0x0160,
        0x2039, 0x015A, 0x0164, 0x017D, 0x0179, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x0098, 0x2122, 0x0161, 0x203A, 0x015B, 0x0165, 0x017E, 0x017A, 0x00A0,
        0x02C7, 0x02D8, 0x0141, 0x00A4, 0x0104, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x015E, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x017B, 0x00B0, 0x00B1, 0x02DB, 0x0142, 0x00B4, 0x00B5, 0x00B6,
        0x00B7, 0x00B8, 0x0105, 0x015F, 0x00BB, 0x013D, 0x02DD, 0x013E, 0x017C, 0x0154, 0x00C1,
        0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A,
        0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
        0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2,
        0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED,
        0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159,
        0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
    },
    // windows-1251
    {
        0x0402, 0x0403, 0x201A, 0x0453, 0x201E, 0x2026, 0x2020, 0x2021, 0x20AC, 0x2030, 0x0409,
        0x2039, 0x040A, 0x040C, 0x040B, 0x040F, 0x0452, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x0098, 0x2122, 0x0459, 0x203A, 0x045A, 0x045C, 0x045B, 0x045F, 0x00A0,
        0x040E, 0x045E, 0x0408, 0x00A4, 0x0490, 0x00A6, 0x00A7, 0x0401, 0x00A9, 0x0404, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x0407, 0x00B0, 0x00B1, 0x0406, 0x0456, 0x0491, 0x00B5, 0x00B6,
        0x00B7, 0x0451, 0x2116, 0x0454, 0x00BB, 0x0458, 0x0405, 0x0455, 0x0457, 0x0410, 0x0411,
        0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
        0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,
        0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430, 0x0431, 0x0432,
        0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D,
        0x043E, 0x043F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448,
        0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,
    },
    // windows-1252
    {
        0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178, 0x00A0,
        0x00A1, 0x00A2, 0x00A3, 0x00A4, 0x00A5, 0x00A6, 0x00A7, 0x00A8, 0x00A9, 0x00AA, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x00B4, 0x00B5, 0x00B6,
        0x00B7, 0x00B8, 0x00B9, 0x00BA, 0x00BB, 0x00BC, 0x00BD, 0x00BE, 0x00BF, 0x00C0, 0x00C1,
        0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC,
        0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
        0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2,
        0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED,
        0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8,
        0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
    },
    // ISO-8859-2
    {
        0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088, 0x0089, 0x008A,
        0x008B, 0x008C, 0x008D, 0x008E, 0x008F, 0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095,
        0x0096, 0x0097, 0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F, 0x00A0,
        0x0104, 0x02D8, 0x0141, 0x00A4, 0x013D, 0x015A, 0x00A7, 0x00A8, 0x0160, 0x015E, 0x0164,
        0x0179, 0x00AD, 0x017D, 0x017B, 0x00B0, 0x0105, 0x02DB, 0x0142, 0x00B4, 0x013E, 0x015B,
        0x02C7, 0x00B8, 0x0161, 0x015F, 0x0165, 0x017A, 0x02DD, 0x017E, 0x017C, 0x0154, 0x00C1,
        0x00C2, 0x0102, 0x00C4, 0x0139, 0x0106, 0x00C7, 0x010C, 0x00C9, 0x0118, 0x00CB, 0x011A,
        0x00CD, 0x00CE, 0x010E, 0x0110, 0x0143, 0x0147, 0x00D3, 0x00D4, 0x0150, 0x00D6, 0x00D7,
        0x0158, 0x016E, 0x00DA, 0x0170, 0x00DC, 0x00DD, 0x0162, 0x00DF, 0x0155, 0x00E1, 0x00E2,
        0x0103, 0x00E4, 0x013A, 0x0107, 0x00E7, 0x010D, 0x00E9, 0x0119, 0x00EB, 0x011B, 0x00ED,
        0x00EE, 0x010F, 0x0111, 0x0144, 0x0148, 0x00F3, 0x00F4, 0x0151, 0x00F6, 0x00F7, 0x0159,
        0x016F, 0x00FA, 0x0171, 0x00FC, 0x00FD, 0x0163, 0x02D9,
    },
    // ISO-8859-15
    {
        0x0080, 0x0081, 0x0082, 0x0083, 0x0084, 0x0085, 0x0086, 0x0087, 0x0088, 0x0089, 0x008A,
        0x008B, 0x008C, 0x008D, 0x008E, 0x008F, 0x0090, 0x0091, 0x0092, 0x0093, 0x0094, 0x0095,
        0x0096, 0x0097, 0x0098, 0x0099, 0x009A, 0x009B, 0x009C, 0x009D, 0x009E, 0x009F, 0x00A0,
        0x00A1, 0x00A2, 0x00A3, 0x20AC, 0x00A5, 0x0160, 0x00A7, 0x0161, 0x00A9, 0x00AA, 0x00AB,
        0x00AC, 0x00AD, 0x00AE, 0x00AF, 0x00B0, 0x00B1, 0x00B2, 0x00B3, 0x017D, 0x00B5, 0x00B6,
        0x00B7, 0x017E, 0x00B9, 0x00BA, 0x00BB, 0x0152, 0x0153, 0x0178, 0x00BF, 0x00C0, 0x00C1,
        0x00C2, 0x00C3, 0x00C4, 0x00C5, 0x00C6, 0x00C7, 0x00C8, 0x00C9, 0x00CA, 0x00CB, 0x00CC,
        0x00CD, 0x00CE, 0x00CF, 0x00D0, 0x00D1, 0x00D2, 0x00D3, 0x00D4, 0x00D5, 0x00D6, 0x00D7,
        0x00D8, 0x00D9, 0x00DA, 0x00DB, 0x00DC, 0x00DD, 0x00DE, 0x00DF, 0x00E0, 0x00E1, 0x00E2,
        0x00E3, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC, 0x00ED,
        0x00EE, 0x00EF, 0x00F0, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F5, 0x00F6, 0x00F7, 0x00F8,
        0x00F9, 0x00FA, 0x00FB, 0x00FC, 0x00FD, 0x00FE, 0x00FF,
    },
    // KOI8-R
    {
        0x2500, 0x2502, 0x250C, 0x2510, 0x2514, 0x2518, 0x251C, 0x2524, 0x252C, 0x2534, 0x253C,
        0x2580, 0x2584, 0x2588, 0x258C, 0x2590, 0x2591, 0x2592, 0x2593, 0x2320, 0x25A0, 0x2219,
        0x221A, 0x2248, 0x2264, 0x2265, 0x00A0, 0x2321, 0x00B0, 0x00B2, 0x00B7, 0x00F7, 0x2550,
        0x2551, 0x2552, 0x0451, 0x2553, 0x2554, 0x2555, 0x2556, 0x2557, 0x2558, 0x2559, 0x255A,
        0x255B, 0x255C, 0x255D, 0x255E, 0x255F, 0x2560, 0x2561, 0x0401, 0x2562, 0x2563, 0x2564,
        0x2565, 0x2566, 0x2567, 0x2568, 0x2569, 0x256A, 0x256B, 0x256C, 0x00A9, 0x044E, 0x0430,
        0x0431, 0x0446, 0x0434, 0x0435, 0x0444, 0x0433, 0x0445, 0x0438, 0x0439, 0x043A, 0x043B,
        0x043C, 0x043D, 0x043E, 0x043F, 0x044F, 0x0440, 0x0441, 0x0442, 0x0443, 0x0436, 0x0432,
        0x044C, 0x044B, 0x0437, 0x0448, 0x044D, 0x0449, 0x0447, 0x044A, 0x042E, 0x0410, 0x0411,
        0x0426, 0x0414, 0x0415, 0x0424, 0x0413, 0x0425, 0x0418, 0x0419, 0x041A, 0x041B, 0x041C,
        0x041D, 0x041E, 0x041F, 0x042F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0416, 0x0412, 0x042C,
        0x042B, 0x0417, 0x0428, 0x042D, 0x0429, 0x0427, 0x042A,
    },
};

// The single-byte encodings, in the order of kHighHalves.
constexpr PageEncoding kSingleByte[] = {PageEncoding::kWindows1250, PageEncoding::kWindows1251,
                                        PageEncoding::kWindows1252, PageEncoding::kIso8859_2,
                                        PageEncoding::kIso8859_15,  PageEncoding::kKoi8R};

// The high half of `encoding`, or null when it is not a single-byte one.
const std::uint16_t* HighHalf(PageEncoding encoding) {
  // The index found here picks the row of kHighHalves, so a new encoding has to go into both
  // arrays at the same place. The null result is what tells PageDecoder that it needs another way
  // to decode.
  for (std::size_t i = 0; i < std::size(kSingleByte); ++i) {
    if (kSingleByte[i] == encoding) return kHighHalves[i];
  }
  return nullptr;
}

// Looked up once, since RepairStrayBytesPastAscii falls back on this table whatever encoding the
// page was in.
const std::uint16_t* const kHigh1252 = HighHalf(PageEncoding::kWindows1252);

// Appends one byte of a single-byte encoding as UTF-8. `high` is read for bytes from 80h on, at
// the byte minus 80h: 80h in windows-1252 takes entry 0, 20ACh, the euro sign. It must not be null
// for such a byte.
void AppendSingleByte(std::string& out, const std::uint16_t* high, unsigned char byte) {
  if (byte < 0x80) {
    out += static_cast<char>(byte);
  } else {
    AppendUtf8(out, high[byte - 0x80]);
  }
}

// The first byte from `at` on of the `size` at `data` that is not ASCII, or `size`.
std::size_t AsciiRun(const char* data, std::size_t at, std::size_t size) {
  // Eight bytes are tested at a time. The mask holds the top bit of each of them, which is set
  // just in bytes that are not ASCII, so the byte order of the machine does not matter. The copy
  // through memcpy allows any alignment.
  for (; at + 8 <= size; at += 8) {
    std::uint64_t word;
    std::memcpy(&word, data + at, 8);
    // The word tells that such a byte is among the eight but not where: the loop below finds it,
    // and also reads the last bytes, too few for a word.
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

// Whether `lower` stands at `at` in `s`, in any case. `lower` must itself be in lower case, and
// `at` must not be past the end of `s`, or the unsigned subtraction would wrap round and let the
// loop read outside it.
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
  // The second load starts one byte after the first, so 17 bytes must be left. Fewer are left to
  // the plain loop below.
  for (; at + 17 <= s.size(); at += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at));
    const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s.data() + at + 1));
    // A byte of `pairs` is set where "<" is followed by "m" or "M": setting bit 20h turns 4Dh into
    // 6Dh, and no byte but these two gives 6Dh.
    const __m128i pairs =
        _mm_and_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('<')),
                      _mm_cmpeq_epi8(_mm_or_si128(next, _mm_set1_epi8(0x20)), _mm_set1_epi8('m')));
    // Bit n of `hits` stands for a pair at `at` + n, and `hits &= hits - 1` clears the lowest one
    // once it is tried. The comparison reads from `s` itself, so a "<meta" that runs on past the
    // 16 bytes is found too.
    for (auto hits = static_cast<unsigned>(_mm_movemask_epi8(pairs)); hits != 0; hits &= hits - 1) {
      if (StartsWithLower(s, at + static_cast<std::size_t>(__builtin_ctz(hits)) + 1, "meta")) {
        return true;
      }
    }
  }
#endif
  // Goes on where the 16-byte steps stopped, or does the whole search where there are none.
  for (; at < s.size(); ++at) {
    if (s[at] == '<' && StartsWithLower(s, at + 1, "meta")) return true;
  }
  return false;
}

// The length of the valid UTF-8 sequence at `at` in `s`, or 0 when the byte there begins none
// (overlong forms, surrogates and values past 10FFFFh are not valid).
std::size_t Utf8Length(std::string_view s, std::size_t at) {
  // Past the end of `s` this gives 0, which is no continuation byte, so a sequence cut off by the
  // end counts as invalid. `at` itself must be inside `s`: otherwise the 0 would be taken for an
  // ASCII byte of length 1.
  const auto b = [&](std::size_t i) -> unsigned {
    return at + i < s.size() ? static_cast<unsigned char>(s[at + i]) : 0u;
  };
  const unsigned lead = b(0);
  auto tail = [&](std::size_t i) { return (b(i) & 0xC0) == 0x80; };
  if (lead < 0x80) return 1;
  // C0h and C1h could begin only overlong forms, so the range starts at C2h. They, the
  // continuation bytes 80h to BFh and anything from F5h on reach the 0 at the end.
  if (lead >= 0xC2 && lead <= 0xDF) return tail(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    const unsigned second = b(1);
    // The second byte decides what the lead alone cannot: E0 9F BF would be an overlong 7FFh, and
    // ED A0 80 the surrogate D800h.
    if (lead == 0xE0 && second < 0xA0) return 0;
    if (lead == 0xED && second >= 0xA0) return 0;
    return tail(1) && tail(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    const unsigned second = b(1);
    // In the same way F0 8F BF BF would be an overlong FFFFh, and F4 90 80 80 would be 110000h,
    // one past the last character.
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
  // Holds a view, not a copy, so the bytes must outlive the object. What lies past kPrescanBytes
  // is cut off here, and the methods treat the cut as the end of the page.
  explicit Prescan(std::string_view head) : s_(head.substr(0, kPrescanBytes)) {}

  // Walks from one "<" to the next. Each way round the loop moves `pos_` forward or returns, which
  // is what makes it end. A meta that settles nothing does not stop the walk, but a comment or
  // declaration that is not closed within the bytes does.
  PageEncoding Run() {
    // find gives npos when there is no "<"; the minimum turns that into the end, so that the loop
    // does not run.
    pos_ = std::min(s_.find('<'), s_.size());
    while (pos_ < s_.size()) {
      if (s_.compare(pos_, 4, "<!--") == 0) {
        // To the ">" of the first "-->", whose dashes may be those of "<!--".
        const std::size_t close = s_.find("-->", pos_ + 2);
        if (close == std::string_view::npos) return PageEncoding::kUndeclared;
        pos_ = close + 3;
        continue;
      }
      // The blank or "/" after the name keeps "<metadata" from being taken for a meta: it is read
      // past below as an ordinary tag.
      if (StartsWithLower(s_, pos_, "<meta") && pos_ + 5 < s_.size() &&
          (IsBlank(s_[pos_ + 5]) || s_[pos_ + 5] == '/')) {
        // Past the five bytes of "<meta" and the separator, to where Attribute can begin.
        pos_ += 6;
        const PageEncoding found = Meta();
        if (found != PageEncoding::kUndeclared) return found;
        continue;
      }
      if (s_[pos_] == '<' && pos_ + 1 < s_.size()) {
        const char next = s_[pos_ + 1];
        // Where the name would start: one byte on for "<p", two for "</p". End tags may carry
        // attributes as well and are read past in the same way.
        const std::size_t name = pos_ + (next == '/' ? 2 : 1);
        if (name < s_.size() &&
            ((s_[name] >= 'a' && s_[name] <= 'z') || (s_[name] >= 'A' && s_[name] <= 'Z'))) {
          // A tag: its attributes are read past as the meta's are, so that a quoted ">" in
          // one does not end it.
          while (pos_ < s_.size() && !IsBlank(s_[pos_]) && s_[pos_] != '>') ++pos_;
          // Filled by Attribute and thrown away; they are here because it needs somewhere to put
          // what it reads.
          std::string attr_name;
          std::string attr_value;
          // The work is done in the condition. It leaves `pos_` on the tag's ">" or at the end,
          // and from there the walk looks for the next "<".
          while (Attribute(attr_name, attr_value)) {
          }
          continue;
        }
        // "</" comes here when no letter follows it. Unlike in a tag, quotes mean nothing here, so
        // the first ">" ends it.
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
    // The answer is put together after all attributes are read, because http-equiv may stand
    // before or after the content that depends on it.
    bool seen_http_equiv = false;
    bool seen_content = false;
    bool seen_charset = false;
    bool got_pragma = false;
    // Whether the encoding found counts only together with http-equiv="content-type". An encoding
    // from `content` needs that, one from `charset` does not, and kUnknown means that neither gave
    // any.
    enum { kUnknown, kNeeded, kNotNeeded } need_pragma = kUnknown;
    PageEncoding charset = PageEncoding::kUndeclared;
    std::string name;
    std::string value;
    while (Attribute(name, value)) {
      // Only the first attribute of a name counts.
      if (name == "http-equiv") {
        if (seen_http_equiv) continue;
        seen_http_equiv = true;
        // A plain comparison is enough, as Attribute has already lower-cased the value.
        if (value == "content-type") got_pragma = true;
      } else if (name == "content") {
        if (seen_content) continue;
        seen_content = true;
        std::string_view label;
        // An encoding already taken from a charset attribute is not replaced by one in `content`.
        // The other way round it is: charset below overwrites whatever `content` gave.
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
    // So `<meta content="text/html; charset=koi8-r">` without an http-equiv declares nothing, and
    // the walk in Run goes on to the next meta.
    if (need_pragma == kUnknown || (need_pragma == kNeeded && !got_pragma)) {
      return PageEncoding::kUndeclared;
    }
    // The tag was found by comparing single bytes, which could not have matched in UTF-16 text, so
    // such a label cannot be true of this page and is read as UTF-8.
    if (charset == PageEncoding::kUtf16Le || charset == PageEncoding::kUtf16Be) {
      return PageEncoding::kUtf8;
    }
    return charset;
  }

  // Reads the next attribute of a tag into `name` and `value` (lower-cased), as the prescan
  // reads them; false at the tag's ">" or the end of the bytes looked at.
  bool Attribute(std::string& name, std::string& value) {
    // The strings are used again from call to call, so what the attribute before left in them must
    // go. An attribute without a value then comes out with an empty one.
    name.clear();
    value.clear();
    while (pos_ < s_.size() && (IsBlank(s_[pos_]) || s_[pos_] == '/')) ++pos_;
    if (pos_ >= s_.size() || s_[pos_] == '>') return false;
    // Reads the name. If the bytes end inside it the attribute is dropped, even though more of the
    // page may follow.
    for (;; ++pos_) {
      if (pos_ >= s_.size()) return false;
      const char c = s_[pos_];
      // A "=" at the very start belongs to the name: "=x" is an attribute called "=x" with no
      // value.
      if (c == '=' && !name.empty()) {
        ++pos_;
        break;
      }
      // Blanks may stand between a name and its "=". When something else follows them, the
      // attribute has no value and `pos_` is left on the start of the next one.
      if (IsBlank(c)) {
        while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
        if (pos_ >= s_.size()) return false;
        if (s_[pos_] != '=') return true;
        ++pos_;
        break;
      }
      // The character is not consumed: the next call skips the "/" or stops at the ">".
      if (c == '/' || c == '>') return true;
      name += Lower(c);
    }
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
    if (pos_ >= s_.size()) return false;
    if (const char quote = s_[pos_]; quote == '"' || quote == '\'') {
      // Up to the same kind of quote, so a ">" or the other quote is part of the value. The
      // closing quote is stepped over, and the next attribute may follow it without a blank.
      for (++pos_; pos_ < s_.size(); ++pos_) {
        if (s_[pos_] == quote) {
          ++pos_;
          return true;
        }
        value += Lower(s_[pos_]);
      }
      // The quote was not closed within the bytes looked at: what was read of the value is not
      // used, and `pos_` is at the end, which stops Run as well.
      return false;
    }
    // As in "a=>": the value is empty, and the ">" stays for the next call to end the tag on.
    if (s_[pos_] == '>') return true;
    // Without quotes a "/" is part of the value. A value that runs into the end of the bytes may
    // have been cut short, so it is given up rather than looked up as a wrong label.
    for (; pos_ < s_.size(); ++pos_) {
      const char c = s_[pos_];
      if (IsBlank(c) || c == '>') return true;
      value += Lower(c);
    }
    return false;
  }

  std::string_view s_;
  // The one reading position, moved by Run, Meta and Attribute alike: each goes on where the one
  // before stopped.
  std::size_t pos_ = 0;
};

}  // namespace

// Blanks around the label and its case do not matter: " UTF-8 " is the same as "utf-8". Nothing
// but blanks counts as no declaration, which is kept apart from a label that the table does not
// hold.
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
  // The texts are compared with the lower-cased label as a whole, so an entry with a capital
  // letter would not be found. The labels of ASCII and ISO-8859-1 stand for windows-1252, as
  // browsers take them.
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
      {"cp1250", PageEncoding::kWindows1250},
      {"windows-1250", PageEncoding::kWindows1250},
      {"x-cp1250", PageEncoding::kWindows1250},
      {"cp1251", PageEncoding::kWindows1251},
      {"windows-1251", PageEncoding::kWindows1251},
      {"x-cp1251", PageEncoding::kWindows1251},
      {"csisolatin2", PageEncoding::kIso8859_2},
      {"iso-8859-2", PageEncoding::kIso8859_2},
      {"iso-ir-101", PageEncoding::kIso8859_2},
      {"iso8859-2", PageEncoding::kIso8859_2},
      {"iso88592", PageEncoding::kIso8859_2},
      {"iso_8859-2", PageEncoding::kIso8859_2},
      {"iso_8859-2:1987", PageEncoding::kIso8859_2},
      {"l2", PageEncoding::kIso8859_2},
      {"latin2", PageEncoding::kIso8859_2},
      {"csisolatin9", PageEncoding::kIso8859_15},
      {"iso-8859-15", PageEncoding::kIso8859_15},
      {"iso8859-15", PageEncoding::kIso8859_15},
      {"iso885915", PageEncoding::kIso8859_15},
      {"iso_8859-15", PageEncoding::kIso8859_15},
      {"l9", PageEncoding::kIso8859_15},
      {"cskoi8r", PageEncoding::kKoi8R},
      {"koi", PageEncoding::kKoi8R},
      {"koi8", PageEncoding::kKoi8R},
      {"koi8-r", PageEncoding::kKoi8R},
      {"koi8_r", PageEncoding::kKoi8R},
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
  // Not kUndeclared: the page did name an encoding, just none listed here, and so the prescan ends
  // at that meta.
  return PageEncoding::kOther;
}

// A byte order mark is tried first and wins over any meta. The number returned with the encoding
// is the length of the mark, the bytes that are not text; without a mark it is 0.
SniffedEncoding SniffPageEncoding(std::string_view head) {
  // A head shorter than the mark gives a shorter substring, which is simply not equal.
  auto starts = [&](std::string_view mark) { return head.substr(0, mark.size()) == mark; };
  if (starts("\xEF\xBB\xBF")) return {PageEncoding::kUtf8, 3};
  if (starts("\xFE\xFF")) return {PageEncoding::kUtf16Be, 2};
  if (starts("\xFF\xFE")) return {PageEncoding::kUtf16Le, 2};
  // Only a meta names an encoding: a page without "<meta" in the bytes looked at needs no
  // prescan, which costs more than the search.
  if (MayHoldMeta(head.substr(0, kPrescanBytes))) return {Prescan(head).Run(), 0};
  return {PageEncoding::kUndeclared, 0};
}

// Finds the label after "charset=" in the content of a meta: "text/html; charset=koi8-r" gives
// "koi8-r". `label` becomes a view into `content`, so it must be used while that lives, and it is
// left as it was when the result is false.
bool CharsetOfContent(std::string_view content, std::string_view& label) {
  std::size_t pos = 0;
  for (;;) {
    std::size_t found = std::string_view::npos;
    // Written as a sum, because `content.size() - 7` would wrap round for a content shorter than
    // the word.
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
    // The search resumes at `pos`, after the word and its blanks, so "charset charset=utf-8" still
    // gives "utf-8".
    if (content[pos] != '=') continue;  // another "charset" may follow
    ++pos;
    while (pos < content.size() && IsBlank(content[pos])) ++pos;
    if (pos >= content.size()) return false;
    const char quote = content[pos];
    if (quote == '"' || quote == '\'') {
      // An opening quote without its partner makes the whole content give no label.
      const std::size_t close = content.find(quote, pos + 1);
      if (close == std::string_view::npos) return false;
      label = content.substr(pos + 1, close - pos - 1);
      return true;
    }
    // Without quotes the label ends at a blank or ";". It may be empty, as in "charset=;", which
    // still returns true; EncodingOfLabel then gives kUndeclared for it.
    std::size_t end = pos;
    while (end < content.size() && !IsBlank(content[end]) && content[end] != ';') ++end;
    label = content.substr(pos, end - pos);
    return true;
  }
}

// Keeps valid UTF-8 and turns each byte that belongs to none into the UTF-8 of its windows-1252
// character. In "caf", E9, " ", C3 A9 the E9 is followed by a blank, so it is stray and becomes C3
// A9, while the pair after it is kept. Returns whether `text` was changed.
bool RepairStrayBytesPastAscii(std::string& text) {
  const std::size_t i = AsciiRun(text.data(), 0, text.size());
  // Only where a stray byte stands does the text change.
  std::size_t stray = i;
  // Looks for the first stray byte before anything is copied, so that text which is all valid
  // costs no allocation.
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
      AppendSingleByte(out, kHigh1252, static_cast<unsigned char>(text[at]));
      // One byte on, not the length its lead promised: the bytes after a stray one are judged anew
      // and may begin a valid sequence.
      ++at;
    } else {
      out.append(text, at, n);
      at += n;
    }
  }
  text.swap(out);
  return true;
}

// Sets all that is carried from piece to piece, so one decoder can be used for page after page. -1
// means no byte is waiting, as 0 is a byte that may well wait; for `high_` 0 will do, since no
// surrogate is 0.
void PageDecoder::Start(PageEncoding encoding, std::size_t skip) {
  encoding_ = encoding;
  high_half_ = HighHalf(encoding);
  skip_ = skip;
  odd_byte_ = -1;
  high_ = 0;
}

// Takes one UTF-16 unit. A high surrogate is held in `high_` until the next unit shows whether its
// other half follows, which may be in a later piece.
void PageDecoder::AppendUnit(std::uint16_t unit) {
  if (high_ != 0) {
    if (unit >= 0xDC00 && unit <= 0xDFFF) {
      // Each half gives ten bits: D83Dh and DE00h make 10000h + (3Dh << 10) + 200h = 1F600h.
      AppendUtf8(out_, 0x10000 + ((std::uint32_t{high_} - 0xD800) << 10) + (unit - 0xDC00));
      high_ = 0;
      return;
    }
    // The held half had no partner and becomes a replacement character. The unit at hand is not
    // used up by this: it goes on to the tests below and may itself be a new high surrogate.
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

// The result is a view of either `data` or `out_`, so it holds only until the next call of Decode
// or Finish, and no longer than the caller's piece does.
std::string_view PageDecoder::Decode(const char* data, std::size_t size) {
  out_.clear();
  // The bytes to skip may be spread over pieces: with 3 to skip and a first piece of 2, both are
  // dropped and 1 is left for the next.
  const std::size_t dropped = std::min(skip_, size);
  skip_ -= dropped;
  data += dropped;
  size -= dropped;
  if (high_half_ != nullptr) {
    // Most of a page is ASCII, which is the same in UTF-8: a piece without any other byte is
    // not copied, and runs of it are copied whole.
    std::size_t i = AsciiRun(data, 0, size);
    if (i == size) return {data, size};
    out_.append(data, i);
    // At the top of the loop `i` is at a byte that is not ASCII: it is converted, then the ASCII
    // run after it, which may be empty, is appended in one go.
    while (i < size) {
      AppendSingleByte(out_, high_half_, static_cast<unsigned char>(data[i]));
      const std::size_t run = AsciiRun(data, i + 1, size);
      out_.append(data + i + 1, run - i - 1);
      i = run;
    }
    return out_;
  }
  if (PassesThrough()) return {data, size};
  // From here on the bytes are read as UTF-16, big-endian unless the encoding is kUtf16Le.
  const bool little = encoding_ == PageEncoding::kUtf16Le;
  std::size_t i = 0;
  auto unit = [&](unsigned char first, unsigned char second) {
    AppendUnit(little ? static_cast<std::uint16_t>(first | second << 8)
                      : static_cast<std::uint16_t>(first << 8 | second));
  };
  // Joins the byte left over from the piece before with the first of this one. In little-endian,
  // the pieces 41 and 00 42 00 give "A" here, and the loop starts at index 1 with "B". An empty
  // piece leaves the byte waiting.
  if (odd_byte_ >= 0 && size > 0) {
    unit(static_cast<unsigned char>(odd_byte_), static_cast<unsigned char>(data[0]));
    odd_byte_ = -1;
    i = 1;
  }
  for (; i + 2 <= size; i += 2) {
    unit(static_cast<unsigned char>(data[i]), static_cast<unsigned char>(data[i + 1]));
  }
  // A last byte without its partner waits for the next piece, or for Finish.
  if (i < size) odd_byte_ = static_cast<unsigned char>(data[i]);
  return out_;
}

// To be called after the last piece: half a unit or half a surrogate pair still waiting can no
// longer be completed. If both are waiting they give one replacement character together. Both are
// cleared, so a second call gives nothing.
std::string_view PageDecoder::Finish() {
  out_.clear();
  if (high_ != 0 || odd_byte_ >= 0) AppendUtf8(out_, 0xFFFD);
  high_ = 0;
  odd_byte_ = -1;
  return out_;
}

}  // namespace webtrawl::scan
