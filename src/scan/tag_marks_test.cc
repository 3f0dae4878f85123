#include "scan/tag_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "scan/attributes.h"

namespace webtrawl::scan {
namespace {

struct Marks {
  std::vector<std::uint64_t> less_than, greater_than, line_feeds, wanted, bang;
  std::vector<std::uint32_t> feeds_before;

  explicit Marks(std::size_t windows)
      : less_than(windows),
        greater_than(windows),
        line_feeds(windows),
        wanted(windows),
        bang(windows),
        feeds_before(windows + 1) {}
  TagMarkWords Words() {
    return {less_than.data(), greater_than.data(), line_feeds.data(),
            wanted.data(),    bang.data(),         feeds_before.data()};
  }
  bool operator==(const Marks&) const = default;
};

// The marks as the bytes say them, one at a time. `text` holds one byte after its windows.
Marks Expected(const std::string& text) {
  const std::size_t windows = (text.size() - 1) / 64;
  Marks m(windows);
  std::uint32_t feeds = 0;
  for (std::size_t i = 0; i < 64 * windows; ++i) {
    const std::size_t w = i / 64;
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (i % 64 == 0) m.feeds_before[w] = feeds;
    const char c = text[i];
    const char next = text[i + 1];
    if (c == '<') m.less_than[w] |= bit;
    if (c == '>') m.greater_than[w] |= bit;
    if (c == '<' && next == '!') m.bang[w] |= bit;
    const unsigned letter = static_cast<unsigned char>(next | 0x20) - unsigned{'a'};
    if (c == '<' && letter < 26 &&
        std::string_view("abefhilmps").find(next | 0x20) != std::string_view::npos) {
      m.wanted[w] |= bit;
    }
    if (c == '\n') {
      m.line_feeds[w] |= bit;
      ++feeds;
    }
  }
  m.feeds_before[windows] = feeds;
  return m;
}

// Every byte value after a "<" in every place of a window (the last place's next byte in the
// window after, or the byte after the last window), and random text full of markup: both ways of
// marking agree with the bytes.
TEST(TagMarks, BothWaysMarkWhatTheBytesSay) {
  std::vector<std::string> texts;
  for (int shift = 0; shift < 64; shift += 7) {
    std::string all;
    for (int c = 0; c < 256; ++c) {
      all += '<';
      all += static_cast<char>(c);
    }
    all.insert(0, static_cast<std::size_t>(shift), '\n');
    all.resize(64 * (all.size() / 64) + 1, '>');
    texts.push_back(all);
  }
  // A "<" in the last place, and its next byte the one after the windows.
  for (const char after : {'!', 'a', 'S', 'x', '\0'}) {
    texts.push_back(std::string(63, 'x') + '<' + after);
  }
  std::mt19937 rng(11);
  const std::string alphabet = "<>!\n\r- aAbBsSpPzZ@[`{\x80\xc1\xff\x01";
  for (int n = 0; n < 40; ++n) {
    std::string text(64 * (1 + rng() % 8) + 1, ' ');
    for (char& c : text) {
      c = rng() % 4 == 0 ? static_cast<char>(rng()) : alphabet[rng() % (alphabet.size())];
    }
    texts.push_back(text);
  }
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const Marks expected = Expected(text);
    const std::size_t windows = (text.size() - 1) / 64;
    Marks plain(windows);
    MarkTagWindowsPlain(text.data(), windows, plain.Words());
    EXPECT_TRUE(plain == expected);
    Marks wide(windows);
    if (MarkTagWindowsWide(text.data(), windows, wide.Words())) {
      EXPECT_TRUE(wide == expected);
    }
    Marks chosen(windows);
    MarkTagWindows(text.data(), windows, chosen.Words());
    EXPECT_TRUE(chosen == expected);
  }
}

}  // namespace
}  // namespace webtrawl::scan
