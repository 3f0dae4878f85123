#include "scan/html5_marks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace webtrawl::scan {
namespace {

struct Marks {
  std::vector<std::uint64_t> less_than, line_feeds, name_stops, greater_than, quotes, equals,
      blanks, name_ends;
  std::vector<std::uint32_t> feeds_before;

  explicit Marks(std::size_t windows)
      : less_than(windows),
        line_feeds(windows),
        name_stops(windows),
        greater_than(windows),
        quotes(windows),
        equals(windows),
        blanks(windows),
        name_ends(windows),
        feeds_before(windows + 1) {}
  MarkWords Words() {
    return {less_than.data(), line_feeds.data(), name_stops.data(),
            greater_than.data(), quotes.data(), equals.data(),
            blanks.data(), name_ends.data(), feeds_before.data()};
  }
  bool operator==(const Marks&) const = default;
};

// The names of the filter the tests mark with: more last bytes than it has groups, and a name of
// one byte.
constexpr std::string_view kNames[] = {"id", "src", "href", "name", "data", "srcset", "poster",
                                       "content", "http-equiv", "value", "x", "a-b_c:d.9"};

NameEndFilter Filter() {
  NameEndFilter filter;
  for (std::string_view name : kNames) EXPECT_TRUE(filter.Add(name));
  return filter;
}

// The marks as the bytes say them, one at a time.
Marks Expected(const std::string& text, char before, const NameEndFilter& filter) {
  Marks m(text.size() / 64);
  std::uint32_t feeds = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const std::size_t w = i / 64;
    const std::uint64_t bit = std::uint64_t{1} << (i % 64);
    if (i % 64 == 0) m.feeds_before[w] = feeds;
    const unsigned char c = static_cast<unsigned char>(text[i]);
    if (c == '<') m.less_than[w] |= bit;
    if (c == '>') m.greater_than[w] |= bit;
    if (c == '"') m.quotes[w] |= bit;
    if (c == '=') m.equals[w] |= bit;
    if (c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r' || c == '/') {
      m.blanks[w] |= bit;
    }
    const auto previous = static_cast<unsigned char>(i == 0 ? before : text[i - 1]);
    if ((filter.Last(c) & filter.Before(previous)) != 0) m.name_ends[w] |= bit;
    if (c == '\n') {
      m.line_feeds[w] |= bit;
      ++feeds;
    }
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
  for (int shift = 0; shift < 64; shift += 13) {
    std::string all(512, 'a');
    for (int c = 0; c < 256; ++c) all[(c + shift) % 512] = static_cast<char>(c);
    texts.push_back(all);
  }
  std::mt19937 rng(7);
  const std::string alphabet = "<>\n\r\t\f /=\"'&aAzZ@[`{\x80\xff\x01\x1f";
  for (int n = 0; n < 20; ++n) {
    std::string text(64 * (1 + rng() % 8), ' ');
    for (char& c : text) c = rng() % 3 == 0 ? static_cast<char>(rng()) : alphabet[rng() % 23];
    texts.push_back(text);
  }
  const NameEndFilter filter = Filter();
  for (const std::string& text : texts) {
    for (char before : {'\0', 'i', 'I', '"'}) {
      const Marks expected = Expected(text, before, filter);
      const std::size_t windows = text.size() / 64;
      Marks plain(windows);
      MarkWindowsPlain(text.data(), windows, before, filter, plain.Words());
      EXPECT_TRUE(plain == expected);
      Marks wide(windows);
      if (MarkWindowsWide(text.data(), windows, before, filter, wide.Words())) {
        EXPECT_TRUE(wide == expected);
      }
      Marks chosen(windows);
      MarkWindows(text.data(), windows, before, filter, chosen.Words());
      EXPECT_TRUE(chosen == expected);
    }
  }
}

// Every name the filter is given is marked at its last byte, in any case and after any byte,
// and names it cannot mark are refused.
TEST(Html5Marks, TheFilterMarksEveryNameItIsGiven) {
  const NameEndFilter filter = Filter();
  for (std::string_view name : kNames) {
    for (bool capitals : {false, true}) {
      std::string written(name);
      if (capitals) {
        for (char& c : written) c = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
      }
      const auto last = static_cast<unsigned char>(written.back());
      if (written.size() == 1) {
        for (int before = 0; before < 256; ++before) {
          EXPECT_NE(filter.Last(last) & filter.Before(static_cast<unsigned char>(before)), 0)
              << name << " after " << before;
        }
      } else {
        const auto before = static_cast<unsigned char>(written[written.size() - 2]);
        EXPECT_NE(filter.Last(last) & filter.Before(before), 0) << written;
      }
    }
  }
  // Names that are not marked: the filter tells some apart.
  EXPECT_EQ(filter.Last('s') & filter.Before('s'), 0);  // class
  EXPECT_EQ(filter.Last('e') & filter.Before('l'), 0);  // style, title
  NameEndFilter refused;
  for (std::string_view name : {"", "Href", "a b", "a=b", "a\"", "\xef"}) {
    EXPECT_FALSE(refused.Add(name)) << name;
  }
  EXPECT_TRUE(refused == NameEndFilter{});
}

}  // namespace
}  // namespace webtrawl::scan
