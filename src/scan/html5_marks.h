// The marks that the HTML5 reader searches in place of the bytes of a piece of HTML: a bit a
// byte, 64 bytes (a window) a word, for where "<", ">", '"', "=", the blanks, the line feeds, the
// bytes that end a name and those that may end a wanted name stand, with the line feeds before
// each window. They are made in one pass over the piece, with
// the widest vectors the processor has.
#ifndef WEBTRAWL_SCAN_HTML5_MARKS_H_
#define WEBTRAWL_SCAN_HTML5_MARKS_H_

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string_view>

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

// The bytes that may end a name the sink wants, as two look-ups of each half of a byte (a byte
// is in a group when the bits of its halves meet): that of a name's last byte gives the groups
// it is in, that of the byte before it the groups whose last bytes it may precede. Both are
// looked up with the byte's 20h bit set, so that capitals count as their small letters. A byte
// is marked when the two meet: every wanted name, in any case, is marked at its last byte, and
// some other names with it.
struct NameEndFilter {
  std::uint8_t last_low[16] = {};
  std::uint8_t last_high[16] = {};
  std::uint8_t before_low[16] = {};
  std::uint8_t before_high[16] = {};

  // Makes the filter mark `name` too. False, with the filter as it was, when it cannot: a name
  // not written only in a to z, digits, "-", "_", ":" and ".".
  bool Add(std::string_view name);

  bool operator==(const NameEndFilter&) const = default;

  // The groups the byte `c` gives in each look-up.
  std::uint8_t Last(unsigned char c) const {
    c |= 0x20;
    return last_low[c & 15] & last_high[c >> 4];
  }
  std::uint8_t Before(unsigned char c) const {
    c |= 0x20;
    return before_low[c & 15] & before_high[c >> 4];
  }

 private:
  // The last bytes given a group of their own, the first eight; a later one shares a group.
  unsigned char lasts_[8] = {};
  int groups_ = 0;
};

// HTML5's blanks in a tag (with CR, which its input stream turns into a line feed) and "/".
constexpr bool IsBlankOrSlash(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r' || c == '/';
}

// Where the marks of `windows` windows go: a word a window in each of the word arrays, and in
// feeds_before the line feeds before each window, from 0, and after the last (windows + 1
// entries).
struct MarkWords {
  std::uint64_t* less_than;
  std::uint64_t* line_feeds;
  std::uint64_t* name_stops;
  std::uint64_t* greater_than;
  std::uint64_t* quotes;  // '"'
  std::uint64_t* equals;
  std::uint64_t* blanks;     // blanks and "/": the bytes besides ">" that end a tag's name
  std::uint64_t* name_ends;  // as the NameEndFilter says
  std::uint32_t* feeds_before;
};

// Marks the `windows` windows of 64 bytes at `data`, after the byte `before` (for the name ends
// of the first).
void MarkWindows(const char* data, std::size_t windows, char before, const NameEndFilter& filter,
                 const MarkWords& out);

// The two ways MarkWindows has, for tests: with SSE2 (or a byte at a time), and with AVX2, which
// marks nothing and returns false on a processor without it.
void MarkWindowsPlain(const char* data, std::size_t windows, char before,
                      const NameEndFilter& filter, const MarkWords& out);
bool MarkWindowsWide(const char* data, std::size_t windows, char before,
                     const NameEndFilter& filter, const MarkWords& out);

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
