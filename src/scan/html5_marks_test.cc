/*
 * Holds the marking loops to a simple reference that looks at one byte at a time. Each text,
 * patterned or random, is marked by the reference, by the plain way, by the wide way where the
 * processor allows it, and by the way MarkWindows picks. All four outputs of a run are compared
 * together.
 */
#include "scan/html5_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace webtrawl::scan {
namespace {

struct Marks {
  std::vector<std::uint64_t> less_than, line_feeds, name_stops;
  std::vector<std::uint32_t> feeds_before;

  // One entry more for the feeds, because the marking also writes the total after the last window.
  explicit Marks(std::size_t windows)
      : less_than(windows), line_feeds(windows), name_stops(windows), feeds_before(windows + 1) {}
  MarkWords Words() {
    return {less_than.data(), line_feeds.data(), name_stops.data(), feeds_before.data()};
  }
  bool operator==(const Marks&) const = default;
};

// The marks as the bytes say them, one at a time.
Marks Expected(const std::string& text) {
  // The text must be a whole number of windows long: a tail would have no word to go to.
  Marks m(text.size() / 64);
  std::uint32_t feeds = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t w = i / 64;
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (i % 64 == 0) m.feeds_before[w] = feeds;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '<') m.less_than[w] |= bit;
    if (c == '\n') {
      m.line_feeds[w] |= bit;
      ++feeds;
    }
    // Written out instead of calling IsNameStop, so that a mistake in the shared table shows as a
    // difference.
    const bool stop = c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r' || c == '/' ||
                      c == '>' || c == '=' || c == 0 || (c >= 'A' && c <= 'Z');
    if (stop) m.name_stops[w] |= bit;
  }
  m.feeds_before[text.size() / 64] = feeds;
  return m;
}

// Every byte value in every place of a window, and random text full of markup: both ways of
// marking agree with the bytes.
TEST(Html5Marks, BothWaysMarkWhatTheBytesSay) {
  std::vector<std::string> texts;
  // The shifts 0, 13, 26, 39 and 52 put each byte value at five different places in a window,
  // across the 16- and 32-byte vector parts.
  for (int shift = 0; shift < 64; shift += 13) {
    std::string all(512, 'a');
    for (int c = 0; c < 256; ++c) all[(c + shift) % 512] = static_cast<char>(c);
    texts.push_back(all);
  }
  // A fixed seed gives the same texts on every run, so a failure can be repeated.
  std::mt19937 rng(7);
  // "@" and "[" are the neighbours of "A" and "Z", which catches a capital range that is one too
  // wide.
  const std::string alphabet = "<>\n\r\t\f /=\"'&aAzZ@[`{\x80\xff\x01\x1f";
  for (int n = 0; n < 20; ++n) {
    std::string text(64 * (1 + rng() % 8), ' ');
    for (char& c : text) c = rng() % 3 == 0 ? static_cast<char>(rng()) : alphabet[rng() % 23];
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    const Marks expected = Expected(text);
    const std::size_t windows = text.size() / 64;
    Marks plain(windows);
    MarkWindowsPlain(text.data(), windows, plain.Words());
    EXPECT_TRUE(plain == expected);
    Marks wide(windows);
    // False means no AVX2 and untouched marks, so there is nothing to compare.
    if (MarkWindowsWide(text.data(), windows, wide.Words())) {
      EXPECT_TRUE(wide == expected);
    }
    Marks chosen(windows);
    MarkWindows(text.data(), windows, chosen.Words());
    EXPECT_TRUE(chosen == expected);
  }
}

}  // namespace
}  // namespace webtrawl::scan
