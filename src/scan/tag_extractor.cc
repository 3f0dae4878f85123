#include "scan/tag_extractor.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <memory>
#include <span>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/short_string.h"
#include "scan/attributes.h"

namespace webtrawl::scan {
namespace {

// The block is looked at in windows of 64 bytes: one bit per byte marks where "<", ">" and the
// line feeds stand, so that each state finds its next event with one bit search and lines are
// counted by bit counts, without a branch per byte.
constexpr std::size_t kWindow = 64;

struct Window {
  std::uint64_t lt = 0;
  std::uint64_t gt = 0;
  std::uint64_t lf = 0;
};

// The marks of the 64 bytes at `p`, of which the first `valid` count. All 64 must be readable.
Window Mark(const char* p, std::size_t valid) {
  Window w;
#if defined(__SSE2__)
  const __m128i lt = _mm_set1_epi8('<');
  const __m128i gt = _mm_set1_epi8('>');
  const __m128i lf = _mm_set1_epi8('\n');
  for (int part = 0; part < 4; ++part) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * part));
    const int shift = 16 * part;
    w.lt |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lt)) & 0xFFFF)
            << shift;
    w.gt |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, gt)) & 0xFFFF)
            << shift;
    w.lf |= static_cast<std::uint64_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, lf)) & 0xFFFF)
            << shift;
  }
#else
  for (std::size_t i = 0; i < kWindow; ++i) {
    w.lt |= static_cast<std::uint64_t>(p[i] == '<') << i;
    w.gt |= static_cast<std::uint64_t>(p[i] == '>') << i;
    w.lf |= static_cast<std::uint64_t>(p[i] == '\n') << i;
  }
#endif
  if (valid < kWindow) {
    const std::uint64_t keep = (std::uint64_t{1} << valid) - 1;
    w.lt &= keep;
    w.gt &= keep;
    w.lf &= keep;
  }
  return w;
}

// Inline, since the baseline x86-64 target has no population count instruction and the library
// call costs more than this.
std::uint32_t CountBits(std::uint64_t bits) {
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<std::uint32_t>((bits * 0x0101010101010101u) >> 56);
}

std::size_t LowestBit(std::uint64_t bits) {
  return static_cast<std::size_t>(std::countr_zero(bits));
}

// The bits of the positions below `bit` (0 to 64).
std::uint64_t Below(std::size_t bit) {
  return bit >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << bit) - 1;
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

enum class ScanState { kOutside, kInTag, kInComment };

constexpr char kCommentOpener[] = "!--";

// One file's scan: the block with its slide area, the cursor, and the state of the tag or
// comment that the cursor stands in. Each state has its routine, which moves the cursor to the
// next event of that state in the current window, or to the window's end when there is none.
class Extractor {
 public:
  explicit Extractor(FileScan& scan)
      // The slide area in front of the block holds the unfinished tag of the block before, so
      // that every tag lies in one piece; the window after the block lets the last window be read
      // whole and a tag's last 16 bytes be rewritten whole. Each thread has one, zeroed once, so
      // that no byte read is undefined and a file costs no allocation.
      : scan_(scan), block_(Storage() + kMaxSlide) {}

  char* block() const { return block_; }
  std::uint32_t line() const { return line_; }

  // Scans the first `got` bytes of the block.
  void ScanBlock(std::size_t got) {
    got_ = got;
    cursor_ = 0;
    for (std::size_t at = 0; at < got; at += kWindow) {
      const Window w = Mark(block_ + at, got - at);
      const std::size_t window_end = std::min(at + kWindow, got);
      while (cursor_ < window_end) {
        switch (state_) {
          case ScanState::kOutside:
            Outside(w, at, window_end);
            break;
          case ScanState::kInTag:
            InTag(w, at, window_end);
            break;
          case ScanState::kInComment:
            InComment(w, at, window_end);
            break;
        }
      }
      line_ += CountBits(w.lf);
    }
  }

  // Moves the unfinished tag at the end of the block into the slide area, in front of the next
  // block. Returns false when it is too wide for it.
  bool SlideOpenTag() {
    if (state_ != ScanState::kInTag) return true;
    const std::size_t open = static_cast<std::size_t>(block_ + got_ - tag_start_);
    if (open > kMaxSlide) return false;
    std::memmove(block_ - open, tag_start_, open);
    tag_start_ = block_ - open;
    return true;
  }

