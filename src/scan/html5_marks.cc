#include "scan/html5_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include "scan/wide_marks.h"

namespace webtrawl::scan {
namespace {

#if defined(WEBTRAWL_WIDE_MARKS)
using wide::Bits64;

// The bytes of kNameStops. The groups of the halves: 1, 0 to 1Fh; 2, 20h to 2Fh; 4, 30h to 3Fh;
// 8 and 16, the capitals.
constexpr wide::ByteSet kStops = {.by_low = {0x13, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18,
                                             0x19, 0x19, 0x08, 0x09, 0x0D, 0x0C, 0x0A},
                                  .by_high = {0x01, 0x00, 0x02, 0x04, 0x08, 0x10}};
static_assert(kStops.Agrees([](unsigned char c) { return kNameStops.stop[c]; }));

// Blanks and "/". The groups of the halves: 1, 0 to 1Fh; 2, 20h to 2Fh.
constexpr wide::ByteSet kBlanks = {
    .by_low = {0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x01, 0, 0x01, 0x01, 0, 0x02},
    .by_high = {0x01, 0x00, 0x02}};
static_assert(kBlanks.Agrees([](unsigned char c) { return IsBlankOrSlash(static_cast<char>(c)); }));

// The groups that the look-up of `v` (its 20h bit set) by the halves `low` and `high` gives.
[[gnu::target("avx2")]] inline __m256i Groups(__m256i low, __m256i high, __m256i v) {
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  v = _mm256_or_si256(v, _mm256_set1_epi8(0x20));
  return _mm256_and_si256(
      _mm256_shuffle_epi8(low, _mm256_and_si256(v, nibble)),
      _mm256_shuffle_epi8(high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble)));
}

[[gnu::target("avx2")]] inline __m256i Table(const std::uint8_t* t) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
}

// The 32 bytes each before those of `v`, where `before` holds the 32 bytes before `v`.
[[gnu::target("avx2")]] inline __m256i ByteBefore(__m256i v, __m256i before) {
  return _mm256_alignr_epi8(v, _mm256_permute2x128_si256(before, v, 0x21), 15);
}

[[gnu::target("avx2,popcnt")]] void MarkWide(const char* data, std::size_t windows, char before,
                                             const NameEndFilter& filter, const MarkWords& out) {
  const __m256i lt = _mm256_set1_epi8('<');
  const __m256i gt = _mm256_set1_epi8('>');
  const __m256i quote = _mm256_set1_epi8('"');
  const __m256i equals = _mm256_set1_epi8('=');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i last_low = Table(filter.last_low);
  const __m256i last_high = Table(filter.last_high);
  const __m256i before_low = Table(filter.before_low);
  const __m256i before_high = Table(filter.before_high);
  const __m256i zero = _mm256_setzero_si256();
  __m256i previous = _mm256_insert_epi8(zero, before, 31);
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < windows; ++w) {
    const char* p = data + 64 * w;
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    out.less_than[w] = Bits64(_mm256_cmpeq_epi8(lo, lt), _mm256_cmpeq_epi8(hi, lt));
    out.greater_than[w] = Bits64(_mm256_cmpeq_epi8(lo, gt), _mm256_cmpeq_epi8(hi, gt));
    out.quotes[w] = Bits64(_mm256_cmpeq_epi8(lo, quote), _mm256_cmpeq_epi8(hi, quote));
    out.equals[w] = Bits64(_mm256_cmpeq_epi8(lo, equals), _mm256_cmpeq_epi8(hi, equals));
    out.name_stops[w] = ~Bits64(wide::OutOf(kStops, lo), wide::OutOf(kStops, hi));
    out.blanks[w] = ~Bits64(wide::OutOf(kBlanks, lo), wide::OutOf(kBlanks, hi));
    const __m256i lo_met = _mm256_and_si256(
        Groups(last_low, last_high, lo), Groups(before_low, before_high, ByteBefore(lo, previous)));
    const __m256i hi_met = _mm256_and_si256(Groups(last_low, last_high, hi),
                                            Groups(before_low, before_high, ByteBefore(hi, lo)));
    out.name_ends[w] = ~Bits64(_mm256_cmpeq_epi8(lo_met, zero), _mm256_cmpeq_epi8(hi_met, zero));
    previous = hi;
    const std::uint64_t feeds = Bits64(_mm256_cmpeq_epi8(lo, lf), _mm256_cmpeq_epi8(hi, lf));
    out.line_feeds[w] = feeds;
    out.feeds_before[w] = count;
    count += static_cast<std::uint32_t>(__builtin_popcountll(feeds));
  }
  out.feeds_before[windows] = count;
}

