#include "scan/html5_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define WEBTRAWL_WIDE_MARKS 1
#endif

namespace webtrawl::scan {
namespace {

#if defined(WEBTRAWL_WIDE_MARKS)
[[gnu::target("avx2")]] inline std::uint64_t Bits64(__m256i low, __m256i high) {
  return static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(low))) |
         static_cast<std::uint64_t>(static_cast<std::uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// The bytes of kNameStops, by a look-up of each half of the byte: a byte is one when the groups
// its low half may be in (a bit a group) meet the group of its high half. The groups: 1, 0 to
// 1Fh; 2, 20h to 2Fh; 4, 30h to 3Fh; 8 and 16, the capitals.
constexpr char kStopsByLow[16] = {0x13, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18,
                                  0x18, 0x19, 0x19, 0x08, 0x09, 0x0D, 0x0C, 0x0A};
constexpr char kStopsByHigh[16] = {0x01, 0x00, 0x02, 0x04, 0x08, 0x10};

constexpr bool StopsByHalvesAgree() {
  for (int c = 0; c < 256; ++c) {
    const bool by_halves = (kStopsByLow[c & 15] & kStopsByHigh[c >> 4]) != 0;
    if (by_halves != kNameStops.stop[c]) return false;
  }
  return true;
}
static_assert(StopsByHalvesAgree());

[[gnu::target("avx2")]] inline __m256i NoStopBytes(__m256i v) {
  const __m256i by_low =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kStopsByLow)));
  const __m256i by_high =
      _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kStopsByHigh)));
  const __m256i nibble = _mm256_set1_epi8(0x0F);
  const __m256i low = _mm256_shuffle_epi8(by_low, _mm256_and_si256(v, nibble));
  const __m256i high =
      _mm256_shuffle_epi8(by_high, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
  // The bytes that are no stop: their marks are turned over once, as a word.
  return _mm256_cmpeq_epi8(_mm256_and_si256(low, high), _mm256_setzero_si256());
}

[[gnu::target("avx2,popcnt")]] void MarkWide(const char* data, std::size_t windows,
                                             const MarkWords& out) {
  const __m256i lt = _mm256_set1_epi8('<');
  const __m256i lf = _mm256_set1_epi8('\n');
  std::uint32_t count = 0;
  for (std::size_t w = 0; w < windows; ++w) {
    const char* p = data + 64 * w;
    const __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
    out.less_than[w] = Bits64(_mm256_cmpeq_epi8(lo, lt), _mm256_cmpeq_epi8(hi, lt));
    out.name_stops[w] = ~Bits64(NoStopBytes(lo), NoStopBytes(hi));
    const std::uint64_t feeds = Bits64(_mm256_cmpeq_epi8(lo, lf), _mm256_cmpeq_epi8(hi, lf));
    out.line_feeds[w] = feeds;
    out.feeds_before[w] = count;
    count += static_cast<std::uint32_t>(__builtin_popcountll(feeds));
  }
  out.feeds_before[windows] = count;
}

bool HasWide() {
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("popcnt");
}
#endif

using MarkFunction = void (*)(const char*, std::size_t, const MarkWords&);

// Chosen once, for the processor the program runs on.
const MarkFunction kMark = [] {
#if defined(WEBTRAWL_WIDE_MARKS)
  if (HasWide()) return &MarkWide;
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
    for (std::size_t i = 0; i < 64; ++i) {
      stops |= static_cast<std::uint64_t>(IsNameStop(p[i])) << i;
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
  out.feeds_before[windows] = count;
}

bool MarkWindowsWide(const char* data, std::size_t windows, const MarkWords& out) {
#if defined(WEBTRAWL_WIDE_MARKS)
  if (!HasWide()) return false;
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
