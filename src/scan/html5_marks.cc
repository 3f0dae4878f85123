#include "scan/html5_marks.h"

#include "scan/wide_marks.h"

namespace webtrawl::scan {
namespace {

// Beside the "<" and the line feeds, the bytes that end a name.
struct Html5Marker {
  using Words = MarkWords;

  static void Plain(const char* p, std::uint64_t, std::size_t w, const Words& out) {
    std::uint64_t stops = 0;
    for (std::size_t i = 0; i < 64; ++i) {
      stops |= static_cast<std::uint64_t>(IsNameStop(p[i])) << i;
    }
    out.name_stops[w] = stops;
  }

#if defined(WEBTRAWL_WIDE_MARKS)
  // The bytes of kNameStops. The groups of the halves: 1, 0 to 1Fh; 2, 20h to 2Fh; 4, 30h to 3Fh;
  // 8 and 16, the capitals.
  static constexpr wide::ByteSet kStops = {
      .by_low = {0x13, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x18, 0x19, 0x19, 0x08, 0x09, 0x0D,
                 0x0C, 0x0A},
      .by_high = {0x01, 0x00, 0x02, 0x04, 0x08, 0x10}};

  [[gnu::target("avx2")]] static void Wide(const char*, __m256i lo, __m256i hi, __m256i, __m256i,
                                           std::size_t w, const Words& out) {
    out.name_stops[w] = ~wide::Bits64(wide::OutOf(kStops, lo), wide::OutOf(kStops, hi));
  }
#endif
};

#if defined(WEBTRAWL_WIDE_MARKS)
static_assert(Html5Marker::kStops.Agrees([](unsigned char c) { return kNameStops.stop[c]; }));
#endif

// Chosen once, for the processor the program runs on.
const wide::MarkFunction<Html5Marker> kMark = wide::Choose<Html5Marker>();

}  // namespace

void MarkWindowsPlain(const char* data, std::size_t windows, const MarkWords& out) {
  wide::MarkPlain<Html5Marker>(data, windows, out);
}

bool MarkWindowsWide(const char* data, std::size_t windows, const MarkWords& out) {
  return wide::MarkWideIfAny<Html5Marker>(data, windows, out);
}

void MarkWindows(const char* data, std::size_t windows, const MarkWords& out) {
  kMark(data, windows, out);
}

}  // namespace webtrawl::scan
