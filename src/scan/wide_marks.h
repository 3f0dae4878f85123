// What the scan's two markers (the tag extractor's and the HTML5 reader's) share in their AVX2
// way: the marks of 64 bytes from the masks of two halves, the test of a set of bytes by a
// look-up of each half of the byte, and whether the processor has the instructions. For a
// marker's .cc only: the functions carry their own target, so the rest of the program stays
// built for the baseline processor.
#ifndef WEBTRAWL_SCAN_WIDE_MARKS_H_
#define WEBTRAWL_SCAN_WIDE_MARKS_H_

#if defined(__x86_64__) && defined(__GNUC__)
#define WEBTRAWL_WIDE_MARKS 1

#include <immintrin.h>

#include <cstdint>

namespace webtrawl::scan::wide {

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

}  // namespace webtrawl::scan::wide

#endif
#endif  // WEBTRAWL_SCAN_WIDE_MARKS_H_
