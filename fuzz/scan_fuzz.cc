// Fuzzes the scanner: any file, read in full blocks or in the short reads its first bytes choose,
// must give the same report and records both ways, and any tag must go through ScanTag unharmed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_node.h"
#include "common/ref_list.h"
#include "common/run_context.h"
#include "fuzz/fuzz_input.h"
#include "scan/attributes.h"
#include "scan/memory_source.h"
#include "scan/tag_extractor.h"
#include "testing/scan_in_run.h"
#include "testing/string_sink.h"

namespace {

struct Outcome {
  std::string report;
  webtrawl::RefList links;
  webtrawl::RefList anchors;
};

Outcome Read(std::string_view html, std::vector<std::size_t> sizes, std::uint8_t knobs) {
  webtrawl::testing::StringConsole console;
  webtrawl::RunContext run(console);
  run.options.Volubility = static_cast<webtrawl::Volubility>(knobs % 6);
  run.options.LookInParam = (knobs & 0x10) != 0;
  run.options.WaitLocalRefs = (knobs & 0x20) != 0;
  run.options.CheckUnquoted = static_cast<webtrawl::CheckLevel>((knobs >> 6) & 3);
  if (knobs & 0x08) run.options.OptB = "http://h/d/";
  webtrawl::FileNode node;
  node.name = "sub/a.htm";
  std::string prefix = "p/";
  std::string crd = "sub/";
  webtrawl::scan::MemorySource file(html, std::move(sizes));
  webtrawl::scan::Ingest(run, file, node.name, prefix, crd, node);
  if (!node.ingested) std::abort();
  return {console.Captured() + "|" + prefix + "|" + crd, node.links, node.anchors};
}

bool Same(const webtrawl::RefList& a, const webtrawl::RefList& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].text != b[i].text || a[i].line != b[i].line) return false;
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  webtrawl::fuzz::FuzzFile input;
  // No file longer than the slide, so that no tag can end the run.
  if (!webtrawl::fuzz::ReadFuzzFile(data, size, webtrawl::scan::kMaxSlide, input)) return 0;
  const std::uint8_t knobs = input.knobs;
  const std::string_view html = input.html;
  const std::vector<std::size_t>& sizes = input.sizes;

  Outcome whole = Read(html, {}, knobs);
  Outcome pieces = Read(html, sizes, knobs);
  if (whole.report != pieces.report || !Same(whole.links, pieces.links) ||
      !Same(whole.anchors, pieces.anchors)) {
    std::abort();
  }

  std::string tag(html.substr(0, 300));
  webtrawl::testing::StringConsole console;
  webtrawl::RunContext run(console);
  run.options.LookInParam = true;
  webtrawl::FileNode node;
  std::string prefix;
  std::string crd;
  webtrawl::scan::ScanTag(run, tag, prefix, crd, node, 1);
  return 0;
}
