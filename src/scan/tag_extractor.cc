#include "scan/tag_extractor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "common/short_string.h"
#include "scan/attributes.h"
#include "scan/html5_marks.h"
#include "scan/tag_marks.h"

namespace webtrawl::scan {
namespace {

// What the extractor looks at in one go: the unfinished tag of the block before, slid in front
// of the block, and the block, marked a window of 64 bytes at a time.
constexpr std::size_t kWindow = 64;
constexpr std::size_t kMaxWindows = (kMaxSlide + kBlockSize + kWindow - 1) / kWindow;
constexpr std::size_t kNone = ~std::size_t{0};

std::size_t LowestBit(std::uint64_t bits) {
  return static_cast<std::size_t>(std::countr_zero(bits));
}

std::size_t HighestBit(std::uint64_t bits) {
  return 63 - static_cast<std::size_t>(std::countl_zero(bits));
}

// The bits of the positions below `bit` (0 to 64).
std::uint64_t Below(std::size_t bit) {
  return bit >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bit) - 1;
}

// a + b + carry (0 or 1), and the carry out of it.
std::uint64_t AddWithCarry(std::uint64_t a, std::uint64_t b, std::uint64_t carry,
                           std::uint64_t& sum) {
#if defined(__x86_64__)
  unsigned long long out = 0;
  const unsigned char carried = _addcarry_u64(static_cast<unsigned char>(carry), a, b, &out);
  sum = out;
  return carried;
#else
  const bool first = __builtin_add_overflow(a, b, &sum);
  const bool second = __builtin_add_overflow(sum, carry, &sum);
  return (first || second) ? 1 : 0;
#endif
}

// Control bytes, 0 to 32, become spaces (32): a byte-wise maximum with 32. The last 16 bytes are
// written whole, the bytes past `n` with the values they had, so up to 15 bytes after the text
// must lie in the same buffer.
void ControlsToSpaces(char* p, std::size_t n) {
#if defined(__SSE2__)
  const __m128i space = _mm_set1_epi8(' ');
  const __m128i lane = _mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  for (std::size_t i = 0; i < n; i += 16) {
    __m128i* at = reinterpret_cast<__m128i*>(p + i);
    const __m128i bytes = _mm_loadu_si128(at);
    __m128i spaced = _mm_max_epu8(bytes, space);
    if (n - i < 16) {
      const __m128i inside = _mm_cmpgt_epi8(_mm_set1_epi8(static_cast<char>(n - i)), lane);
      spaced = _mm_or_si128(_mm_and_si128(inside, spaced), _mm_andnot_si128(inside, bytes));
    }
    _mm_storeu_si128(at, spaced);
  }
#else
  for (std::size_t i = 0; i < n; ++i) {
    if (static_cast<unsigned char>(p[i]) <= ' ') p[i] = ' ';
  }
#endif
}

// The length of the run of "-" that ends at `end`, where `run_before` is the run that ended at
// `begin`. It saturates rather than wrap, so that no long run of dashes can pass for two.
std::uint32_t DashRun(std::uint32_t run_before, const char* begin, const char* end) {
  const char* p = end;
  while (p > begin && p[-1] == '-') --p;
  std::size_t run = static_cast<std::size_t>(end - p);
  if (p == begin) run += run_before;
  return static_cast<std::uint32_t>(std::min<std::size_t>(run, 0xFFFFFFFFu));
}

// Each thread's buffers, zeroed once, so that no byte read is undefined and a file costs no
// allocation. The slide area in front of the block holds the unfinished tag of the block before,
// so that every tag lies in one piece; the room after the block lets the last window be read
// whole, with the byte after it, and a tag's last 16 bytes be rewritten whole.
struct Buffers {
  char bytes[kMaxSlide + kBlockSize + 2 * kWindow];
  std::uint64_t less_than[kMaxWindows];
  std::uint64_t greater_than[kMaxWindows];
  std::uint64_t line_feeds[kMaxWindows];
  std::uint64_t wanted[kMaxWindows];
  std::uint64_t bang[kMaxWindows];
  std::uint32_t feeds_before[kMaxWindows + 1];
};

// One file's scan. The tags of a block are found from its marks without a look at their bytes:
// "<" starts a tag outside one and ">" ends it, so the state after each of them is the one it
// names, and a window's tag starts come from one addition (below). Only the tags whose first
// byte a recogniser may want are read; a "<!" is looked at in case it opens a comment, which then
// is read to its end before the marks are taken up again after it.
class Extractor {
 public:
  explicit Extractor(FileScan& scan)
      : scan_(scan), buffers_(Storage()), block_(buffers_.bytes + kMaxSlide) {}

