// The tag extractor over a few MiB of ordinary HTML held in memory, with the scanning behind it
// (recognition, classification and recording). Reports bytes per second.
#include <benchmark/benchmark.h>

#include <random>
#include <string>

#include "common/console.h"
#include "common/file_node.h"
#include "common/run_context.h"
#include "scan/html5_scan.h"
#include "scan/memory_source.h"
#include "scan/run_report.h"
#include "scan/tag_extractor.h"
#include "testing/scan_in_run.h"
#include "testing/string_sink.h"

namespace {

using webtrawl::FileNode;
using webtrawl::RunContext;
using webtrawl::testing::StringConsole;

const char* const kWords[] = {"the",  "site",    "links", "page",  "of",      "a",
                              "with", "history", "and",   "notes", "between", "river",
                              "town", "walk",    "map",   "old",   "station", "to"};

std::string Sentence(std::mt19937& rng, int words) {
  std::string s;
  for (int i = 0; i < words; ++i) {
    if (i > 0) s += ' ';
    s += kWords[rng() % std::size(kWords)];
  }
  return s;
}

// Pages of the kind a hand-made site holds: a head with style, script and meta tags, navigation
// links, paragraphs of text with inline markup, images, anchors, tables and comments.
std::string Site(std::size_t bytes) {
  std::mt19937 rng(42);
  std::string html;
  while (html.size() < bytes) {
    html +=
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">\r\n<html>\r\n<head>\r\n"
        "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=iso-8859-1\">\r\n"
        "<title>" +
        Sentence(rng, 4) +
        "</title>\r\n<link rel=\"stylesheet\" href=\"style.css\" type=\"text/css\">\r\n"
        "<script type=\"text/javascript\" src=\"menu.js\"></script>\r\n</head>\r\n"
        "<body bgcolor=\"#ffffff\">\r\n<!-- navigation -->\r\n<div class=\"nav\">\r\n";
    for (int i = 0; i < 8; ++i) {
      html += "  <a href=\"page" + std::to_string(rng() % 100) + ".htm\">" + Sentence(rng, 2) +
              "</a> |\r\n";
    }
    html += "</div>\r\n<h1 id=\"top\">" + Sentence(rng, 5) + "</h1>\r\n";
    for (int p = 0; p < 12; ++p) {
      html += "<h2><a name=\"s" + std::to_string(p) + "\">" + Sentence(rng, 3) + "</a></h2>\r\n<p>";
      for (int s = 0; s < 4; ++s) {
        html += Sentence(rng, 12) + ", <b>" + Sentence(rng, 2) + "</b> " + Sentence(rng, 9) +
                " <i>" + Sentence(rng, 1) + "</i>.\r\n";
        if (rng() % 3 == 0) {
          html += "See <a href=\"sub/note" + std::to_string(rng() % 50) + ".htm#s" +
                  std::to_string(rng() % 12) + "\">" + Sentence(rng, 3) + "</a>.\r\n";
        }
      }
      html += "</p>\r\n";
      if (p % 4 == 1) {
        html += "<p><img src=\"img/pic" + std::to_string(rng() % 40) +
                ".gif\" width=\"120\" height=\"90\" alt=\"" + Sentence(rng, 3) + "\"></p>\r\n";
      }
      if (p % 6 == 3) {
        html += "<table border=\"0\" cellpadding=\"2\">\r\n";
        for (int r = 0; r < 4; ++r) {
          html += "<tr><td class=\"k\">" + Sentence(rng, 2) + "</td><td>" + Sentence(rng, 4) +
                  "</td></tr>\r\n";
        }
        html += "</table>\r\n<!-- " + Sentence(rng, 6) + " -->\r\n";
      }
    }
    html +=
        "<hr>\r\n<p><a href=\"#top\">top</a> <a href=\"index.htm\">home</a></p>\r\n"
        "</body>\r\n</html>\r\n";
  }
  return html;
}

// The file read the classic way, or (html5) as the HTML5 mode reads it.
void IngestIn(bool html5, RunContext& run, const std::string& html, FileNode& node) {
  std::string prefix;
  std::string crd;
  webtrawl::scan::MemorySource file(html);
  if (!html5) {
    webtrawl::scan::Ingest(run, file, node.name, prefix, crd, node);
    return;
  }
  webtrawl::scan::RunReport report(run, node);
  webtrawl::scan::FileScan scan{run.options, report, node.name, prefix, crd};
  webtrawl::scan::IngestHtml5(scan, file);
}

// Arguments: the MiB of the site, and 1 for the HTML5 mode.
void BM_Ingest(benchmark::State& state) {
  const std::string html = Site(static_cast<std::size_t>(state.range(0)) << 20);
  const bool html5 = state.range(1) != 0;
  for (auto _ : state) {
    StringConsole console;
    RunContext run(console);
    run.options.Volubility = 1;  // nothing pauses
    FileNode node;
    node.name = "index.htm";
    IngestIn(html5, run, html, node);
    std::size_t links = node.links.size();
    benchmark::DoNotOptimize(links);
    if (!console.Captured().empty()) state.SkipWithError("the benchmark site drew problem lines");
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_Ingest)->Args({4, 0})->Args({4, 1})->Unit(benchmark::kMillisecond);

// The extractor alone: a page without a tag that can hold a checked value, so the time is that of
// finding tags and comments and counting lines. The argument is 1 for the HTML5 mode.
void BM_IngestPlainTags(benchmark::State& state) {
  std::string html;
  std::mt19937 rng(1);
  while (html.size() < (4u << 20)) {
    html += "<p class=\"t\">" + Sentence(rng, 14) + " <span class=\"q\">" + Sentence(rng, 3) +
            "</span> <b>x</b>\r\n<!-- " + Sentence(rng, 3) + " --></p>\r\n";
  }
  const bool html5 = state.range(0) != 0;
  for (auto _ : state) {
    StringConsole console;
    RunContext run(console);
    run.options.Volubility = 1;
    FileNode node;
    node.name = "a.htm";
    IngestIn(html5, run, html, node);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(html.size()));
}
BENCHMARK(BM_IngestPlainTags)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
