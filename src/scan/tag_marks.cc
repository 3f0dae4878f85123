/*
 * Turns text into bit masks, one 64-bit word for each window of 64 bytes and each kind of mark,
 * with bit i standing for byte i of the window. The extractor finds tags by arithmetic on these
 * words, so a "<" is marked here even inside a tag or comment, and the caller sorts that out. A
 * plain and an AVX2 routine fill the same words, and MarkTagWindows goes through a pointer set
 * once to one of them. Both read one byte past the last window, which the caller's buffer must
 * hold.
 */
#include "scan/tag_marks.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/attributes.h"
#include "scan/html5_marks.h"
#include "scan/wide_marks.h"

namespace webtrawl::scan {
namespace {

// Sets in `wanted` the "<" of `less_than` whose next byte (in `p`, a window's bytes and the one
// after) MayHoldValue takes.
std::uint64_t WantedOf(const char* p, std::uint64_t less_than) {
  std::uint64_t wanted = 0;
  // Clearing the lowest set bit each round visits only the "<" positions. For "<a<!" less_than is
  // 0101 in binary and the result 0001, since "a" is taken and "!" is not.
  for (std::uint64_t rest = less_than; rest != 0; rest &= rest - 1) {
    const int at = std::countr_zero(rest);
    if (MayHoldValue(p[at + 1])) wanted |= std::uint64_t{1} << at;
  }
  return wanted;
}

#if defined(WEBTRAWL_WIDE_MARKS)
using wide::Bits64;

// The bytes MayHoldValue takes. The groups of the halves: 1, 40h to 4Fh and 60h to 6Fh; 2, 50h to
// 5Fh and 70h to 7Fh.
constexpr wide::ByteSet kFirsts = {.by_low = {0x02, 0x01, 0x01, 0x02, 0x00, 0x01, 0x01, 0x00, 0x01,
                                              0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00},
                                   .by_high = {0, 0, 0, 0, 0x01, 0x02, 0x01, 0x02}};
// Ties the table to MayHoldValue at compile time, so that the two routines cannot come to want
// different tags. For "a", 61h, by_low[1] and by_high[6] share group 1; for "!", 21h, by_high[2]
// is 0.
static_assert(kFirsts.Agrees([](unsigned char c) { return MayHoldValue(static_cast<char>(c)); }));

// Built for AVX2 and popcnt whatever the rest of the program is built for, so it may be called
// only once wide::HasWide() has returned true.
[[gnu::target("avx2,popcnt")]] void MarkWide(const char* data, std::size_t windows,
                                             const TagMarkWords& out) {
  const __m256i lt = _mm256_set1_epi8('<');
  const __m256i gt = _mm256_set1_epi8('>');
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i bang = _mm256_set1_epi8('!');
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < windows; ++w) {
    const char* p = data + 64 * w;
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    // Loaded one byte further on, so that each lane holds the successor of the same lane in lo or
    // hi; the last lane of next_hi is p[64].
    const __m256i next_lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i next_hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 33));
    const __m256i lt_lo = _mm256_cmpeq_epi8(lo, lt);
    const __m256i lt_hi = _mm256_cmpeq_epi8(hi, lt);
    out.less_than[w] = Bits64(lt_lo, lt_hi);
    out.greater_than[w] = Bits64(_mm256_cmpeq_epi8(lo, gt), _mm256_cmpeq_epi8(hi, gt));
    // The andnot inverts its first operand: what stays is each "<" whose next byte is not out of
    // the set.
    out.wanted[w] = Bits64(_mm256_andnot_si256(wide::OutOf(kFirsts, next_lo), lt_lo),
                           _mm256_andnot_si256(wide::OutOf(kFirsts, next_hi), lt_hi));
    out.bang[w] = Bits64(_mm256_and_si256(lt_lo, _mm256_cmpeq_epi8(next_lo, bang)),
                         _mm256_and_si256(lt_hi, _mm256_cmpeq_epi8(next_hi, bang)));
    const std::uint64_t feeds = Bits64(_mm256_cmpeq_epi8(lo, lf), _mm256_cmpeq_epi8(hi, lf));
    out.line_feeds[w] = feeds;
    // Stored before this window's feeds are added: windows with 2, 0 and 3 feeds give 0, 2, 2 and,
    // after the loop, 5.
    out.feeds_before[w] = count;
    count += static_cast<std::uint32_t>(__builtin_popcountll(feeds));
  }
  out.feeds_before[windows] = count;
}

#endif

using MarkFunction = void (*)(const char*, std::size_t, const TagMarkWords&);

// Chosen once, for the processor the program runs on.
const MarkFunction kMark = [] {
#if defined(WEBTRAWL_WIDE_MARKS)
  if (wide::HasWide()) return &MarkWide;
#endif
  return &MarkTagWindowsPlain;
}();

}  // namespace

void MarkTagWindowsPlain(const char* data, std::size_t windows, const TagMarkWords& out) {
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < windows; ++w) {
    const char* p = data + 64 * w;
    std::uint64_t lt = 0;
    std::uint64_t gt = 0;
    std::uint64_t lf = 0;
    std::uint64_t bang = 0;
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      const __m128i next = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part + 1));
      const __m128i is_lt = _mm_cmpeq_epi8(v, _mm_set1_epi8('<'));
      // Moves the 16 bits of a part to their place in the window: byte 5 of part 2 becomes bit 37.
      auto bits = [&](__m128i mask) {
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm_movemask_epi8(mask)))
               << (16 * part);
      };
      lt |= bits(is_lt);
      gt |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('>')));
      lf |= bits(_mm_cmpeq_epi8(v, _mm_set1_epi8('\n')));
      bang |= bits(_mm_and_si128(is_lt, _mm_cmpeq_epi8(next, _mm_set1_epi8('!'))));
    }
#else
    for (std::size_t i = 0; i < 64; ++i) {
      const std::uint64_t bit = std::uint64_t{1} << i;
      if (p[i] == '<') lt |= bit;
      if (p[i] == '>') gt |= bit;
      if (p[i] == '\n') lf |= bit;
      if (p[i] == '<' && p[i + 1] == '!') bang |= bit;
    }
#endif
    out.less_than[w] = lt;
    out.greater_than[w] = gt;
    out.line_feeds[w] = lf;
    out.wanted[w] = WantedOf(p, lt);
    out.bang[w] = bang;
    out.feeds_before[w] = count;
    count += CountLineFeeds(lf);
  }
  out.feeds_before[windows] = count;
}

bool MarkTagWindowsWide(const char* data, std::size_t windows, const TagMarkWords& out) {
#if defined(WEBTRAWL_WIDE_MARKS)
  // On false, `out` is left untouched.
  if (!wide::HasWide()) return false;
  MarkWide(data, windows, out);
  return true;
#else
  (void)data;
  (void)windows;
  (void)out;
  return false;
#endif
}

void MarkTagWindows(const char* data, std::size_t windows, const TagMarkWords& out) {
  kMark(data, windows, out);
}

}  // namespace webtrawl::scan
