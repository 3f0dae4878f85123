// What the scan's two markers (the tag extractor's and the HTML5 reader's) share: the pass over
// the windows of 64 bytes that marks the "<" and the line feeds and counts the line feeds before
// each window, in a plain way (SSE2, or a byte at a time) and an AVX2 way, with the choice of
// the way made once for the processor the program runs on. Each marker adds its own marks to
// each window. For a marker's .cc only: the AVX2 functions carry their own target, so the rest of
// the program stays built for the baseline processor.
//
// A marker is a struct with
//   using Words = ...;  // where the marks go: less_than, line_feeds and feeds_before as in
//                       // TagMarkWords (scan/tag_marks.h), and the marker's own words
//   // Its marks of the window `w` at `p` (64 bytes, and the byte after them, which may be read),
//   // whose "<" are `less_than`.
//   static void Plain(const char* p, std::uint64_t less_than, std::size_t w, const Words& out);
//   // The same from the window's bytes as two AVX2 vectors, and its "<" as two masks.
//   [[gnu::target("avx2")]] static void Wide(const char* p, __m256i lo, __m256i hi,
//                                            __m256i lt_lo, __m256i lt_hi, std::size_t w,
//                                            const Words& out);  // when WEBTRAWL_WIDE_MARKS
#ifndef WEBTRAWL_SCAN_WIDE_MARKS_H_
#define WEBTRAWL_SCAN_WIDE_MARKS_H_

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "scan/html5_marks.h"

#if defined(__x86_64__) && defined(__GNUC__)
#define WEBTRAWL_WIDE_MARKS 1
#include <immintrin.h>
#endif

namespace webtrawl::scan::wide {

// Marks the `windows` windows at `data` the plain way.
template <class Marker>
void MarkPlain(const char* data, std::size_t windows, const typename Marker::Words& out) {
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < windows; ++w) {
    const char* p = data + 64 * w;
    std::uint64_t lt = 0;
    std::uint64_t lf = 0;
#if defined(__SSE2__)
    for (int part = 0; part < 4; ++part) {
      const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
      auto bits = [&](char c) {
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
    out.feeds_before[w] = count;
    count += CountLineFeeds(lf);
    Marker::Plain(p, lt, w, out);
  }
  out.feeds_before[windows] = count;
}

#if defined(WEBTRAWL_WIDE_MARKS)

// A set of bytes as two tables of 16: a byte is in it when the groups its low half may be in
// (a bit a group, by_low) meet the group of its high half (by_high).
struct ByteSet {
  char by_low[16];
  char by_high[16];

  // Whether the tables hold exactly the bytes that `in_set` takes: for a static_assert beside
  // the tables.
  template <class InSet>
  constexpr bool Agrees(InSet in_set) const {
    for (int c = 0; c < 256; ++c) {
      const bool by_halves = (by_low[c & 15] & by_high[c >> 4]) != 0;
      if (by_halves != in_set(static_cast<unsigned char>(c))) return false;
    }
    return true;
  }
};

[[gnu::target("avx2")]] inline std::uint64_t Bits64(__m256i low, __m256i high) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// All ones in the bytes of `v` that are not in `set`: callers turn the marks over a word at a
// time, or mask with them, which costs less than turning over each byte here.
[[gnu::target("avx2")]] inline __m256i OutOf(const ByteSet& set, __m256i v) {
  const __m256i by_low =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set.by_low)));
  const __m256i by_high =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(set.by_high)));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i low = _mm256_shuffle_epi8(by_low, _mm256_and_si256(v, nibble));
  const __m256i high =
      _mm256_shuffle_epi8(by_high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
  return _mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256());
}

// AVX2 and a population count instruction, which the wide markers use.
inline bool HasWide() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}

// Marks the `windows` windows at `data` with AVX2, which the processor must have.
template <class Marker>
[[gnu::target("avx2,popcnt")]] void MarkWide(const char* data, std::size_t windows,
                                             const typename Marker::Words& out) {
  const __m256i lt = _mm256_set1_epi8('<');
  const __m256i lf = _mm256_set1_epi8('\n');
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < windows; ++w) {
    const char* p = data + 64 * w;
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    const __m256i lt_lo = _mm256_cmpeq_epi8(lo, lt);
    const __m256i lt_hi = _mm256_cmpeq_epi8(hi, lt);
    out.less_than[w] = Bits64(lt_lo, lt_hi);
    const std::uint64_t feeds = Bits64(_mm256_cmpeq_epi8(lo, lf), _mm256_cmpeq_epi8(hi, lf));
    out.line_feeds[w] = feeds;
    out.feeds_before[w] = count;
    count += static_cast<std::uint32_t>(__builtin_popcountll(feeds));
    Marker::Wide(p, lo, hi, lt_lo, lt_hi, w, out);
  }
  out.feeds_before[windows] = count;
}

#endif

template <class Marker>
using MarkFunction = void (*)(const char*, std::size_t, const typename Marker::Words&);

// The way to mark for the processor the program runs on: for a constant made once.
template <class Marker>
MarkFunction<Marker> Choose() {
#if defined(WEBTRAWL_WIDE_MARKS)
  if (HasWide()) return &MarkWide<Marker>;
#endif
  return &MarkPlain<Marker>;
}

// Marks with AVX2 and returns true, or marks nothing and returns false on a processor without it.
template <class Marker>
bool MarkWideIfAny(const char* data, std::size_t windows, const typename Marker::Words& out) {
#if defined(WEBTRAWL_WIDE_MARKS)
  if (!HasWide()) return false;
  MarkWide<Marker>(data, windows, out);
  return true;
#else
  (void)data;
  (void)windows;
  (void)out;
  return false;
#endif
}

}  // namespace webtrawl::scan::wide

#endif  // WEBTRAWL_SCAN_WIDE_MARKS_H_
