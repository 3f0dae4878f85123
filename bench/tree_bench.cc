// The scan of a real tree held in memory, the classic reading against the HTML5 one, so that
// the cost per byte of each is seen on the pages people write, without the walk or the disk.
// The tree is the one WEBTRAWL_BENCH_TREE names (default: the PostgreSQL 15 manual); its .html
// and .htm files are read once, before timing. Each is timed as written and with its tags in
// capitals, as older pages write them. Reports bytes per second.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/console.h"
#include "common/file_node.h"
#include "common/run_context.h"
#include "scan/html5_scan.h"
#include "scan/html5_tokenizer.h"
#include "scan/memory_source.h"
#include "scan/run_report.h"
#include "scan/tag_extractor.h"
#include "testing/scan_in_run.h"
#include "testing/string_sink.h"

namespace {

using webtrawl::FileNode;
using webtrawl::RunContext;
using webtrawl::testing::StringConsole;

const std::vector<std::string>& Tree() {
  static const std::vector<std::string> files = [] {
    const char* root = std::getenv("WEBTRAWL_BENCH_TREE");
    std::vector<std::string> out;
    std::error_code error;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(
             root != nullptr ? root : "/usr/share/doc/postgresql-doc-15/html", error)) {
      const auto ext = entry.path().extension();
      if (!entry.is_regular_file() || (ext != ".html" && ext != ".htm")) continue;
      std::ifstream in(entry.path(), std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      out.push_back(text.str());
    }
    return out;
  }();
  return files;
}

// The tree with everything in its tags but quoted values in capitals.
const std::vector<std::string>& UpperTree() {
  static const std::vector<std::string> files = [] {
    std::vector<std::string> out = Tree();
    for (std::string& html : out) {
      bool in_tag = false;
      char quote = 0;
      for (char& c : html) {
        if (quote != 0) {
          if (c == quote) quote = 0;
        } else if (in_tag) {
          if (c == '"' || c == '\'') quote = c;
          if (c == '>') in_tag = false;
          if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
        } else if (c == '<') {
          in_tag = true;
        }
      }
    }
    return out;
  }();
  return files;
}

const std::vector<std::string>& TreeOf(const benchmark::State& state) {
  return state.range(1) != 0 ? UpperTree() : Tree();
}

std::int64_t TreeBytes() {
  std::int64_t n = 0;
  for (const std::string& f : Tree()) n += static_cast<std::int64_t>(f.size());
  return n;
}

// Arguments: 1 for the HTML5 mode, 1 for the tags in capitals.
void BM_ScanTree(benchmark::State& state) {
  const bool html5 = state.range(0) != 0;
  if (Tree().empty()) state.SkipWithError("no tree");
  for (auto _ : state) {
    StringConsole console;
    RunContext run(console);
    run.options.Volubility = 1;
    run.options.Check83 = webtrawl::kMiss;
    run.options.CheckUpperCase = webtrawl::kMiss;
    for (const std::string& html : TreeOf(state)) {
      FileNode node;
      node.name = "index.htm";
      std::string prefix;
      std::string crd;
      webtrawl::scan::MemorySource file(html);
      if (html5) {
        webtrawl::scan::RunReport report(run, node);
        webtrawl::scan::FileScan scan{run.options, report, node.name, prefix, crd};
        webtrawl::scan::IngestHtml5(scan, file);
      } else {
        webtrawl::scan::Ingest(run, file, node.name, prefix, crd, node);
      }
      benchmark::DoNotOptimize(node.links.size());
    }
  }
  state.SetBytesProcessed(state.iterations() * TreeBytes());
}
BENCHMARK(BM_ScanTree)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

// The HTML5 reader alone, with a sink that wants the link attributes and keeps nothing.
class CountingSink final : public webtrawl::scan::Html5TagSink {
 public:
  void Tag(webtrawl::scan::Html5Tag& tag) override { tags += tag.attributes.size() + 1; }
  webtrawl::scan::Html5Interest Interest() const override {
    return {.end_tags = false, .bare_tags = false, .all_attributes = false, .attributes = kWanted};
  }
  static constexpr webtrawl::scan::Html5WantedAttribute kWanted[] = {
      {"href", {}}, {"id", {}}, {"name", {}}, {"src", {}}};
  std::size_t tags = 0;
};

// Argument: 1 for the tags in capitals.
void BM_TokenizeTree(benchmark::State& state) {
  if (Tree().empty()) state.SkipWithError("no tree");
  webtrawl::scan::Html5Tokenizer tokenizer;
  const std::vector<std::string>& tree = state.range(0) != 0 ? UpperTree() : Tree();
  for (auto _ : state) {
    CountingSink sink;
    for (const std::string& html : tree) {
      tokenizer.Start(sink);
      for (std::size_t at = 0; at < html.size(); at += webtrawl::scan::kBlockSize) {
        tokenizer.Feed(html.data() + at, std::min(webtrawl::scan::kBlockSize, html.size() - at));
      }
      tokenizer.Finish();
    }
    benchmark::DoNotOptimize(sink.tags);
  }
  state.SetBytesProcessed(state.iterations() * TreeBytes());
}
BENCHMARK(BM_TokenizeTree)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
