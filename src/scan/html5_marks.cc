/*
 * Turns each 64-byte window of text into three 64-bit words, for "<", line feeds and name stops,
 * and keeps a running count of line feeds. MarkWindows goes through a function pointer set once at
 * start-up, to the AVX2 loop where the processor has it and otherwise to the plain loop. Both
 * loops must give identical words and counts, since callers cannot tell which one ran. The caller
 * owns the output arrays and sizes them for the number of windows.
 */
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
// Ties the two tables to kNameStops at compile time, so a change to one alone does not build. A
// byte is in the set when its two entries share a bit: "/" (2Fh) has 0x0A and 0x02, which share 2,
// while "@" (40h) has 0x13 and 0x08, which share none.
static_assert(kStops.Agrees([](unsigned char c) { return kNameStops.stop[c]; }));

// Only this function is built for AVX2 and popcnt, so it may be called only after wide::HasWide()
// has said yes.
[[gnu::target("avx2,popcnt")]] void MarkWide(const char* data, std::size_t windows,
                                             const MarkWords& out) {
  const __m256i lt = _mm256_set1_epi8('<');
  const __m256i lf = _mm256_set1_epi8('\n');
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < windows; ++w) {
    const char* p = data + 64 * w;
    // Unaligned loads, so `data` may start at any address, but all 64 bytes of every window must
    // be readable.
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    out.less_than[w] = Bits64(_mm256_cmpeq_epi8(lo, lt), _mm256_cmpeq_epi8(hi, lt));
    // OutOf marks the bytes outside the set, hence the inversion.
    out.name_stops[w] = ~Bits64(wide::OutOf(kStops, lo), wide::OutOf(kStops, hi));
    const std::uint64_t feeds = Bits64(_mm256_cmpeq_epi8(lo, lf), _mm256_cmpeq_epi8(hi, lf));
    out.line_feeds[w] = feeds;
    // Stored before this window's feeds are added: windows with 2 and 3 feeds give the entries 0,
    // 2 and, after the loop, 5.
    out.feeds_before[w] = count;
    count += static_cast<std::uint32_t>(__builtin_popcountll(feeds));
  }
  out.feeds_before[windows] = count;
}

#endif

using MarkFunction = void (*)(const char*, std::size_t, const MarkWords&);

// Chosen once, for the processor the program runs on.
const MarkFunction kMark = [] {
#if defined(WEBTRAWL_WIDE_MARKS)
  if (wide::HasWide()) return &MarkWide;
#endif
  return &MarkWindowsPlain;
}();

}  // namespace

void MarkWindowsPlain(const char* data, std::size_t windows, const MarkWords& out) {
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < windows; ++w) {
    const char* p = data + 64 * w;
    std::uint64_t lt = 0;
    std::uint64_t lf = 0;
    std::uint64_t stops = 0;
    // The stops are looked up a byte at a time in either build; only the two single-character
    // marks below use vectors. Byte i goes to bit i, so the lowest set bit is the earliest byte.
    for (std::size_t i = 0; i < 64; ++i) {
      stops |= static_cast<std::uint64_t>(IsNameStop(p[i])) << i;
    }
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      auto bits = [&](char c) {
        // Widened to 64 bits before the shift, which reaches 48 for the last part. Byte 5 of part
        // 2 lands on bit 37.
        return static_cast<std::uint64_t>(static_cast<std::uint32_t>(
                   _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(c)))))
               << (16 * part);
      };
      lt |= bits('<');
      lf |= bits('\n');
    }
#else
    for (std::size_t i = 0; i < 64; ++i) {
      lt |= static_cast<std::uint64_t>(p[i] == '<') << i;
      lf |= static_cast<std::uint64_t>(p[i] == '\n') << i;
    }
#endif
    out.less_than[w] = lt;
    out.line_feeds[w] = lf;
    out.name_stops[w] = stops;
    out.feeds_before[w] = count;
    count += CountLineFeeds(lf);
  }
  // The entry after the last window holds the total; with no windows it is the only one written,
  // as 0.
  out.feeds_before[windows] = count;
}

bool MarkWindowsWide(const char* data, std::size_t windows, const MarkWords& out) {
#if defined(WEBTRAWL_WIDE_MARKS)
  // Leaves before anything is written, so after false the contents of `out` mean nothing.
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

void MarkWindows(const char* data, std::size_t windows, const MarkWords& out) {
  kMark(data, windows, out);
}

}  // namespace webtrawl::scan
