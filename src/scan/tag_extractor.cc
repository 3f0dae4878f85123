#include "scan/tag_extractor.h"

#include <algorithm>
#include <cstring>
#include <memory>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "common/short_string.h"
#include "scan/attributes.h"

namespace webtrawl::scan {
namespace {

enum class ScanState { Outside, InTag, InComment };

constexpr char kCommentOpener[] = "!--";

const char* Find(const char* begin, const char* end, char c) {
  return static_cast<const char*>(std::memchr(begin, c, static_cast<std::size_t>(end - begin)));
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

}  // namespace

std::uint32_t CountLineFeeds(const char* begin, const char* end) {
  std::size_t count = 0;
  const char* p = begin;
#if defined(__SSE2__)
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  while (end - p >= 16) {
    // Byte lanes count up to 255 matches before they are summed.
    std::size_t chunks = std::min<std::size_t>(static_cast<std::size_t>(end - p) / 16, 255);
    __m128i lanes = zero;
    for (std::size_t i = 0; i < chunks; ++i, p += 16) {
      __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(bytes, lf));
    }
    __m128i sums = _mm_sad_epu8(lanes, zero);
    count += static_cast<std::size_t>(_mm_cvtsi128_si32(sums)) +
             static_cast<std::size_t>(_mm_extract_epi16(sums, 4));
  }
#endif
  for (; p < end; ++p) count += (*p == '\n');
  return static_cast<std::uint32_t>(count);
}

void Ingest(RunContext& run, BlockSource& file, std::string_view name, std::string& LinkPrefix,
            std::string& CRD, FileNode& node) {
  std::uint32_t line = 1;
  if (run.options.Volubility > 3) run.console.Write(" Ingesting ");

  // The slide area in front of the block holds the unfinished tag of the block before, so that
  // every tag lies in one piece.
  std::unique_ptr<char[]> storage(new char[kMaxSlide + kBlockSize]);
  char* const block = storage.get() + kMaxSlide;

  ScanState state = ScanState::Outside;
  char* tag_start = nullptr;  // the "<" of the open tag
  std::uint32_t tag_line = 0;
  // In a tag: 1 to 3 while the comment opener may still follow the "<" (the next character of
  // "!--" to match), 0 once it cannot. In a comment: the run of "-" just before the cursor.
  std::uint32_t match = 0;

  for (;;) {
    std::size_t got = std::min(file.ReadBlock(block, kBlockSize), kBlockSize);
    if (got == 0) break;
    char* const end = block + got;
    char* cursor = block;
    // Line feeds are counted lazily up to each point where the line matters; every byte of the
    // file is counted once, before a tag's control bytes become spaces.
    const char* counted = block;

    while (cursor < end) {
      if (state == ScanState::Outside) {
        char* lt = const_cast<char*>(Find(cursor, end, '<'));
        if (lt == nullptr) break;
        line += CountLineFeeds(counted, lt);
        counted = lt;
        tag_start = lt;
        tag_line = line;
        match = 1;
        cursor = lt + 1;
        state = ScanState::InTag;
      } else if (state == ScanState::InTag) {
        while (match >= 1 && match <= 3 && cursor < end) {
          const char c = *cursor;
          match = (c == kCommentOpener[match - 1]) ? match + 1 : 0;
          if (match == 4 || c == '>') break;
          ++cursor;
        }
        if (match == 4) {
          // The last "-" of "<!--" is read again as the first character of the comment.
          state = ScanState::InComment;
          match = 0;
          continue;
        }
        if (cursor == end) break;
        if (*cursor != '>') {
          char* gt = const_cast<char*>(Find(cursor, end, '>'));
          if (gt == nullptr) break;
          cursor = gt;
        }
        line += CountLineFeeds(counted, cursor);
        counted = cursor;
        std::size_t length = static_cast<std::size_t>(cursor - tag_start) - 1;
        if (length >= kMinTagLength) {
          std::span<char> tag(tag_start + 1, std::min(length, kMaxString));
          for (char& c : tag) {
            if (static_cast<unsigned char>(c) <= ' ') c = ' ';
          }
          ScanTag(run, tag, LinkPrefix, CRD, node, tag_line);
        }
        state = ScanState::Outside;  // the search for "<" goes on from the ">"
      } else {
        const char* gt = Find(cursor, end, '>');
        if (gt == nullptr) {
          match = DashRun(match, cursor, end);
          break;
        }
        if (DashRun(match, cursor, gt) == 2) {
          state = ScanState::Outside;
          cursor = const_cast<char*>(gt);
        } else {
          match = 0;
          cursor = const_cast<char*>(gt) + 1;
        }
      }
    }
    line += CountLineFeeds(counted, end);

    if (state == ScanState::InTag) {
      std::size_t open = static_cast<std::size_t>(end - tag_start);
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
