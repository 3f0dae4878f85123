#include "scan/tag_extractor.h"

#include <algorithm>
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
  return static_cast<std::size_t>(__builtin_ctzll(bits));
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

[[noreturn]] void TagTooWide(RunContext& run, std::string_view name, std::uint32_t line) {
  Console& out = run.console;
  out.Write("\r\n*** File ");
  out.Write(name);
  out.Write(" Line ");
  out.Write(Decimal(line));
  out.Write(" Problem; ");
  out.Write("< ... > too wide for buffer slide?");
  out.LineEnd();
  out.EndProgram();
}

enum class ScanState { kOutside, kInTag, kInComment };

constexpr char kCommentOpener[] = "!--";

}  // namespace

void Ingest(RunContext& run, BlockSource& file, std::string_view name, std::string& LinkPrefix,
            std::string& CRD, FileNode& node) {
  std::uint32_t line = 1;  // at the start of the current window
  if (run.options.Volubility > 3) run.console.Write(" Ingesting ");

  // The slide area in front of the block holds the unfinished tag of the block before, so that
  // every tag lies in one piece; the window after the block lets the last window be read whole
  // and a tag's last 16 bytes be rewritten whole. Zeroed once, so that no byte read is undefined.
  auto storage = std::make_unique<char[]>(kMaxSlide + kBlockSize + kWindow);
  char* const block = storage.get() + kMaxSlide;

  ScanState state = ScanState::kOutside;
  char* tag_start = nullptr;  // the "<" of the open tag
  // The tag's line is worked out only for a tag that is handed on: the line at the start of the
  // window of its "<", and the line feeds before it in that window.
  std::uint32_t tag_line = 0;
  std::uint64_t tag_lf_before = 0;
  // In a tag: 1 to 3 while the comment opener may still follow the "<" (the next character of
  // "!--" to match), 0 once it cannot. In a comment: the run of "-" just before the cursor.
  std::uint32_t match = 0;

  // Hands on the tag whose ">" is at `close`, when it is long enough to hold a checked value.
  auto complete = [&](char* close) {
    const std::size_t length = static_cast<std::size_t>(close - tag_start) - 1;
    if (length < kMinTagLength) return;
    std::span<char> tag(tag_start + 1, std::min(length, kMaxString));
    ControlsToSpaces(tag.data(), tag.size());
    ScanTag(run, tag, LinkPrefix, CRD, node, tag_line + CountBits(tag_lf_before));
  };

  for (;;) {
    const std::size_t got = std::min(file.ReadBlock(block, kBlockSize), kBlockSize);
    if (got == 0) break;
    std::size_t cursor = 0;

    for (std::size_t at = 0; at < got; at += kWindow) {
      const Window w = Mark(block + at, got - at);
      const std::size_t window_end = std::min(at + kWindow, got);
      while (cursor < window_end) {
        const std::uint64_t from = ~Below(cursor - at);
        if (state == ScanState::kOutside) {
          const std::uint64_t lt = w.lt & from;
          if (lt == 0) {
            cursor = window_end;
            break;
          }
          const std::size_t bit = LowestBit(lt);
          tag_start = block + at + bit;
          tag_line = line;
          tag_lf_before = w.lf & Below(bit);
          cursor = at + bit + 1;
          // Nearly every tag shows at its first character that it is no comment, and most end
          // in the same window: then the tag is done here.
          if (cursor < got && block[cursor] != '!') {
            const std::uint64_t gt = w.gt & ~Below(bit + 1);
            if (gt != 0) {
              const std::size_t close = at + LowestBit(gt);
              complete(block + close);
              cursor = close + 1;
              continue;
            }
            match = 0;
          } else {
            match = 1;
          }
          state = ScanState::kInTag;
          continue;
        }
        if (state == ScanState::kInComment) {
          const std::uint64_t gt = w.gt & from;
          if (gt == 0) {
            match = DashRun(match, block + cursor, block + window_end);
            cursor = window_end;
            break;
          }
          const std::size_t close = at + LowestBit(gt);
          if (DashRun(match, block + cursor, block + close) == 2) state = ScanState::kOutside;
          match = 0;
          cursor = close + 1;
          continue;
        }
        // In a tag. The opener is matched byte by byte; it may run into the next window or
        // block, which the cursor then starts from.
        std::size_t close = 0;
        if (match >= 1 && match <= 3) {
          const char c = block[cursor];
          match = (c == kCommentOpener[match - 1]) ? match + 1 : 0;
          if (match == 4) {
            // The last "-" of "<!--" is read again as the first character of the comment.
            state = ScanState::kInComment;
            match = 0;
            continue;
          }
          if (c != '>') {
            ++cursor;
            continue;
          }
          close = cursor;
        } else {
          const std::uint64_t gt = w.gt & from;
          if (gt == 0) {
            cursor = window_end;
            break;
          }
          close = at + LowestBit(gt);
        }
        complete(block + close);
        state = ScanState::kOutside;  // the search for "<" goes on after the ">"
        cursor = close + 1;
      }
      line += CountBits(w.lf);
    }

    if (state == ScanState::kInTag) {
      const std::size_t open = static_cast<std::size_t>(block + got - tag_start);
      if (open > kMaxSlide) TagTooWide(run, name, line);
      std::memmove(block - open, tag_start, open);
      tag_start = block - open;
    }
  }

  if (run.options.Volubility > 3) {
    run.console.Write(" Ingested ");
    run.console.Write(Decimal(line));
    run.console.Write(" lines ");
  }
  node.ingested = true;
}

}  // namespace webtrawl::scan
