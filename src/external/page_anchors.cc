#include "external/page_anchors.h"

#include "common/options.h"
#include "common/short_string.h"
#include "scan/classify.h"
#include "scan/html5_scan.h"
#include "scan/memory_source.h"
#include "scan/scan_report.h"

namespace webtrawl::external {
namespace {

// Keeps the anchors and drops everything else the reader reports.
class AnchorsOnly final : public scan::ScanReport {
 public:
  std::string anchors;
  void Link(RefEntry) override {}
  void Anchor(RefEntry anchor) override {
    // A line end inside an anchor would split it in two: such an anchor is dropped whole.
    if (anchor.text.find('\n') != std::string_view::npos) return;
    anchors.append(anchor.text);
    anchors += '\n';
  }
  void Problem(const webtrawl::Problem&) override {}
  void Unwritten(ProblemKind) override {}
  void FarUrl(std::string_view, std::uint32_t) override {}
  void Note(std::string_view, bool) override {}
  void Trace(std::string_view) override {}
  void FileRead() override {}
  [[noreturn]] void TagTooWide(std::string_view, std::uint32_t) override { std::abort(); }
};

}  // namespace

std::string PageAnchors(std::string_view html) {
  Options options;
  options.Html5Mode = true;
  options.Volubility = 0;
  options.Check83 = kMiss;
  options.CheckUpperCase = kMiss;
  options.CheckUnquoted = kMiss;
  AnchorsOnly report;
  std::string prefix;
  std::string crd;
  scan::FileScan scan{options, report, "", prefix, crd};
  scan::MemorySource source(html);
  scan::IngestHtml5(scan, source);
  return std::move(report.anchors);
}

bool HasAnchor(std::string_view anchors, std::string_view fragment) {
  std::string decoded(fragment);
  scan::PercentDecode(decoded);
  std::size_t at = 0;
  while (at < anchors.size()) {
    std::size_t end = anchors.find('\n', at);
    if (end == std::string_view::npos) end = anchors.size();
    const std::string_view anchor = anchors.substr(at, end - at);
    if (anchor == fragment || anchor == decoded) return true;
    at = end + 1;
  }
  // A page's top is found by "top" in any case, when no anchor has the name.
  return fragment.size() == 3 && UpStr(fragment) == "TOP";
}

}  // namespace webtrawl::external
