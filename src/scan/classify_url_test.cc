/*
 * Checks how a link of today's HTML is split, sorted and recorded, and which directory a page's
 * base gives its links. The tables hold an input and its expected outcome per row, and
 * SCOPED_TRACE names the row that fails. The classifier tests build a chain in a fixed order: the
 * console, the RunContext on it, the RunReport on that and the FileNode, and last the FileScan
 * that joins them with the page's prefix and directory. What a link did is then read from the
 * console's text, from run.stats and from node.links.
 */
#include "scan/classify_url.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "scan/run_report.h"
#include "testing/string_sink.h"

namespace webtrawl::scan {
namespace {

using namespace std::string_view_literals;

// A drive letter counts as a scheme of length 1 here ("c:/x"), just as "x:y.html" does, so telling
// drives from schemes is left to the caller. The zeros come from a colon after "#", "?" or "/",
// from a first character that is no letter ("1b:x"), and from a character no scheme may hold
// before the colon ("a_b:x", "ab%3Ac:x").
TEST(SchemeLength, AsTheUrlStandardReadsIt) {
  const struct {
    std::string_view value;
    std::size_t length;
  } cases[] = {
      {"http://x/", 4}, {"HTTPS://x", 5},    {"mailto:a@b", 6}, {"git+ssh://x", 7},
      {"a.b-c:x", 5},   {"c:/x", 1},         {"x:y.html", 1},   {"p.html#fn:1", 0},
      {"#a:b", 0},      {"q.html?x=a:b", 0}, {"dir/a:b", 0},    {"1b:x", 0},
      {":x", 0},        {"a_b:x", 0},        {"", 0},           {"abc", 0},
      {"ab%3Ac:x", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(SchemeLength(c.value), c.length);
  }
}

// The same long fragment is read twice: the classic reading cuts it to kMaxAnchor, here the 20
// letters up to "t", and the modern one keeps all 26. A NUL is a plain byte of the file part in
// the classic reading, while in the modern one it ends the written link and the name follows.
// Those rows need the sv suffix, as a bare literal would stop at its first NUL.
TEST(SplitLink, BothReadings) {
  const struct {
    std::string_view text;
    bool modern;
    std::string_view written, filePart, fragment;
  } cases[] = {
      {"a.htm#b", false, "a.htm#b", "a.htm", "b"},
      {"a.htm", false, "a.htm", "a.htm", ""},
      {"#", false, "#", "", ""},
      {"a#abcdefghijklmnopqrstuvwxyz", false, "a#abcdefghijklmnopqrstuvwxyz", "a",
       "abcdefghijklmnopqrst"},
      {"a\0b#c"sv, false, "a\0b#c"sv, "a\0b"sv, "c"},
      {"a.htm#b#c", true, "a.htm#b#c", "a.htm", "b#c"},
      {"a#abcdefghijklmnopqrstuvwxyz", true, "a#abcdefghijklmnopqrstuvwxyz", "a",
       "abcdefghijklmnopqrstuvwxyz"},
      {"p.html?x#y\0p.html"sv, true, "p.html?x#y", "p.html", "y"},
      {"?q#n\0"sv, true, "?q#n", "", "n"},
      {"a%23b.html\0a#b.html"sv, true, "a%23b.html", "a#b.html", ""},
      {"", true, "", "", ""},
      {std::string_view(), true, "", "", ""},  // no storage at all
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const LinkParts parts = SplitLink(c.text, c.modern);
    EXPECT_EQ(parts.written, c.written);
    EXPECT_EQ(parts.filePart, c.filePart);
    EXPECT_EQ(parts.fragment, c.fragment);
  }
}

using Counter = std::uint32_t Stats::*;

// A row without a recorded text expects node.links to stay empty. In "p.html?q=a:b#c" the part
// before the "#" is not the name looked up, so a NUL and "p.html" are expected after it;
// "p.html#fn:1" needs no such addition. For "?q" the name is empty, so the text is the two
// characters and a lone NUL.
TEST(ClassifyModernLink, ClassifiesAndRecords) {
  const struct {
    std::string_view value;
    std::string_view report;                   // at line 7 of sub/a.htm, OptB "http://h/d/"
    std::optional<std::string_view> recorded;  // the entry's text
    Counter counter;                           // raised to 1
  } cases[] = {
      {"!x:\\", "", std::nullopt, nullptr},
      {"p.html#fn:1", "", "p.html#fn:1", &Stats::RelativeCitesSeen},
      {"#x:y", "", "#x:y", &Stats::RelativeCitesSeen},
      {"dir/a:b.html", "", "dir/a:b.html", &Stats::RelativeCitesSeen},
      {"p.html?q=a:b#c", "", "p.html?q=a:b#c\0p.html"sv, &Stats::RelativeCitesSeen},
      {"?q", "", "?q\0"sv, &Stats::RelativeCitesSeen},
      {"a%20b.html#c%20d", "", "a%20b.html#c%20d\0a b.html"sv, &Stats::RelativeCitesSeen},
      {"%2e%2E/x.html", "", "%2e%2E/x.html\0../x.html"sv, &Stats::RelativeCitesSeen},
      {"a\\b.html#c\\d", "@ sub/a.htm    7 \"a\\b.html#c\\d\" has \"\\\" <cr>",
       "a\\b.html#c\\d\0a/b.html"sv, &Stats::LinksBackslash},
      {"a.html#c\\d", "", "a.html#c\\d", &Stats::RelativeCitesSeen},
      {"", "", "", &Stats::RelativeCitesSeen},
      {"Long_Name.HTML", "", "Long_Name.HTML", &Stats::RelativeCitesSeen},
      {"//cdn.example.com/x.js", "", std::nullopt, &Stats::FarURLs},
      {"\\\\host\\x", "", std::nullopt, &Stats::FarURLs},
      {"/\\host", "", std::nullopt, &Stats::FarURLs},
      {"https://x/", "", std::nullopt, &Stats::FarURLs},
      {"tel:+1", "", std::nullopt, &Stats::FarURLs},
      {"data:text/html,<a>", "", std::nullopt, &Stats::FarURLs},
      {"c:/x.html", "@ sub/a.htm    7 \"c:/x.html\": local?\r\n", std::nullopt, &Stats::LocalURLs},
      {"File:///x", "@ sub/a.htm    7 \"File:///x\": local?\r\n", std::nullopt, &Stats::LocalURLs},
      {"files:x", "", std::nullopt, &Stats::FarURLs},
      {"http://h/d/b.htm", "@ sub/a.htm    7 \"http://h/d/b.htm\" make relative? <cr>",
       std::nullopt, &Stats::MakeRelatives},
      {"http://h/d/sub/a.htm", "", std::nullopt, &Stats::FarURLs},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    // The console, stats and node are made anew for each row, so the counters can be compared with
    // exact values and no link of an earlier row is left in node.links.
    testing::StringConsole console;
    RunContext run(console);
    run.options.Html5Mode = true;
    // With kMiss, "Long_Name.HTML" is expected to pass without a problem line; the next test sets
    // kShow to see the lines.
    run.options.Check83 = kMiss;
    run.options.CheckUpperCase = kMiss;
    run.options.OptB = "http://h/d/";
    FileNode node;
    node.name = "sub/a.htm";
    std::string prefix;
    std::string crd = "sub/";
    RunReport report(run, node);
    FileScan scan{run.options, report, node.name, prefix, crd};
    ClassifyModernLink(scan, c.value, 7);
    report.FileRead();
    EXPECT_EQ(console.Captured(), c.report);
    if (c.recorded) {
      // This must be an ASSERT: it leaves the test when the count is wrong, and so keeps links[0]
      // from being read in an empty list.
      ASSERT_EQ(node.links.size(), 1u);
      EXPECT_EQ(node.links[0].text, *c.recorded);
    } else {
      EXPECT_TRUE(node.links.empty());
    }
    Stats expected;
    if (c.counter != nullptr) expected.*(c.counter) = 1;
    // Asks whether a text is expected, not whether it is empty: the value "" is recorded as "" and
    // still counts as a relative link. The backslash row therefore expects two counters at 1,
    // LinksBackslash and RelativeCitesSeen.
    if (c.recorded) expected.RelativeCitesSeen = 1;
    // The counters a row does not name are compared too and must be 0, so a link counted under two
    // kinds fails. No row names EmptyValues, which means that an empty link must not raise it.
    for (Counter counter : {&Stats::RelativeCitesSeen, &Stats::FarURLs, &Stats::LocalURLs,
                            &Stats::MakeRelatives, &Stats::LinksBackslash, &Stats::EmptyValues}) {
      EXPECT_EQ(run.stats.*counter, expected.*counter);
    }
  }
}

// The form checks, when an option turns them on, see the path alone.
TEST(ClassifyModernLink, FormChecksOfThePath) {
  testing::StringConsole console;
  RunContext run(console);
  run.options.Html5Mode = true;
  run.options.Check83 = kShow;
  run.options.CheckUpperCase = kShow;
  FileNode node;
  node.name = "a.htm";
  std::string prefix, crd;
  RunReport report(run, node);
  FileScan scan{run.options, report, node.name, prefix, crd};
  ClassifyModernLink(scan, "Long_Name.html?Q=1#X", 1);
  ClassifyModernLink(scan, "x.htm?LONGQUERY#Y", 2);
  EXPECT_EQ(console.Captured(),
            "@ a.htm    1 \"Long_Name.html\" not 8.3\r\n"
            "@ a.htm    1 \"Long_Name.html\" not lower case\r\n");
}

// With a site root, OptB is the root's address: a page's own address is OptB and its name
// within the root.
TEST(ClassifyModernLink, ThePagesOwnAddressUnderASiteRoot) {
  testing::StringConsole console;
  RunContext run(console);
  run.options.Html5Mode = true;
  run.options.OptB = "http://h/";
  run.options.SiteRoot = "public/";
  FileNode node;
  node.name = "public/a.htm";
  std::string prefix, crd = "public/";
  RunReport report(run, node);
  FileScan scan{run.options, report, node.name, prefix, crd};
  ClassifyModernLink(scan, "http://h/a.htm", 1);
  ClassifyModernLink(scan, "http://h/public/a.htm", 2);
  EXPECT_EQ(console.Captured(),
            "@ public/a.htm    2 \"http://h/public/a.htm\" make relative? <cr>");
  EXPECT_EQ(run.stats.FarURLs, 1u);
}

// In a page whose base is off the site every relative link leaves the site too.
TEST(ClassifyModernLink, AFarBaseTakesTheLinks) {
  testing::StringConsole console;
  RunContext run(console);
  run.options.Html5Mode = true;
  FileNode node;
  node.name = "a.htm";
  std::string prefix(kFarBase), crd;
  RunReport report(run, node);
  FileScan scan{run.options, report, node.name, prefix, crd};
  // Even "#x" and the empty link, which otherwise name the page itself, leave the site here. The
  // drive does not follow the base: it stays a local URL, which gives the counts of 3 and 1 below.
  for (std::string_view link : {"p.html", "#x", "", "c:/x"}) ClassifyModernLink(scan, link, 1);
  report.FileRead();
  EXPECT_TRUE(node.links.empty());
  EXPECT_EQ(run.stats.FarURLs, 3u);
  EXPECT_EQ(run.stats.LocalURLs, 1u);
}

TEST(ModernBaseDirectory, WhereTheLinksResolveFrom) {
  const struct {
    std::string_view base;
    std::string_view crd;   // of the page
    std::string_view root;  // the site root
    std::optional<std::string_view> result;
    std::string_view page = "";  // what a link of no path names from the result
  } cases[] = {
      {"sub/", "", "", "sub/", "./"},
      {"sub/page.html", "a/", "", "a/sub/", "page.html"},
      {"page.html", "a/", "", "a/", "page.html"},
      {"", "a/", "", "a/", ""},
      {"?v=1#f", "a/", "", "a/", ""},
      {"#f", "a/", "", "a/", ""},
      {"../", "a/b/", "", "a/", "./"},
      {"./x/../y/", "a/", "", "a/y/", "./"},
      {"../../../", "a/", "", "../../", "./"},
      {".", "a/", "", "a/", "./"},
      {"..", "a/b/", "", "a/", "./"},
      {"sub/..?q", "a/", "", "a/", "./"},
      {"sub//x.html", "", "", "sub/", "x.html"},
      {"x//../y/", "", "", "x/y/", "./"},
      {"/top/", "a/", "", "top/", "./"},
      {"/", "a/", "", "", "./"},
      {"/top/", "a/", "public/", "public/top/", "./"},
      {"\\win\\dir\\", "", "", "win/dir/", "./"},
      {"my%20dir/?q#f/", "", "", "my dir/", "./"},
      {"http://h/d/sub/x.html", "a/", "", "sub/", "x.html"},
      {"http://h/d/", "a/", "public/", "public/", "./"},
      {"http://h/d", "a/", "", std::nullopt},
      {"https://other/", "a/", "", std::nullopt},
      {"//h/d/", "a/", "", std::nullopt},
      {"mailto:x", "a/", "", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    // The function changes the directory in place, so it gets a copy that starts as the page's
    // own.
    std::string crd(c.crd);
    std::string page;
    const bool on_site = ModernBaseDirectory(c.base, "http://h/d/", c.root, crd, page);
    EXPECT_EQ(on_site, c.result.has_value());
    // For a base off the site the page's directory must come back unchanged, and `page` is
    // expected to be empty.
    EXPECT_EQ(crd, c.result.value_or(c.crd));
    EXPECT_EQ(page, c.page);
  }
}

}  // namespace
}  // namespace webtrawl::scan
