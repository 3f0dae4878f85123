// The marks that the HTML5 reader searches in place of the bytes of a piece of HTML: a bit a
// byte, 64 bytes (a window) a word, for where "<", the line feeds and the bytes that end a name
// stand, with the line feeds before each window. They are made in one pass over the piece, with
// the widest vectors the processor has.
#ifndef WEBTRAWL_SCAN_HTML5_MARKS_H_
#define WEBTRAWL_SCAN_HTML5_MARKS_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>

namespace webtrawl::scan {

// The bytes that end a tag's or an attribute's name, or need a look of their own in it: blanks,
// "/", ">", "=" (only an attribute's name ends there), the capitals, and NUL.
struct NameStops {
  bool stop[256] = {};
  constexpr NameStops() {
    for (char c : {' ', '\n', '\t', '\f', '\r', '/', '>', '=', '\0'}) {
      stop[static_cast<unsigned char>(c)] = true;
    }
    for (int c = 'A'; c <= 'Z'; ++c) stop[c] = true;
  }
};
inline constexpr NameStops kNameStops;

inline bool IsNameStop(char c) {
  return kNameStops.stop[static_cast<unsigned char>(c)];
}

// Where the marks of `windows` windows go: a word a window in each of the first three, and in
// feeds_before the line feeds before each window, from 0, and after the last (windows + 1
// entries).
struct MarkWords {
  std::uint64_t* less_than;
  std::uint64_t* line_feeds;
  std::uint64_t* name_stops;
  std::uint32_t* feeds_before;
};

// Marks the `windows` windows of 64 bytes at `data`.
void MarkWindows(const char* data, std::size_t windows, const MarkWords& out);

// The two ways MarkWindows has, for tests: with SSE2 (or a byte at a time), and with AVX2, which
// marks nothing and returns false on a processor without it.
void MarkWindowsPlain(const char* data, std::size_t windows, const MarkWords& out);
bool MarkWindowsWide(const char* data, std::size_t windows, const MarkWords& out);

// The line feeds marked in `bits`.
inline std::uint32_t CountLineFeeds(std::uint64_t bits) {
  // Inline: the baseline x86-64 target has no population count instruction.
  bits -= (bits >> 1) & 0x5555555555555555u;
  bits = (bits & 0x3333333333333333u) + ((bits >> 2) & 0x3333333333333333u);
  bits = (bits + (bits >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<std::uint32_t>((bits * 0x0101010101010101u) >> 56);
}

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_HTML5_MARKS_H_
