// Seeded random files and tags: the extractor must find exactly the tags that a plain byte-by-byte
// reading finds, wherever the reads end, and no input may upset recognition or classification.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "common/short_string.h"
#include "scan/attributes.h"
#include "scan/classify.h"
#include "testing/scan_in_run.h"
#include "testing/scan_test_support.h"
#include "testing/string_sink.h"

namespace webtrawl::scan {
namespace {

// Building blocks of the random text. The zero byte needs its length of 1 spelled out, since a
// view made from the bare literal would stop at the zero and be empty. Order counts:
// AnyTagOrValueIsTakenWithoutHarm picks by index, so a piece put in near the front shifts what it
// picks.
constexpr std::string_view kPieces[] = {"<",
                                        ">",
                                        "<!--",
                                        "-->",
                                        "--",
                                        "-",
                                        "!",
                                        "\n",
                                        "\r",
                                        "\r\n",
                                        "\t",
                                        " ",
                                        "   ",
                                        "\"",
                                        "'",
                                        "=",
                                        std::string_view("\0", 1),
                                        "\xff",
                                        "\x80",
                                        "a href=",
                                        "A HREF=\"",
                                        "a name=",
                                        "h2 id=",
                                        "img src=",
                                        "IMG ALT=x SRC=",
                                        "base href=",
                                        "meta content=\"5; url=",
                                        "param name=movie value=",
                                        "link href=",
                                        "x.htm",
                                        "#top",
                                        "Page.HTM",
                                        "longfilename.html",
                                        "?q",
                                        ":",
                                        "c:",
                                        "mailto:",
                                        "http://h/d/",
                                        "%2",
                                        "%41",
                                        "%g",
                                        "\\",
                                        "/",
                                        ".",
                                        "div class=x",
                                        "xxxxxxxxxxxxxxxx"};

// About one step in eight adds a raw byte of any value and the others add a piece, so broken tags
// and comments turn up beside whole ones. `pieces` counts steps, not characters: 0 gives an empty
// text.
std::string RandomText(std::mt19937& rng, std::size_t pieces) {
  std::string text;
  for (std::size_t i = 0; i < pieces; ++i) {
    if (rng() % 8 == 0) {
      text += static_cast<char>(rng() % 256);
    } else {
      text += kPieces[rng() % std::size(kPieces)];
    }
  }
  return text;
}

void RandomOptions(std::mt19937& rng, Options& options) {
  // The remainder is made an int before 1 is taken off, because the generator's value is unsigned
  // and 0 - 1 would wrap; the levels run from -1 to 5.
  options.Volubility = static_cast<Volubility>(static_cast<int>(rng() % 7) - 1);
  options.Check83 = static_cast<CheckLevel>(rng() % 4);
  options.CheckUpperCase = static_cast<CheckLevel>(rng() % 4);
  options.CheckUnquoted = static_cast<CheckLevel>(rng() % 4);
  options.LookInParam = rng() % 2 == 0;
  options.WaitLocalRefs = rng() % 2 == 0;
  options.OptB = rng() % 2 == 0 ? "" : "http://h/d/";
}

struct Tag {
  std::string text;
  std::uint32_t line;
};

// The extractor read one byte at a time over the whole file, with no blocks.
std::vector<Tag> PlainTags(std::string data) {
  enum { kOutside, kInTag, kInComment } state = kOutside;
  std::uint32_t line = 1;
  std::uint32_t match = 0;
  std::uint32_t tag_line = 0;
  std::size_t start = 0;
  std::vector<Tag> tags;
  std::size_t i = 0;
  while (i < data.size()) {
    const unsigned char b = static_cast<unsigned char>(data[i]);
    if (state == kOutside) {
      if (b == '\n') ++line;
      if (b == '<') {
        state = kInTag;
        match = 1;
        start = i;
        tag_line = line;
      }
      ++i;
    } else if (state == kInTag) {
      if (b == '\n') ++line;
      // `match` tells how much of "<!--" has been seen, 1 standing for the "<" alone. A byte that
      // doesn't fit sets it to 0, where it stays until the next tag, so "<a !--" opens no comment.
      if (match >= 1 && match <= 3) match = (b == "!--"[match - 1]) ? match + 1 : 0;
      // As `i` isn't moved, the last "-" of the opener also counts towards the closer: "<!--->" is
      // a whole comment, while "<!-->" reaches its ">" with `match` at 1 and stays open.
      if (match == 4) {
        state = kInComment;  // this "-" is read again
        match = 0;
        continue;
      }
      // The blanks go into the function's own copy of the file, so a tag cut out below holds
      // spaces for its tabs and line ends. A newline has been counted by then.
      if (b <= 32) data[i] = ' ';
      if (b == '>') {
        // Neither bracket is counted: in "<a href=x>" the ">" is at 9, which gives 9 - 0 - 1 = 8,
        // just enough to be kept, whereas "<a id=x>" gives 6 and is dropped. A tag still open when
        // the data ends is not recorded.
        std::size_t length = i - start - 1;
        if (length >= 8)
          tags.push_back({data.substr(start + 1, std::min<std::size_t>(length, 255)), tag_line});
        state = kOutside;
      }
      ++i;
    } else {
      if (b == '\n') ++line;
      // Exactly two dashes must stand before the ">": a third takes `match` to 3, and the comment
      // goes on.
      if (b == '>' && match == 2) {
        state = kOutside;
      } else {
        match = b == '-' ? match + 1 : 0;
      }
      ++i;
    }
  }
  return tags;
}

struct Result {
  std::string report;
  Lines links;
  Lines anchors;
  std::string prefix;
  std::string crd;
  std::uint32_t counts[6];
};

Result Finish(const testing::StringConsole& console, const RunContext& run, const FileNode& node,
              std::string prefix, std::string crd) {
  const Stats& s = run.stats;
  return {console.Captured(),
          Entries(node.links),
          Entries(node.anchors),
          std::move(prefix),
          std::move(crd),
          {s.OddARefs, s.UnQuoted, s.LocalURLs, s.FarURLs, s.LinksOver83, s.EmptyValues}};
}

bool operator==(const Result& a, const Result& b) {
  // `counts` is a plain array, whose own == would compare addresses, so its elements are compared
  // instead; the 6 must follow the array's size.
  return a.report == b.report && a.links == b.links && a.anchors == b.anchors &&
         a.prefix == b.prefix && a.crd == b.crd && std::equal(a.counts, a.counts + 6, b.counts);
}

// Ingest and the plain reading of `html`, read in blocks of `sizes`, agree on everything.
void ExpectPlainTags(const Options& options, const std::string& html,
                     std::vector<std::size_t> sizes) {
  {
    testing::StringConsole console;
    RunContext run(console);
    run.options = options;
    FileNode node;
    node.name = "sub/a.htm";
    std::string prefix = "p/";
    std::string crd = "sub/";
    MemorySource file(html, sizes);
    Ingest(run, file, node.name, prefix, crd, node);
    ASSERT_TRUE(node.ingested);

    // The second run starts from the same options, name, prefix and crd but has its own copies, so
    // what a tag changes in them carries on to later tags within its own run only.
    testing::StringConsole plain_console;
    RunContext plain_run(plain_console);
    plain_run.options = options;
    FileNode plain_node;
    plain_node.name = node.name;
    std::string plain_prefix = "p/";
    std::string plain_crd = "sub/";
    // ScanTag is called directly here, so the messages that frame the tags in the expected report
    // are written by hand, at levels 4 and 5 of those drawn.
    if (options.Volubility > 3) plain_console.Write(" Ingesting ");
    std::uint32_t lines =
        1 + static_cast<std::uint32_t>(std::count(html.begin(), html.end(), '\n'));
    for (Tag& tag : PlainTags(html)) {
      ScanTag(plain_run, tag.text, plain_prefix, plain_crd, plain_node, tag.line);
    }
    if (options.Volubility > 3) {
      plain_console.Write(" Ingested " + std::to_string(lines) + " lines ");
    }

    Result got = Finish(console, run, node, prefix, crd);
    Result want = Finish(plain_console, plain_run, plain_node, plain_prefix, plain_crd);
    ASSERT_TRUE(got == want) << "html '" << html << "'\ngot:\n"
                             << got.report << "\nwant:\n"
                             << want.report;
    // An entry is the prefix in force (at most a tag's value) and its value, both bounded by the
    // tag's 255 characters.
    for (const RefEntry& e : node.links) ASSERT_LE(e.text.size(), kMaxString + kMaxString);
    for (const RefEntry& e : node.anchors) ASSERT_LE(e.text.size(), kMaxString + kMaxAnchor);
  }
}

TEST(RandomInput, IngestFindsThePlainTagsWhereverTheReadsEnd) {
  // One generator runs through all the rounds, so a round's input hangs on the draws before it: a
  // round can't be repeated alone, and an added draw changes the cases that follow.
  std::mt19937 rng(20240611);
  for (int round = 0; round < 3000; ++round) {
    SCOPED_TRACE(round);
    const std::string html = RandomText(rng, rng() % 400);
    ASSERT_LT(html.size(), kMaxSlide);  // so that no tag is too wide for the slide
    Options options;
    RandomOptions(rng, options);
    std::vector<std::size_t> sizes;
    // About one file in four keeps an empty list, so its reads deliver as much as is asked for.
    // The others get as many sizes as the file has bytes, enough even if each read delivers a
    // single byte.
    if (rng() % 4 != 0) {
      std::size_t most = 1 + rng() % 64;
      for (std::size_t n = 0; n < html.size(); ++n) sizes.push_back(1 + rng() % most);
    }
    ExpectPlainTags(options, html, sizes);
    // A failed ASSERT in ExpectPlainTags leaves only that function, so the test has to stop itself
    // here.
    if (HasFatalFailure()) return;
  }
}

// Files of several blocks, read whole or in reads of any size up to more than a block, so that
// tags, comments and "<!" stand in every place of long runs of windows and across block ends.
TEST(RandomInput, IngestFindsThePlainTagsOfLongFiles) {
  std::mt19937 rng(977);
  for (int round = 0; round < 150; ++round) {
    SCOPED_TRACE(round);
    const std::string html = RandomText(rng, 1000 + rng() % 9000);
    Options options;
    RandomOptions(rng, options);
    std::vector<std::size_t> sizes;
    if (rng() % 3 != 0) {
      const std::size_t most = 1 + rng() % (kBlockSize + 100);
      for (std::size_t n = 0; n < html.size(); n += sizes.back()) {
        sizes.push_back(1 + rng() % most);
      }
    }
    ExpectPlainTags(options, html, sizes);
    if (HasFatalFailure()) return;
  }
}

TEST(RandomInput, AnyTagOrValueIsTakenWithoutHarm) {
  std::mt19937 rng(7);
  for (int round = 0; round < 4000; ++round) {
    SCOPED_TRACE(round);
    std::string text = RandomText(rng, rng() % 40);
    // About a third of the texts begin with one of entries 19 to 29, from "a href=" to "x.htm", so
    // that more of them get past the recognition of a tag's start.
    if (rng() % 3 == 0) text.insert(0, kPieces[19 + rng() % 11]);
    testing::StringConsole console;
    RunContext run(console);
    RandomOptions(rng, run.options);
    FileNode node;
    node.name = "a.htm";
    std::string prefix = rng() % 2 ? "" : std::string(80, 'p');
    std::string crd = "sub/";
    // An allocation of the tag's exact size, so that any read past its end is caught.
    const std::size_t size = text.size();
    std::unique_ptr<char[]> tag(new char[size == 0 ? 1 : size]);
    std::copy(text.begin(), text.end(), tag.get());
    // ScanTag is handed an editable copy, so `text` still holds the bytes as drawn when the value
    // is cut from it below.
    ScanTag(run, std::span<char>(tag.get(), size), prefix, crd, node, 1);

    std::string value = text.substr(0, 255);
    // The value is classified with the prefix, crd and node as ScanTag left them, so the bounds
    // below are checked on what both calls did together.
    ClassifyValue(run, value, static_cast<RefKind>(1 + rng() % 3), prefix, crd, node, 2);
    // A BASE may set the prefix and the directory from the value; an entry is the prefix in force
    // and a value that the tag's 255 characters bound.
    ASSERT_LE(prefix.size(), kMaxString);
    ASSERT_LE(crd.size(), kMaxString);
    for (const RefEntry& e : node.links) ASSERT_LE(e.text.size(), kMaxString + kMaxString);
    for (const RefEntry& e : node.anchors) ASSERT_LE(e.text.size(), kMaxString + kMaxAnchor);
  }
}

}  // namespace
}  // namespace webtrawl::scan
