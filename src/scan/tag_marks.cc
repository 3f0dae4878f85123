#include "scan/tag_marks.h"

#include <bit>

#include "scan/attributes.h"
#include "scan/wide_marks.h"

namespace webtrawl::scan {
namespace {

// Beside the "<" and the line feeds, the ">", the "<" of a tag that may hold a value and the "<"
// followed by "!".
struct TagMarker {
  using Words = TagMarkWords;

  static void Plain(const char* p, std::uint64_t lt, std::size_t w, const Words& out) {
    std::uint64_t gt = 0;
    std::uint64_t wanted = 0;
    std::uint64_t bang = 0;
    for (std::size_t i = 0; i < 64; ++i) {
      gt |= static_cast<std::uint64_t>(p[i] == '>') << i;
    }
    for (std::uint64_t rest = lt; rest != 0; rest &= rest - 1) {
      const int at = std::countr_zero(rest);
      if (MayHoldValue(p[at + 1])) wanted |= std::uint64_t{1} << at;
      if (p[at + 1] == '!') bang |= std::uint64_t{1} << at;
    }
    out.greater_than[w] = gt;
    out.wanted[w] = wanted;
    out.bang[w] = bang;
  }

#if defined(WEBTRAWL_WIDE_MARKS)
  // The bytes MayHoldValue takes. The groups of the halves: 1, 40h to 4Fh and 60h to 6Fh; 2, 50h
  // to 5Fh and 70h to 7Fh.
  static constexpr wide::ByteSet kFirsts = {
      .by_low = {0x02, 0x01, 0x01, 0x02, 0x00, 0x01, 0x01, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0x01,
                 0x00, 0x00},
      .by_high = {0, 0, 0, 0, 0x01, 0x02, 0x01, 0x02}};

  [[gnu::target("avx2")]] static void Wide(const char* p, __m256i lo, __m256i hi, __m256i lt_lo,
                                           __m256i lt_hi, std::size_t w, const Words& out) {
    const __m256i gt = _mm256_set1_epi8('>');
    const __m256i bang = _mm256_set1_epi8('!');
    const __m256i next_lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    const __m256i next_hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 33));
    out.greater_than[w] = wide::Bits64(_mm256_cmpeq_epi8(lo, gt), _mm256_cmpeq_epi8(hi, gt));
    out.wanted[w] = wide::Bits64(_mm256_andnot_si256(wide::OutOf(kFirsts, next_lo), lt_lo),
                                 _mm256_andnot_si256(wide::OutOf(kFirsts, next_hi), lt_hi));
    out.bang[w] = wide::Bits64(_mm256_and_si256(lt_lo, _mm256_cmpeq_epi8(next_lo, bang)),
                               _mm256_and_si256(lt_hi, _mm256_cmpeq_epi8(next_hi, bang)));
  }
#endif
};

#if defined(WEBTRAWL_WIDE_MARKS)
static_assert(TagMarker::kFirsts.Agrees([](unsigned char c) {
  return MayHoldValue(static_cast<char>(c));
}));
#endif

// Chosen once, for the processor the program runs on.
const wide::MarkFunction<TagMarker> kMark = wide::Choose<TagMarker>();

}  // namespace

void MarkTagWindowsPlain(const char* data, std::size_t windows, const TagMarkWords& out) {
  wide::MarkPlain<TagMarker>(data, windows, out);
}

bool MarkTagWindowsWide(const char* data, std::size_t windows, const TagMarkWords& out) {
  return wide::MarkWideIfAny<TagMarker>(data, windows, out);
}

void MarkTagWindows(const char* data, std::size_t windows, const TagMarkWords& out) {
  kMark(data, windows, out);
}

}  // namespace webtrawl::scan