 private:
  // The positions of window `at` from the cursor on.
  std::uint64_t FromCursor(std::size_t at) const { return ~Below(cursor_ - at); }

  // Looks for the next "<".
  void Outside(const Window& w, std::size_t at, std::size_t window_end) {
    const std::uint64_t lt = w.lt & FromCursor(at);
    if (lt == 0) {
      cursor_ = window_end;
      return;
    }
    const std::size_t bit = LowestBit(lt);
    tag_start_ = block_ + at + bit;
    tag_line_ = line_;
    tag_lf_before_ = w.lf & Below(bit);
    cursor_ = at + bit + 1;
    // Nearly every tag shows at its first character that it is no comment, and most end in the
    // same window: then the tag is done here.
    if (cursor_ < got_ && block_[cursor_] != '!') {
      const std::uint64_t gt = w.gt & ~Below(bit + 1);
      if (gt != 0) {
        const std::size_t close = at + LowestBit(gt);
        Complete(block_ + close);
        cursor_ = close + 1;
        return;
      }
      match_ = 0;
    } else {
      match_ = 1;
    }
    state_ = ScanState::kInTag;
  }

  // Looks for the ">" that ends the tag, matching the comment opener first while it may still
  // follow the "<". The opener is matched byte by byte; it may run into the next window or block,
  // which the cursor then starts from.
  void InTag(const Window& w, std::size_t at, std::size_t window_end) {
    std::size_t close = 0;
    if (match_ >= 1 && match_ <= 3) {
      const char c = block_[cursor_];
      match_ = (c == kCommentOpener[match_ - 1]) ? match_ + 1 : 0;
      if (match_ == 4) {
        // The last "-" of "<!--" is read again as the first character of the comment.
        state_ = ScanState::kInComment;
        match_ = 0;
        return;
      }
      if (c != '>') {
        ++cursor_;
        return;
      }
      close = cursor_;
    } else {
      const std::uint64_t gt = w.gt & FromCursor(at);
      if (gt == 0) {
        cursor_ = window_end;
        return;
      }
      close = at + LowestBit(gt);
    }
    Complete(block_ + close);
    state_ = ScanState::kOutside;  // the search for "<" goes on after the ">"
    cursor_ = close + 1;
  }

  // Looks for a ">" with a run of exactly two "-" before it.
  void InComment(const Window& w, std::size_t at, std::size_t window_end) {
    const std::uint64_t gt = w.gt & FromCursor(at);
    if (gt == 0) {
      match_ = DashRun(match_, block_ + cursor_, block_ + window_end);
      cursor_ = window_end;
      return;
    }
    const std::size_t close = at + LowestBit(gt);
    if (DashRun(match_, block_ + cursor_, block_ + close) == 2) state_ = ScanState::kOutside;
    match_ = 0;
    cursor_ = close + 1;
  }

  // Hands on the tag whose ">" is at `close`, when it is long enough to hold a checked value.
  void Complete(char* close) {
    const std::size_t length = static_cast<std::size_t>(close - tag_start_) - 1;
    if (length < kMinTagLength || !MayHoldValue(tag_start_[1])) return;
    std::span<char> tag(tag_start_ + 1, std::min(length, kMaxString));
    if (!MayApplyToRaw(tag, scan_.options.LookInParam)) return;
    ControlsToSpaces(tag.data(), tag.size());
    ScanTag(scan_, tag, tag_line_ + CountBits(tag_lf_before_));
  }

  static char* Storage() {
    thread_local const std::unique_ptr<char[]> storage =
        std::make_unique<char[]>(kMaxSlide + kBlockSize + kWindow);
    return storage.get();
  }

  FileScan& scan_;
  char* const block_;
  std::size_t got_ = 0;     // the bytes in the block
  std::size_t cursor_ = 0;  // the next byte of the block to look at
  std::uint32_t line_ = 1;  // at the start of the current window
  ScanState state_ = ScanState::kOutside;
  char* tag_start_ = nullptr;  // the "<" of the open tag
  // The tag's line is worked out only for a tag that is handed on: the line at the start of the
  // window of its "<", and the line feeds before it in that window.
  std::uint32_t tag_line_ = 0;
  std::uint64_t tag_lf_before_ = 0;
  // In a tag: 1 to 3 while the comment opener may still follow the "<" (the next character of
  // "!--" to match), 0 once it cannot. In a comment: the run of "-" just before the cursor.
  std::uint32_t match_ = 0;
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
