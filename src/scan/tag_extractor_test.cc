#include "scan/tag_extractor.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "testing/program_end.h"
#include "testing/scan_in_run.h"
#include "testing/scan_test_support.h"
#include "testing/string_sink.h"

namespace webtrawl::scan {
namespace {

using namespace std::string_view_literals;

// What one reading of a file leaves behind.
struct Outcome {
  Lines links;
  Lines anchors;
  std::string report;
  bool ingested = false;
};

Outcome ReadWith(std::string_view html, std::vector<std::size_t> block_sizes) {
  testing::StringConsole console;
  RunContext run(console);
  run.options.Check83 = kMiss;
  run.options.CheckUpperCase = kMiss;
  run.options.CheckUnquoted = kMiss;
  FileNode node;
  node.name = "a.htm";
  std::string prefix;
  std::string crd;
  MemorySource file(html, std::move(block_sizes));
  Ingest(run, file, node.name, prefix, crd, node);
  return {Entries(node.links), Entries(node.anchors), console.Captured(), node.ingested};
}

// A report that logs what the scan finds, in order, one line a finding.
class LoggingReport final : public ScanReport {
 public:
  void Link(RefEntry link) override {
    Log("link " + std::to_string(link.line) + " " + std::string(link.text));
  }
  void Anchor(RefEntry anchor) override {
    Log("anchor " + std::to_string(anchor.line) + " " + std::string(anchor.text));
  }
  void Problem(const webtrawl::Problem& p) override {
    Log("problem " + std::to_string(static_cast<int>(p.kind)) + " " + std::string(p.file) + " " +
        std::to_string(p.line) + " " + std::string(p.value) + (p.stop ? " stop" : ""));
  }
  void Unwritten(ProblemKind kind) override {
    Log("unwritten " + std::to_string(static_cast<int>(kind)));
  }
  void FarUrl(std::string_view, std::uint32_t) override { Log("far"); }
  void Note(std::string_view text, bool stop) override {
    Log("note " + std::string(text) + (stop ? " stop" : ""));
  }
  void Trace(std::string_view text) override { Log("trace" + std::string(text)); }
  void FileRead() override { Log("read"); }
  [[noreturn]] void TagTooWide(std::string_view name, std::uint32_t line) override {
    throw std::runtime_error("too wide " + std::string(name) + " " + std::to_string(line));
  }

  std::vector<std::string> log;

