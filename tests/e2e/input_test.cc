// Files read in blocks of 16384 bytes: tags and comments across block ends, the slide of an
// unfinished tag and its 8192-byte limit; and input of any kind: binary, empty, special files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

using Input = Site;

// The cases below place their tags by offsets from this size, so it has to equal the program's
// read block, or the tags no longer meet a block end.
constexpr std::size_t kBlock = 16384;

// Text without "<" or line feeds, so that `text` begins at byte `at` of the file.
std::string Placed(std::size_t at, const std::string& text) {
  return std::string(at, 'x') + text;
}

const std::string kB1 = "@ index.htm    1 \"b\": not in quotes\r\n";

TEST_F(Input, TagsAndCommentsAcrossBlockEnds) {
  struct Case {
    std::string name, html, scanned;
    // Each anchor counted here is written without quotes, so the loop uses this one number for
    // both the anchor and the unquoted count.
    int anchors = 1;
  };
  // With the 9 bytes of "<A NAME=b" this makes 9 + 8183 = 8192, so the longest tag part that may
  // slide is held at the block end and its ">" comes in the next block.
  const std::string tail(8183, ' ');  // fills a tag that begins at 8192 to the block end
  // Each offset is the block size less the bytes wanted before the block end: "<!-- <A NAME=a> --"
  // is 18 bytes, so at kBlock - 18 only the ">" is left for the next block. Anchor "a" stands
  // inside comments and must never be reported.
  const std::vector<Case> cases = {
      {"tag across", Placed(kBlock - 4, "<A NAME=b>"), kB1},
      {"'<' last byte", Placed(kBlock - 1, "<A NAME=b>"), kB1},
      {"'>' first byte", Placed(kBlock - 9, "<A NAME=b") + ">", kB1},
      {"100 before, 50 after", Placed(kBlock - 100, "<A NAME=b" + std::string(140, ' ') + ">"),
       kB1},
      {"'--' ends a block", Placed(kBlock - 18, "<!-- <A NAME=a> --") + "><A NAME=b>", kB1},
      {"'<!-' ends a block", Placed(kBlock - 3, "<!-") + "- <A NAME=a> --><A NAME=b>", kB1},
      {"'-' ends a block", Placed(kBlock - 17, "<!-- <A NAME=a> -") + "-><A NAME=b>", kB1},
      {"comment over blocks", "<!--" + std::string(3 * kBlock, '-') + "x\n<A NAME=a>--><A NAME=b>",
       "@ index.htm    2 \"b\": not in quotes\r\n"},
      {"slid tag of 8192 bytes", Placed(kBlock - 8192, "<A NAME=b" + tail) + "   >\n<A NAME=c>",
       kB1 + "@ index.htm    2 \"c\": not in quotes\r\n", 2},
      {"unfinished tag at the end", Placed(kBlock - 100, "<A NAME=b"), "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File("index.htm", c.html);
    Counts counts;
    counts.anchors = c.anchors;
    counts.unquoted = std::to_string(c.anchors);
    // Under /V1 a problem line ends in a plain line break, as kB1 has it, and not in " <cr>".
    EXPECT_EQ(Run({"/V1"}), "Doing index.htm\r\n" + c.scanned +
                                " LinkSeek   1,   1; index.htm\r\n" + Tail(counts));
  }
}

TEST_F(Input, ATagTooWideForTheSlideEndsTheRun) {
  struct Case {
    std::string name, html, expected;
  };
  const std::string too_wide = " Problem; < ... > too wide for buffer slide?\r\n";
  const std::vector<Case> cases = {
      {"8193 bytes at the block end",
       "\n" + Placed(kBlock - 8193 - 1, "<A\nNAME=b\n") + std::string(9000, ' ') + ">",
       "\r\n*** File index.htm Line 4" + too_wide},
      {"10 MiB in one tag", "<A NAME=b " + std::string(10 << 20, 'y'),
       "\r\n*** File index.htm Line 1" + too_wide},
      {"short last block", "<A NAME=b" + std::string(9000, ' '),
       "\r\n*** File index.htm Line 1" + too_wide},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    File("index.htm", c.html);
    // The message ends the report: no LinkSeek line, no counts, and no "Test" line in the list,
    // because the page was never finished.
    EXPECT_EQ(Run({"/Jlist.txt"}), "Doing index.htm\r\n" + c.expected);
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(Read("list.txt"), "");
  }
}

TEST_F(Input, ATooWideTagInALinkedFileKeepsTheListFileLines) {
  File("index.htm", "<a href=\"wide.htm\">");
  File("wide.htm", "<A NAME=b" + std::string(kBlock, ' '));
  EXPECT_EQ(Run({"/Jlist.txt"}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                 "\n*** File wide.htm Line 1 Problem; < ... > too wide for buffer slide?\n"));
  EXPECT_EQ(Read("list.txt"), "Test index.htm\r\n");
}

TEST_F(Input, BinaryAndEmptyFilesAreReadLikeAnyOther) {
  // Four rounds of all 256 byte values, zero bytes, "<" and ">" among them, must not hide the
  // links that follow.
  std::string bytes;
  for (int round = 0; round < 4; ++round)
    for (int b = 0; b < 256; ++b) bytes += static_cast<char>(b);
  File("index.htm", bytes + "<a href=\"empty.htm\">\n<a href=\"bin.gif\">");
  File("empty.htm", "");
  File("bin.gif", bytes);
  // The empty page still counts as a file read, while bin.gif is only found, so it adds to not_htm
  // and gets no LinkSeek line.
  EXPECT_EQ(
      Run({}),
      Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n LinkSeek   2,   2; empty.htm\n") +
          Tail({.files = 2, .cites = 2, .name_found = 2, .not_htm = 1}));
}

TEST_F(Input, SpecialFilesAreNotOpened) {
  POSIX_ONLY("Windows has no FIFOs (the probe itself is refused there)");
  ASSERT_EQ(::mkfifo((root_ + "/fifo.htm").c_str(), 0644), 0);
  Dir("dir.htm");
  File("index.htm", "<a href=\"fifo.htm\">\n<a href=\"dir.htm\">\n<a href=\"dir.htm/\">");
  // "dir.htm/" is the one directory found and gets no line; "dir.htm" without the separator counts
  // as a missing name, as the FIFO does.
  const std::string counts = Tail({.cites = 3, .dir_found = 1, .name_missing = 2});
  EXPECT_EQ(Run({}), Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                          "@ index.htm    1 \"fifo.htm\": file access denied <cr>"
                          "@ index.htm    2 \"dir.htm\": directory found <cr>") +
                         counts);
  EXPECT_EQ(Run({"/V3"}), Crlf("Doing index.htm\n"
                               "@ index.htm    1 \"fifo.htm\": Open: file access denied <cr>"
                               "@ index.htm    2 \"dir.htm\": directory found <cr>") +
                              counts);
  // Named as a root, such an entry ends in the error line and the help text instead of the counts.
  EXPECT_EQ(Run({"fifo.htm"}),
            Crlf("Doing fifo.htm\n file access denied <cr>** Some error \"fifo.htm\".\n") + Help());
  EXPECT_EQ(Run({"dir.htm"}),
            Crlf("Doing dir.htm\n directory found <cr>** Some error \"dir.htm\".\n") + Help());
}

}  // namespace
}  // namespace webtrawl::e2e
