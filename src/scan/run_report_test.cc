#include "scan/run_report.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string_view>
#include <vector>

#include "testing/program_end.h"
#include "testing/string_sink.h"

namespace webtrawl::scan {
namespace {

using webtrawl::testing::StringConsole;

// Each kind of problem the scan finds raises its own counter, and only that one, whether its line
// is written or not.
TEST(RunReport, EachProblemRaisesItsOwnCounter) {
  using K = ProblemKind;
  struct Case {
    K kind;
    std::uint32_t Stats::*counter;  // null: counted nowhere
  } cases[] = {
      {K::kNot83, &Stats::LinksOver83},          {K::kNotLowerCase, &Stats::LinksUpperCase},
      {K::kValueEmpty, &Stats::EmptyValues},     {K::kBackslash, &Stats::LinksBackslash},
      {K::kMakeRelative, &Stats::MakeRelatives}, {K::kLocal, &Stats::LocalURLs},
      {K::kNotInQuotes, &Stats::UnQuoted},       {K::kOddARef, &Stats::OddARefs},
      {K::kBaseNotFullyHandled, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.kind));
    for (bool written : {true, false}) {
      StringConsole console;
      RunContext run(console);
      run.options.Volubility = 1;
      FileNode node;
      RunReport report(run, node);
      if (written) {
        report.Problem({.kind = c.kind, .file = "a.htm", .line = 3, .value = "v"});
        EXPECT_FALSE(console.Captured().empty());
      } else {
        report.Unwritten(c.kind);
        EXPECT_EQ(console.Captured(), "");
      }
      Stats expected;
      if (c.counter != nullptr) expected.*c.counter = 1;
      EXPECT_EQ(run.stats.LinksOver83, expected.LinksOver83);
      EXPECT_EQ(run.stats.LinksUpperCase, expected.LinksUpperCase);
      EXPECT_EQ(run.stats.EmptyValues, expected.EmptyValues);
      EXPECT_EQ(run.stats.LinksBackslash, expected.LinksBackslash);
      EXPECT_EQ(run.stats.MakeRelatives, expected.MakeRelatives);
      EXPECT_EQ(run.stats.LocalURLs, expected.LocalURLs);
      EXPECT_EQ(run.stats.UnQuoted, expected.UnQuoted);
      EXPECT_EQ(run.stats.OddARefs, expected.OddARefs);
    }
  }
}

// A far URL is counted always, and handed to the run's sink, with the file and line, only while
// far URLs are checked.
TEST(RunReport, HandsFarUrlsOnOnlyWhenTheyAreChecked) {
  struct Sink final : FarUrlSink {
    std::string seen;
    void Add(std::string_view url, std::string_view file, std::uint32_t line) override {
      seen += std::string(url) + " " + std::string(file) + " " + std::to_string(line) + "\n";
    }
  };
  for (const bool checked : {false, true}) {
    SCOPED_TRACE(checked);
    StringConsole console;
    RunContext run(console);
    Sink sink;
    run.far_urls = &sink;
    run.options.CheckFarUrls = checked;
    FileNode node;
    node.name = "sub/a.htm";
    RunReport report(run, node);
    report.FarUrl("http://e.org/x?q=1#f", 7);
    report.FarUrl("mailto:me@e.org", 8);
    EXPECT_EQ(run.stats.FarURLs, 2u);
    EXPECT_EQ(sink.seen,
              checked ? "http://e.org/x?q=1#f sub/a.htm 7\nmailto:me@e.org sub/a.htm 8\n" : "");
  }
}

TEST(RunReport, RecordsOnTheNodeCountsAndEndsAtATagTooWide) {
  StringConsole console;
  RunContext run(console);
  FileNode node;
  RunReport report(run, node);
  report.Link({"x.htm", 2});
  report.Anchor({"top", 3});
  report.FarUrl("http://e.org/", 4);
  report.FileRead();
  ASSERT_EQ(node.links.size(), 1u);
  EXPECT_EQ(node.links[0].text, "x.htm");
  ASSERT_EQ(node.anchors.size(), 1u);
  EXPECT_EQ(node.anchors[0].line, 3u);
  EXPECT_TRUE(node.ingested);
  EXPECT_EQ(run.stats.RelativeCitesSeen, 1u);
  EXPECT_EQ(run.stats.AnchorsSeen, 1u);
  EXPECT_EQ(run.stats.FarURLs, 1u);
  const ProgramEnded end = webtrawl::testing::EndOf([&] { report.TagTooWide("a.htm", 9); });
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.output,
            "\r\n*** File a.htm Line 9 Problem; < ... > too wide for buffer slide?\r\n");
}