  char* block() const { return block_; }
  std::uint32_t line() const { return end_line_; }

  // Scans the first `got` bytes of the block, behind the tag slid in front of it.
  void ScanBlock(std::size_t got) {
    base_ = block_ - slid_;
    size_ = slid_ + got;
    windows_ = (size_ + kWindow - 1) / kWindow;
    Buffers& b = buffers_;
    MarkTagWindows(base_, windows_,
                   {b.less_than, b.greater_than, b.line_feeds, b.wanted, b.bang, b.feeds_before});
    // Past the text the bytes are those of an earlier block: their "<" and ">" go, and so any
    // tag start of theirs; only the line feeds need counting again.
    const std::size_t last = windows_ - 1;
    const std::uint64_t keep = Below(size_ - kWindow * last);
    b.less_than[last] &= keep;
    b.greater_than[last] &= keep;
    b.line_feeds[last] &= keep;
    b.feeds_before[windows_] = b.feeds_before[last] + CountLineFeeds(b.line_feeds[last]);
    end_line_ = base_line_ + b.feeds_before[windows_];

    open_ = kNone;
    std::size_t pos = 0;
    if (in_comment_) {
      pos = CommentEnd(0, comment_run_);
      if (pos == kNone) return;
    }
    Tags(pos);
  }

  // Moves the unfinished tag at the end of the block into the slide area, in front of the next
  // block. Returns false when it is too wide for it.
  bool SlideOpenTag() {
    if (open_ == kNone) {
      slid_ = 0;
      base_line_ = end_line_;
      return true;
    }
    const std::size_t open = size_ - open_;
    if (open > kMaxSlide) return false;
    base_line_ = LineAt(open_);
    std::memmove(block_ - open, base_ + open_, open);
    slid_ = open;
    return true;
  }

 private:
  // Finds the tags from `pos` (outside any) on, and hands on those that may hold a value. The
  // tag starts of a window are the "<" that follow a ">", or the start, with no "<" between:
  // adding the "<" bits to the bits that are not ">" carries from each such "<" through the
  // window up to the next ">", and leaves the bits of the other "<" as they were.
  void Tags(std::size_t pos) {
    const Buffers& b = buffers_;
    std::uint64_t inside = 0;  // a tag is open at `pos`
    // The last window with tag starts, and its starts: the last of them is the open tag's.
    std::size_t last_window = 0;
    std::uint64_t last_starts = 0;
    while (pos < size_) {
      // The window of `pos`, from there on.
      std::size_t w = pos / kWindow;
      const std::size_t bit = pos % kWindow;
      const std::uint64_t from = ~Below(bit);
      const std::uint64_t lt = b.less_than[w] & from;
      const std::uint64_t not_gt = ~(b.greater_than[w] & from);
      std::uint64_t sum = 0;
      const bool carried = __builtin_add_overflow(not_gt, lt, &sum);
      const bool carried_in = __builtin_add_overflow(sum, inside << bit, &sum);
      const std::uint64_t starts = lt & (sum ^ not_gt);
      if (starts != 0) {
        last_window = w;
        last_starts = starts;
      }
      const std::uint64_t bangs = starts & b.bang[w];
      std::uint64_t wanted = starts & b.wanted[w];
      if (bangs != 0) {
        const std::size_t bang_bit = LowestBit(bangs);
        for (wanted &= Below(bang_bit); wanted != 0; wanted &= wanted - 1) {
          Complete(w * kWindow + LowestBit(wanted));
        }
        const std::size_t at = w * kWindow + bang_bit;
        if (!OpensComment(at)) {
          // A tag like any other, which no recogniser wants: the marks go on after its "<".
          inside = 1;
          pos = at + 1;
          continue;
        }
        // The last "-" of "<!--" is read again as the first character of the comment.
        inside = 0;
        pos = CommentEnd(at + 3, 0);
        if (pos == kNone) return;
        continue;
      }
      for (; wanted != 0; wanted &= wanted - 1) Complete(w * kWindow + LowestBit(wanted));
      inside = (carried || carried_in) ? 1 : 0;
      // The whole windows after it, up to one with a "<!" that starts a tag, which the step
      // above takes.
      for (++w; w < windows_; ++w) {
        const std::uint64_t whole_lt = b.less_than[w];
        const std::uint64_t whole_not_gt = ~b.greater_than[w];
        std::uint64_t whole_sum = 0;
        const std::uint64_t out = AddWithCarry(whole_not_gt, whole_lt, inside, whole_sum);
        const std::uint64_t whole_starts = whole_lt & (whole_sum ^ whole_not_gt);
        if ((whole_starts & b.bang[w]) != 0) break;
        if (whole_starts != 0) {
          last_window = w;
          last_starts = whole_starts;
        }
        for (wanted = whole_starts & b.wanted[w]; wanted != 0; wanted &= wanted - 1) {
          Complete(w * kWindow + LowestBit(wanted));
        }
        inside = out;
      }
      pos = w * kWindow;
    }
    if (inside != 0) open_ = last_window * kWindow + HighestBit(last_starts);
  }

