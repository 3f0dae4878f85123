// A small vocabulary for the scanner's tests: a run with an in-memory console, the node of the
// file being read, and the two strings that travel with it.
#ifndef WEBTRAWL_TESTING_SCAN_TEST_SUPPORT_H_
#define WEBTRAWL_TESTING_SCAN_TEST_SUPPORT_H_

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "common/file_node.h"
#include "common/run_context.h"
#include "scan/attributes.h"
#include "scan/memory_source.h"
#include "scan/tag_extractor.h"
#include "testing/scan_in_run.h"
#include "testing/string_sink.h"

namespace webtrawl::scan {

using Lines = std::vector<std::string>;

// The recorded entries as 'line:text', in source order.
inline Lines Entries(const RefList& list) {
  Lines out;
  for (const RefEntry& e : list) out.push_back(std::to_string(e.line) + ":" + std::string(e.text));
  return out;
}

class ScanTest : public ::testing::Test {
 protected:
  ScanTest() { node.name = "a.htm"; }

  const std::string& Report() const { return console.Captured(); }

  // Runs one tag through ScanTag; returns the whole report so far.
  const std::string& Tag(std::string text, std::uint32_t line = 7) {
    ScanTag(run, text, LinkPrefix, CRD, node, line);
    return Report();
  }

  // Reads `data` through Ingest, read number i delivering at most block_sizes[i] bytes (then
  // full blocks); returns the whole report so far.
  const std::string& Read(std::string_view data, std::vector<std::size_t> block_sizes = {}) {
    MemorySource file(data, std::move(block_sizes));
    Ingest(run, file, node.name, LinkPrefix, CRD, node);
    return Report();
  }

  Lines Links() const { return Entries(node.links); }
  Lines Anchors() const { return Entries(node.anchors); }

  testing::StringConsole console;
  RunContext run{console};
  FileNode node;
  std::string LinkPrefix;
  std::string CRD;
};

// `text` placed so that its first byte stands at offset `at` of the file, after blanks.
inline std::string At(std::size_t at, std::string_view text) {
  std::string s(at, ' ');
  s += text;
  return s;
}

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_TESTING_SCAN_TEST_SUPPORT_H_