// Two reports alive on one thread keep their files' entries apart; what one gathered reaches its
// node when the file is read, or else when the report ends, and nothing of it reaches the next.
TEST(RunReport, EachReportPutsItsOwnEntriesOnItsOwnNode) {
  StringConsole console;
  RunContext run(console);
  FileNode first;
  FileNode second;
  FileNode third;
  {
    RunReport a(run, first);
    RunReport b(run, second);
    a.Link({"a1.htm", 1});
    b.Link({"b1.htm", 1});
    a.Anchor({"x", 2});
    b.Link({"b2.htm", 3});
    a.FileRead();
    a.Link({"a2.htm", 4});  // after the end: goes on as the report ends
  }
  {
    RunReport c(run, third);
    c.Anchor({"y", 5});
  }
  auto texts = [](const RefList& list) {
    std::vector<std::string_view> out;
    for (const RefEntry& entry : list) out.push_back(entry.text);
    return out;
  };
  using Texts = std::vector<std::string_view>;
  EXPECT_EQ(texts(first.links), (Texts{"a1.htm", "a2.htm"}));
  EXPECT_EQ(texts(first.anchors), (Texts{"x"}));
  EXPECT_EQ(texts(second.links), (Texts{"b1.htm", "b2.htm"}));
  EXPECT_TRUE(second.anchors.empty());
  EXPECT_TRUE(third.links.empty());
  EXPECT_EQ(texts(third.anchors), (Texts{"y"}));
  EXPECT_TRUE(first.ingested);
  EXPECT_FALSE(second.ingested);
}

// Lists adopted whole stand on the node after what was gathered before them, and before what
// comes after; they are counted as they are said to be seen.
TEST(RunReport, AdoptedListsFollowWhatWasGathered) {
  StringConsole console;
  RunContext run(console);
  auto list = [](std::initializer_list<const char*> texts) {
    RefList out;
    std::uint32_t line = 10;
    for (const char* text : texts) out.push_back({text, line++});
    return out;
  };
  auto texts = [](const RefList& l) {
    std::string out;
    for (const RefEntry& entry : l)
      out += std::string(entry.text) + "@" + std::to_string(entry.line) + " ";
    return out;
  };
  FileNode node;
  {
    RunReport report(run, node);
    report.Link({"first.htm", 1});
    report.Adopt(list({"a.htm", "b.htm"}), list({"n"}));
    // Counted only as they are seen.
    EXPECT_EQ(run.stats.RelativeCitesSeen, 1u);
    EXPECT_EQ(run.stats.AnchorsSeen, 0u);
    report.Seen(2, 1);
    report.Anchor({"late", 2});
    report.FileRead();
  }
  EXPECT_EQ(texts(node.links), "first.htm@1 a.htm@10 b.htm@11 ");
  EXPECT_EQ(texts(node.anchors), "n@10 late@2 ");
  EXPECT_EQ(run.stats.RelativeCitesSeen, 3u);
  EXPECT_EQ(run.stats.AnchorsSeen, 2u);
  FileNode fresh;
  {
    RunReport report(run, fresh);
    report.Adopt(list({"c.htm"}), RefList());
  }
  EXPECT_EQ(texts(fresh.links), "c.htm@10 ");
  EXPECT_TRUE(fresh.anchors.empty());
}

}  // namespace
}  // namespace webtrawl::scan
