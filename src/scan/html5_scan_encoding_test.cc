// The scan of the HTML5 mode reads a page in the encoding its first bytes name, however the file
// arrives in blocks.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "scan/html5_scan.h"
#include "scan/memory_source.h"
#include "scan/run_report.h"
#include "testing/scan_test_support.h"
#include "testing/string_sink.h"

namespace webtrawl::scan {
namespace {

// The links and anchors of `html` read in blocks of `block` bytes (as asked for, for 0).
Lines Recorded(std::string_view html, std::size_t block) {
  testing::StringConsole console;
  RunContext run(console);
  run.options.Html5Mode = true;
  run.options.Check83 = kMiss;
  run.options.CheckUpperCase = kMiss;
  FileNode node;
  node.name = "a.htm";
  std::string prefix;
  std::string crd;
  RunReport report(run, node);
  FileScan scan{run.options, report, node.name, prefix, crd};
  MemorySource file(html, std::vector<std::size_t>(block == 0 ? 0 : html.size(), block));
  IngestHtml5(scan, file);
  Lines out = Entries(node.links);
  for (const std::string& anchor : Entries(node.anchors)) out.push_back("#" + anchor);
  return out;
}

TEST(Html5ScanEncoding, ValuesInUtf8WhateverTheBlocks) {
  using namespace std::string_literals;
  struct Case {
    std::string html;
    Lines recorded;
  };
  const std::string far(1000, ' ');
  const std::vector<Case> cases = {
      {"<meta charset=latin1><a href=\"caf\xE9.html\" id=\"\xE9t\xE9\">",
       {"1:caf\xC3\xA9.html", "#1:\xC3\xA9t\xC3\xA9"}},
      // The meta near the end of the bytes looked at.
      {far + "<meta charset=latin1>\n<a href=\"\xE9\">", {"2:\xC3\xA9"}},
      // Past them, it names nothing, and the page's stray bytes are windows-1252 all the same;
      // its UTF-8 stays.
      {far + "                        <meta charset=utf-8><a href=\"\x80\xC3\xA9\">",
       {"1:\xE2\x82\xAC\xC3\xA9"}},
      {"<a href=\"\xE9\" name=\"caf\xC3\xA9\">", {"1:\xC3\xA9", "#1:caf\xC3\xA9"}},
      // Named as UTF-8, or as an encoding not converted (Shift_JIS): the bytes as they stand.
      // KOI8-R is converted as the other single-byte encodings are.
      {"<meta charset=utf-8><a href=\"\xE9\">", {"1:\xE9"}},
      {"<meta charset=shift_jis><a href=\"\xE9\">", {"1:\xE9"}},
      {"<meta charset=koi8-r><a href=\"\xE9\">", {"1:\xD0\x98"}},
      {"\xEF\xBB\xBF<meta charset=latin1><a href=\"\xE9\">", {"1:\xE9"}},
      // UTF-16, a surrogate pair in a value.
      {"\xFF\xFE<\0a\0\n\0h\0r\0e\0f\0=\0\"\0\x3D\xD8\x00\xDE\"\0>\0"s, {"1:\xF0\x9F\x98\x80"}},
      {"\xFE\xFF\0<\0a\0 \0i\0d\0=\0x\0\n\0>\0<\0a\0 \0h\0r\0e\0f\0=\0\xE9\0>"s,
       {"2:\xC3\xA9", "#1:x"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    for (std::size_t block : {0, 1, 2, 3, 7, 1023, 1024, 1025}) {
      EXPECT_EQ(Recorded(c.html, block), c.recorded) << block;
    }
  }
}

}  // namespace
}  // namespace webtrawl::scan