 private:
  void Log(std::string line) { log.push_back(std::move(line)); }
};

// The scan hands everything it finds to its report, in the order of the file, and neither writes
// nor counts anything itself.
TEST(Ingest, ReportsWhatItFindsInOrderAndWritesNothing) {
  Options options;
  options.Volubility = 4;
  options.CheckUpperCase = kMiss;
  options.OptB = "http://h/";
  LoggingReport report;
  std::string prefix = "p/";
  std::string crd;
  FileScan scan{options, report, "a.htm", prefix, crd};
  MemorySource file(
      "<a href=\"x.htm\">\n<a name=top>\n<img src=\"LongFileName.gif\">\n"
      "<a href=\"http://far.example/\">\n<a href=\"c:x.htm\">\n<a class=\"y\">\n"
      "<base href=\"http://h/d/\">\n<a href=\"y.htm\">");
  Ingest(scan, file);
  const std::vector<std::string> expected = {
      "trace Ingesting ",
      "link 1 p/x.htm",
      "problem 6 a.htm 2 top",  // not in quotes, shown without a pause by default
      "anchor 2 p/top",
      "problem 0 a.htm 3 LongFileName.gif stop",  // not 8.3
      "link 3 p/LongFileName.gif",
      "far",
      "trace\r\n",
      "problem 5 a.htm 5 c:x.htm",    // local?
      "problem 7 a.htm 6 CLAS stop",  // an odd A-ref
      "problem 8 a.htm 7 ",           // the BASE tag, then what was made of it
      "note  ?? BASE is \"http://h/d/\"\r\n ?? OptB is \"http://h/\"",
      "note  ?? PartMatch : being tried stop",
      "link 8 y.htm",
      "trace Ingested 8 lines ",
      "read",
  };
  EXPECT_EQ(report.log, expected);
  EXPECT_EQ(prefix, "");
  EXPECT_EQ(crd, "d/");
  // A local reference that the volubility leaves unwritten is still reported, to be counted.
  options.Volubility = 0;
  report.log.clear();
  MemorySource local("<a href=\"c:x.htm\">");
  Ingest(scan, local);
  EXPECT_EQ(report.log, (std::vector<std::string>{"unwritten 5", "read"}));
}

// The same file read in full blocks, one byte at a time and in blocks of 7 bytes: the tags found
// never depend on where the reads end.
std::vector<std::vector<std::size_t>> ReadPatterns(std::size_t size) {
  return {{}, std::vector<std::size_t>(size, 1), std::vector<std::size_t>(size / 7 + 1, 7)};
}

struct TagCase {
  std::string_view html;
  Lines links;
  Lines anchors = {};
};

TEST(Ingest, HandsOnTagsAndSkipsComments) {
  const TagCase cases[] = {
      {R"(<A HREF="x.htm">)", {"1:x.htm"}},
      // A "<" inside a tag is ordinary text; a ">" inside quotes ends the tag.
      {"<A HREF=x.htm <B>", {"1:x.htm"}},
      {R"(<A HREF="a>b.htm">)", {"1:a"}},
      // Seven characters are dropped, eight are handed on.
      {"<H1 ID=x><A HREF=x>", {"1:x"}},
      {"<H1 ID=xy>", {}, {"1:xy"}},
      {"<!-- a <A HREF=x.htm> b -->", {}},
      {R"(< !-- x ><a href="y.htm">)", {"1:y.htm"}},
      {R"(<!DOCTYPE HTML PUBLIC "-//W3C//DTD HTML 3.2//EN"><a href="y.htm">)", {"1:y.htm"}},
      // "<!-->" does not close itself; "<!--->" does; "--->" does not close a comment.
      {R"(<!--><a href="x.htm">--><a href="y.htm">)", {"1:y.htm"}},
      {R"(<!---><a href="y.htm">)", {"1:y.htm"}},
      {R"(<!-- x ---><a href="x.htm">--><a href="y.htm">)", {"1:y.htm"}},
      {R"(<!-- x -- ><a href="x.htm">- -><a href="y.htm">)", {}},
      {R"(<!-- -><a href="x.htm">--><a href="y.htm">)", {"1:y.htm"}},
      // The opener must follow the "<" at once.
      {R"(<!-x <a href="x.htm">)", {}},
      {R"(<!x--><a href="y.htm">)", {"1:y.htm"}},
      {R"(<><<a href="y.htm">)", {}},
      {R"(<a href="x.htm" <a href="y.htm">)", {"1:x.htm"}},
      // Nor does a "<!--" inside a tag open a comment.
      {R"(<a href="x.htm" title="<!--"><a href="y.htm">)", {"1:x.htm", "1:y.htm"}},
      // Control bytes inside a tag become spaces, so a tab or line end may separate attributes;
      // bytes of 128 and above stay.
      {"<a\thref=\"a\x01"
       "b\x00"
       "c\x1f"
       "d\x7f\xff\">"sv,
       {"1:a b c d\x7f\xff"}},
      {"<a\r\nhref=\"x.htm\"\n>"sv, {"1:x.htm"}},
      {"<a href=\"\xE4.htm\">", {"1:\xE4.htm"}},
      // Unfinished at the end of the file: dropped without a word.
      {R"(<a href="x.htm")", {}},
      {R"(<a href="x.htm"><!-- <a href="y.htm">)", {"1:x.htm"}},
      {"\0\xff<\0a href=y>"sv, {}},
  };
  for (const TagCase& c : cases) {
    for (const auto& sizes : ReadPatterns(c.html.size())) {
      SCOPED_TRACE(::testing::Message()
                   << "html '" << c.html << "' reads of " << (sizes.empty() ? 16384 : sizes[0]));
      Outcome out = ReadWith(c.html, sizes);
      EXPECT_EQ(out.links, c.links);
      EXPECT_EQ(out.anchors, c.anchors);
      EXPECT_EQ(out.report, "");
      EXPECT_TRUE(out.ingested);
    }
  }
}

TEST(Ingest, CutsATagBodyTo255Characters) {
  std::string html = "<a href=\"" + std::string(290, 'x') + "\">";  // a body of 300
  Outcome out = ReadWith(html, {});
  ASSERT_EQ(out.links.size(), 1u);
  EXPECT_EQ(out.links[0], "1:" + std::string(255 - 8, 'x'));  // no closing quote is left
}

TEST(Ingest, CountsLineFeedsOnly) {
  struct Case {
    std::string_view html;
    Lines links;
  } cases[] = {
      {"a\rb\r<a href=x.htm>\r<a href=y.htm>", {"1:x.htm", "1:y.htm"}},
      {"a\r\nb\r\n<a href=x.htm>\r\n<a href=y.htm>", {"3:x.htm", "4:y.htm"}},
      // Line feeds in tags and comments count; a tag goes on with the line of its "<".
      {"\n\n<a\nhref=x.htm\n>\n<a href=y.htm>", {"3:x.htm", "6:y.htm"}},
      {"<!--\n\n<a href=z.htm>\n-->\n<a href=y.htm>", {"5:y.htm"}},
      {"<a href=x.htm\n\n\n", {}},
  };
  for (const Case& c : cases) {
    for (const auto& sizes : ReadPatterns(c.html.size())) {
      SCOPED_TRACE(::testing::Message() << "html '" << c.html << "'");
      EXPECT_EQ(ReadWith(c.html, sizes).links, c.links);
    }
  }
}

TEST(Ingest, TagsAndCommentsAcrossFullBlocks) {
  const std::string slid_tag =  // "<" 100 bytes before the block end, ">" 50 bytes into the next
      "\n\n" + At(16284 - 2, "<a\nhref=\"x.htm\"") + std::string(84, ' ') + "\n" +
      std::string(48, ' ') + "\n>\n<a href=y.htm>";
  struct Case {
    std::string name;
    std::string html;
    Lines links;
  } cases[] = {
      {"-- ends a block, > begins the next",
       At(16384 - 7, "<!-- --") + "><a href=x.htm>",
       {"1:x.htm"}},
      {"<!- ends a block, - begins the next",
       At(16384 - 3, "<!-") + "- <a href=x.htm> --><a href=y.htm>",
       {"1:y.htm"}},
      {"a lone - after <!- does not open", At(16384 - 3, "<!-") + "x <a href=x.htm>", {}},
      {"< is the last byte", At(16383, "<") + "a href=x.htm>", {"1:x.htm"}},
      {"a tag slid across the boundary", slid_tag, {"3:x.htm", "7:y.htm"}},
      {"an unfinished tag of exactly 8192 bytes is slid",
       At(16384 - 8192, "<a href=x.htm" + std::string(8192 - 13, '\n')) + " ><a href=y.htm>",
       {"1:x.htm", "8180:y.htm"}},
      {"a tag that ends on the last byte",
       At(16384 - 14, "<a href=x.htm>") + "<a href=y.htm>",
       {"1:x.htm", "1:y.htm"}},
      {"a tag that ends on the first byte",
       At(16384 - 13, "<a href=x.htm") + "><a href=y.htm>",
       {"1:x.htm", "1:y.htm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ReadWith(c.html, {}).links, c.links);
  }
}

TEST(Ingest, ShortReadsSlideATagAgainWhileItFits) {
  std::string html = "<a href=x.htm" + std::string(8000, ' ') + "\n>\n<a href=y.htm>";
  Outcome out = ReadWith(html, std::vector<std::size_t>(100, 97));
  EXPECT_EQ(out.links, (Lines{"1:x.htm", "3:y.htm"}));
}

TEST(Ingest, WritesTheIngestLinesAboveVolubilityThree) {
  for (int volubility : {3, 4, 5}) {
    SCOPED_TRACE(volubility);
    testing::StringConsole console;
    RunContext run(console);
    run.options.Volubility = static_cast<Volubility>(volubility);
    FileNode node;
    std::string prefix;
    std::string crd;
    MemorySource empty("");
    Ingest(run, empty, "e.htm", prefix, crd, node);
    EXPECT_TRUE(node.ingested);
    EXPECT_EQ(console.Captured(), volubility > 3 ? " Ingesting  Ingested 1 lines " : "");
  }
  testing::StringConsole console;
  RunContext run(console);
  run.options.Volubility = 4;
  FileNode node;
  std::string prefix;
  std::string crd;
  std::string html = "one\ntwo\n" + std::string(20000, '\n');
  MemorySource file(html);
  Ingest(run, file, "e.htm", prefix, crd, node);
  EXPECT_EQ(console.Captured(), " Ingesting  Ingested 20003 lines ");
}

TEST(Ingest, KeepsTheCallersStringsAndHandsThemOn) {
  testing::StringConsole console;
  RunContext run(console);
  run.options.OptB = "http://h/d/";
  FileNode node;
  node.name = "sub/a.htm";
  std::string prefix = "p/";
  std::string crd = "sub/";
  MemorySource file(R"(<a href="x.htm"><base href="http://h/"><a href="y.htm">)");
  Ingest(run, file, node.name, prefix, crd, node);
  EXPECT_EQ(Entries(node.links), (Lines{"1:p/x.htm", "1:d/y.htm"}));
  EXPECT_EQ(prefix, "d/");
  EXPECT_EQ(crd, "");
}

struct WideCase {
  std::string name;
  std::string html;
  std::uint32_t line;  // the line counter at the end of the block
};

TEST(Ingest, ATagTooWideForTheSlideEndsTheRun) {
  std::string ten_mib(10 << 20, '\xff');
  ten_mib[0] = '<';
  for (std::size_t i = 1; i < ten_mib.size(); i += 1000) ten_mib[i] = '\n';
  const WideCase cases[] = {
      {"8193 bytes at a block end",
       At(16384 - 8193, "<a\n\n\nhref=x.htm" + std::string(8193 - 15, ' ')) + "\n>", 4},
      {"one tag of 10 MiB", ten_mib, 18},
      {"still open when a second full block ends",
       "\n" + At(16000, "<a href=x.htm") + std::string(2 * 16384, ' ') + ">", 2},
  };
  for (const WideCase& c : cases) {
    SCOPED_TRACE(c.name);
    const ProgramEnded end = webtrawl::testing::EndOf([&] { ReadWith(c.html, {}); });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.output, "\r\n*** File a.htm Line " + std::to_string(c.line) +
                              " Problem; < ... > too wide for buffer slide?\r\n");
  }
}

}  // namespace
}  // namespace webtrawl::scan
