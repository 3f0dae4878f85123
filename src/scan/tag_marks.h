// The marks that the tag extractor searches in place of the bytes of a block: a bit a byte, 64
// bytes (a window) a word, for where "<", ">" and the line feeds stand, and for which "<" begin a
// tag that attribute recognition may want or a tag that may open a comment; with the line feeds
// before each window. They are made in one pass over the block, with the widest vectors the
// processor has, so that the tags nobody wants cost no work of their own.
#ifndef WEBTRAWL_SCAN_TAG_MARKS_H_
#define WEBTRAWL_SCAN_TAG_MARKS_H_

#include <cstddef>
#include <cstdint>

namespace webtrawl::scan {

// Where the marks of `windows` windows go: a word a window in each of the first five, and in
// feeds_before the line feeds before each window, from 0, and after the last (windows + 1
// entries).
struct TagMarkWords {
  std::uint64_t* less_than;
  std::uint64_t* greater_than;
  std::uint64_t* line_feeds;
  // A "<" followed by a byte that MayHoldValue (scan/attributes.h) takes.
  std::uint64_t* wanted;
  // A "<" followed by "!".
  std::uint64_t* bang;
  std::uint32_t* feeds_before;
};

// Marks the `windows` windows of 64 bytes at `data`. The byte after the last window is read too
// (for the marks of a "<" in the last place) and must be readable.
void MarkTagWindows(const char* data, std::size_t windows, const TagMarkWords& out);

// The two ways MarkTagWindows has, for tests: with SSE2 (or a byte at a time), and with AVX2,
// which marks nothing and returns false on a processor without it.
void MarkTagWindowsPlain(const char* data, std::size_t windows, const TagMarkWords& out);
bool MarkTagWindowsWide(const char* data, std::size_t windows, const TagMarkWords& out);

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_TAG_MARKS_H_