  bool OpensComment(std::size_t at) const {
    return at + 3 < size_ && base_[at + 2] == '-' && base_[at + 3] == '-';
  }

  // The position after the ">" that ends the comment read from `from` on, where `run_before`
  // dashes stood just before `from`: the first ">" with a run of exactly two "-" before it. When
  // the comment goes on past the text, notes the run at its end and returns kNone.
  std::size_t CommentEnd(std::size_t from, std::uint32_t run_before) {
    const Buffers& b = buffers_;
    std::size_t w = from / kWindow;
    std::uint64_t gt = b.greater_than[w] & ~Below(from % kWindow);
    for (;;) {
      while (gt == 0) {
        if (++w == windows_) {
          in_comment_ = true;
          comment_run_ = DashRun(run_before, base_ + from, base_ + size_);
          return kNone;
        }
        gt = b.greater_than[w];
      }
      const std::size_t close = w * kWindow + LowestBit(gt);
      if (DashRun(run_before, base_ + from, base_ + close) == 2) {
        in_comment_ = false;
        return close + 1;
      }
      run_before = 0;
      from = close + 1;
      gt &= gt - 1;
    }
  }

  // The line of the byte at `pos`.
  std::uint32_t LineAt(std::size_t pos) const {
    const std::size_t w = pos / kWindow;
    return base_line_ + buffers_.feeds_before[w] +
           CountLineFeeds(buffers_.line_feeds[w] & Below(pos % kWindow));
  }

  // Hands on the tag whose "<" is at `start`, once its ">" is found, when it is long enough to
  // hold a checked value. A tag still open at the end is left for the slide.
  void Complete(std::size_t start) {
    const Buffers& b = buffers_;
    std::size_t w = start / kWindow;
    std::uint64_t gt = b.greater_than[w] & ~Below(start % kWindow + 1);
    while (gt == 0) {
      if (++w == windows_) return;
      gt = b.greater_than[w];
    }
    const std::size_t length = w * kWindow + LowestBit(gt) - start - 1;
    if (length < kMinTagLength) return;
    std::span<char> tag(base_ + start + 1, std::min(length, kMaxString));
    if (!MayApplyToRawTag(tag, scan_.options.LookInParam)) return;
    ControlsToSpaces(tag.data(), tag.size());
    ScanTakenTag(scan_, tag, LineAt(start));
  }

  static Buffers& Storage() {
    thread_local const std::unique_ptr<Buffers> storage = std::make_unique<Buffers>();
    return *storage;
  }

  FileScan& scan_;
  Buffers& buffers_;
  char* const block_;
  // The text of the current block: the slid tag and the block's bytes, in whole windows.
  char* base_ = nullptr;
  std::size_t size_ = 0;
  std::size_t windows_ = 0;
  std::size_t slid_ = 0;           // the bytes of the tag slid in front of the block
  std::size_t open_ = kNone;       // the "<" of the tag open at the end of the text
  std::uint32_t base_line_ = 1;    // the line of the text's first byte
  std::uint32_t end_line_ = 1;     // the line at the text's end
  bool in_comment_ = false;        // the text ends in a comment
  std::uint32_t comment_run_ = 0;  // with this run of "-" at its end
};

}  // namespace

void Ingest(FileScan& scan, BlockSource& file) {
  const bool trace = scan.options.Volubility > 3;
  if (trace) scan.report.Trace(" Ingesting ");
  Extractor extractor(scan);
  for (;;) {
    const std::size_t got = std::min(file.ReadBlock(extractor.block(), kBlockSize), kBlockSize);
    if (got == 0) break;
    extractor.ScanBlock(got);
    if (!extractor.SlideOpenTag()) scan.report.TagTooWide(scan.name, extractor.line());
  }
  if (trace) scan.report.Trace(" Ingested " + Decimal(extractor.line()) + " lines ");
  scan.report.FileRead();
}

}  // namespace webtrawl::scan