#endif

using MarkFunction = void (*)(const char*, std::size_t, char, const NameEndFilter&,
                              const MarkWords&);

// Chosen once, for the processor the program runs on.
const MarkFunction kMark = [] {
#if defined(WEBTRAWL_WIDE_MARKS)
  if (wide::HasWide()) return &MarkWide;
#endif
  return &MarkWindowsPlain;
}();

}  // namespace

bool NameEndFilter::Add(std::string_view name) {
  if (name.empty()) return false;
  for (char c : name) {
    const bool fits = (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
                      c == ':' || c == '.';
    if (!fits) return false;
  }
  const auto last = static_cast<unsigned char>(name.back() | 0x20);
  int group = -1;
  for (int g = 0; g < groups_; ++g) {
    if (lasts_[g] == last) group = g;
  }
  if (group < 0 && groups_ < 8) {
    group = groups_++;
    lasts_[group] = last;
  }
  // Sharing a group marks more names, never fewer.
  if (group < 0) group = last & 7;
  const auto bit = static_cast<std::uint8_t>(1u << group);
  last_low[last & 15] |= bit;
  last_high[last >> 4] |= bit;
  if (name.size() == 1) {
    // What stands before a name of one byte is no part of it: any byte may.
    for (int i = 0; i < 16; ++i) {
      before_low[i] |= bit;
      before_high[i] |= bit;
    }
  } else {
    const auto before = static_cast<unsigned char>(name[name.size() - 2] | 0x20);
    before_low[before & 15] |= bit;
    before_high[before >> 4] |= bit;
  }
  return true;
}

void MarkWindowsPlain(const char* data, std::size_t windows, char before,
                      const NameEndFilter& filter, const MarkWords& out) {
  std::uint32_t count = 0;
  auto previous = static_cast<unsigned char>(before);
  for (std::size_t w = 0; w < windows; ++w) {
    const char* p = data + 64 * w;
    std::uint64_t lt = 0;
    std::uint64_t gt = 0;
    std::uint64_t quotes = 0;
    std::uint64_t equals = 0;
    std::uint64_t lf = 0;
    std::uint64_t stops = 0;
    std::uint64_t blanks = 0;
    std::uint64_t ends = 0;
    for (std::size_t i = 0; i < 64; ++i) {
      const auto c = static_cast<unsigned char>(p[i]);
      stops |= static_cast<std::uint64_t>(IsNameStop(p[i])) << i;
      blanks |= static_cast<std::uint64_t>(IsBlankOrSlash(p[i])) << i;
      ends |= static_cast<std::uint64_t>((filter.Last(c) & filter.Before(previous)) != 0) << i;
      previous = c;
    }
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      auto bits = [&](char c) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                   _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))))
               << (16 * part);
      };
      lt |= bits('<');
      gt |= bits('>');
      quotes |= bits('"');
      equals |= bits('=');
      lf |= bits('\n');
    }
#else
    for (std::size_t i = 0; i < 64; ++i) {
      lt |= static_cast<std::uint64_t>(p[i] == '<') << i;
      gt |= static_cast<std::uint64_t>(p[i] == '>') << i;
      quotes |= static_cast<std::uint64_t>(p[i] == '"') << i;
      equals |= static_cast<std::uint64_t>(p[i] == '=') << i;
      lf |= static_cast<std::uint64_t>(p[i] == '\n') << i;
    }
#endif
    out.less_than[w] = lt;
    out.greater_than[w] = gt;
    out.quotes[w] = quotes;
    out.equals[w] = equals;
    out.line_feeds[w] = lf;
    out.name_stops[w] = stops;
    out.blanks[w] = blanks;
    out.name_ends[w] = ends;
    out.feeds_before[w] = count;
    count += CountLineFeeds(lf);
  }
  out.feeds_before[windows] = count;
}

bool MarkWindowsWide(const char* data, std::size_t windows, char before,
                     const NameEndFilter& filter, const MarkWords& out) {
#if defined(WEBTRAWL_WIDE_MARKS)
  if (!wide::HasWide()) return false;
  MarkWide(data, windows, before, filter, out);
  return true;
#else
  (void)data;
  (void)windows;
  (void)before;
  (void)filter;
  (void)out;
  return false;
#endif
}

void MarkWindows(const char* data, std::size_t windows, char before, const NameEndFilter& filter,
                 const MarkWords& out) {
  kMark(data, windows, before, filter, out);
}

}  // namespace webtrawl::scan
