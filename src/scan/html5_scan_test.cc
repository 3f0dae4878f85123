#include "scan/html5_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "scan/classify_url.h"
#include "scan/memory_source.h"
#include "scan/run_report.h"
#include "testing/scan_test_support.h"
#include "testing/string_sink.h"

namespace webtrawl::scan {
namespace {

struct Outcome {
  Lines links;
  Lines anchors;
  std::string report;
  std::string crd;     // as the file's base left it
  std::string prefix;  // the same
};

// A link recorded as written with the name it looks up after it.
std::string LooksUp(const std::string& written, const std::string& name) {
  return written + std::string(1, '\0') + name;
}

// A link recorded as one to a stylesheet.
std::string Stylesheet(const std::string& text) {
  return std::string(1, '\0') + text;
}

// `html` read in the HTML5 mode as a run reads it, on node a.htm with the 8.3 and case checks
// off; `set` changes the options first.
template <typename Set>
Outcome ReadHtml5(std::string_view html, Set set, std::vector<std::size_t> block_sizes = {}) {
  testing::StringConsole console;
  RunContext run(console);
  run.options.Html5Mode = true;
  run.options.Check83 = kMiss;
  run.options.CheckUpperCase = kMiss;
  set(run.options);
  FileNode node;
  node.name = "a.htm";
  std::string prefix;
  std::string crd;
  RunReport report(run, node);
  FileScan scan{run.options, report, node.name, prefix, crd};
  MemorySource file(html, std::move(block_sizes));
  IngestHtml5(scan, file);
  EXPECT_TRUE(node.ingested);
  return {Entries(node.links), Entries(node.anchors), console.Captured(), crd, prefix};
}

Outcome ReadHtml5(std::string_view html) {
  return ReadHtml5(html, [](Options&) {});
}

struct Case {
  std::string html;
  Lines links;
  Lines anchors = {};
  std::string report = "";
};

// Each case read alone under /M gives its links, anchors and report.
template <std::size_t N>
void ExpectEach(const Case (&cases)[N]) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    const Outcome got = ReadHtml5(c.html);
    EXPECT_EQ(got.links, c.links);
    EXPECT_EQ(got.anchors, c.anchors);
    EXPECT_EQ(got.report, c.report);
  }
}

// The links of CSS: a link whose rel holds the keyword "stylesheet" names a stylesheet, and so
// does an @import of a style element; url(...) of a style element is on its own line, of a style
// attribute (on any element) on its tag's; a style attribute holds no @import.
TEST(IngestHtml5, TakesTheLinksOfCss) {
  const Case cases[] = {
      {R"(<link href="a.css" rel="Alternate StyleSheet"><link rel=stylesheets href="b.css">)",
       {"1:" + Stylesheet("a.css"), "1:b.css"}},
      {"<link rel=\"icon\tstylesheet\" href=\"a%20b.css?v=1\"><area rel=stylesheet href=\"c.css\">",
       {"1:" + Stylesheet(LooksUp("a%20b.css?v=1", "a b.css")), "1:c.css"}},
      {"<p>\n<style>\n@import 'i.css';\np { background: url( x.png ) }</style>\n<a href=\"y\">",
       {"3:" + Stylesheet("i.css"), "4:x.png", "5:y"}},
      {"<div\n style=\"background:url(a.png);\n color: red; background: url('b%20c.png')\">",
       {"1:a.png", "1:" + LooksUp("b%20c.png", "b c.png")}},
      {R"(<span style="@import url(i.css); color: red"><b style="color:red">)", {}},
      // A URL as a browser takes it: far ones counted, not recorded.
      {R"css(<i style="background:url(data:image/png;base64,AA), url(//cdn/x.png)">)css", {}},
      // A tab that an escape spells is dropped as a browser drops it from a URL.
      {R"css(<style>a{background:url("a\9 b.png")}</style>)css", {"1:ab.png"}},
      // Text that holds no CSS, whatever it looks like.
      {R"css(<script>x = "<style>p{background:url(a.png)}</style>"</script>)css", {}},
  };
  ExpectEach(cases);
}

TEST(IngestHtml5, TakesTheLinksOfTodaysHtml) {
  const Case cases[] = {
      {R"(<a class="c" href="x.htm">)", {"1:x.htm"}},
      {R"(<A TITLE='t' HREF='Y.htm'>)", {"1:Y.htm"}},
      {R"(<area shape=rect href="a.htm"><link rel=stylesheet href="s.css">)",
       {"1:a.htm", "1:" + Stylesheet("s.css")}},
      {R"(<img alt="" src="i.png"><script src="s.js"></script><iframe src="f.htm">)",
       {"1:i.png", "1:s.js", "1:f.htm"}},
      {R"(<frame src="a"><embed src="b"><source src="c"><track src="d"><audio src="e"><video src="f"><input src="g">)",
       {"1:a", "1:b", "1:c", "1:d", "1:e", "1:f", "1:g"}},
      {R"(<video poster="p.jpg" src="v.mp4">)", {"1:p.jpg", "1:v.mp4"}},
      {R"(<object data="o.svg" type="image/svg+xml">)", {"1:o.svg"}},
      // Every URL of a srcset, without its descriptors.
      {R"(<img srcset="a.png 1x, b.png 2x,c.png" src="d.png">)",
       {"1:a.png", "1:b.png", "1:c.png", "1:d.png"}},
      {R"(<source srcset="w.png 100w , x.png">)", {"1:w.png", "1:x.png"}},
      {R"(<img srcset="a,b.png 1x">)", {"1:a,b.png"}},
      {R"(<img srcset="a.png,, b.png">)", {"1:a.png", "1:b.png"}},
      // Attributes of elements that do not link are not links.
      {R"(<div href="x.htm" src="y.gif"><img href="z.htm"><a src="w.gif"><video data=v>)", {}},
      {R"(<script src="a.js"></script><script>document.write('<a href="b.htm">')</script>)",
       {"1:a.js"}},
      {R"(<!-- <a href="c.htm"> --><a href="d.htm">)", {"1:d.htm"}},
      // References decoded; blanks around a URL and line ends in it dropped.
      {R"(<a href="a&amp;b.htm?x=1&amp;y=2"><a href="&#47;x.htm">)",
       {"1:" + LooksUp("a&b.htm?x=1&y=2", "a&b.htm"), "1:/x.htm"}},
      {"<a href=\" x.htm\t\">\n<a href=\"a\nb.htm\">", {"1:x.htm", "2:ab.htm"}},
      {"<a href=\"a b.htm\">", {"1:a b.htm"}},
      // A far URL is not recorded; a link is kept as written, with the name it looks up after
      // it when that is not what stands before its "#": no query, "\" read as "/", escapes
      // decoded.
      {R"(<a href="http://far/"><a href="b.htm?q"><a href="#top"><a href="%7Ex.htm">)",
       {"1:" + LooksUp("b.htm?q", "b.htm"), "1:#top", "1:" + LooksUp("%7Ex.htm", "~x.htm")}},
      {R"(<a href="?q#x"><a href="p.htm?a#b?c"><a href="d\e.htm#f\g">)",
       {"1:" + LooksUp("?q#x", ""), "1:" + LooksUp("p.htm?a#b?c", "p.htm"),
        "1:" + LooksUp("d\\e.htm#f\\g", "d/e.htm")},
       {},
       "@ a.htm    1 \"d\\e.htm#f\\g\" has \"\\\" <cr>"},
      // An empty href is the page itself, and no problem.
      {R"(<a href="">)", {"1:"}},
      // A tag longer than the classic scan takes.
      {"<a title=\"" + std::string(300, 't') + "\" href=\"far.htm\">", {"1:far.htm"}},
  };
  ExpectEach(cases);
}

TEST(IngestHtml5, TakesIdOnAnyElementAndNameOnA) {
  const std::string long_id(40, 'i');
  const Case cases[] = {
      {R"(<div id="d"><section id='s'><h2 id=h>)",
       {},
       {"1:d", "1:s", "1:h"},
       "@ a.htm    1 \"h\": not in quotes\r\n"},
      {R"(<a name="n" href="#n"><a id="i" name="j">)", {"1:#n"}, {"1:n", "1:i", "1:j"}},
      {R"(<div name="x"><a class="c">)", {}},
      // Whole and as written: no cut, no decoding of "%", case kept, no classification.
      {"<p id=\"" + long_id + "\">", {}, {"1:" + long_id}},
      {R"x(<p id="a%20b"><p id="Sec:1?x"><p id="!x"><p id="&lt;init&gt;()">)x",
       {},
       {"1:a%20b", "1:Sec:1?x", "1:!x", "1:<init>()"}},
      // An empty id is none, and no fault of the page's links.
      {R"(<p id=""><p id="x">)", {}, {"1:x"}},
  };
  ExpectEach(cases);
}

TEST(IngestHtml5, ReportsOnlyWhatIsOddInHtml5) {
  // No "eh?" for an A without HREF or NAME first, nor for one with neither.
  EXPECT_EQ(ReadHtml5(R"(<a class="c">x</a><a>y</a>)").report, "");
  // An unquoted value is reported at /Q1 and /Q2 only, by its attribute.
  EXPECT_EQ(ReadHtml5("<a href=x.htm id=y class=z>").report,
            "@ a.htm    1 \"x.htm\": not in quotes\r\n@ a.htm    1 \"y\": not in quotes\r\n");
  EXPECT_EQ(ReadHtml5("<a href=x.htm>", [](Options& o) { o.CheckUnquoted = kStop; }).report,
            "@ a.htm    1 \"x.htm\": not in quotes <cr>");
  EXPECT_EQ(ReadHtml5("<a href=x.htm>", [](Options& o) { o.CheckUnquoted = kMiss; }).report, "");
  // The form checks are those of the classic scan.
  EXPECT_EQ(ReadHtml5(R"(<a href="Long_Name.html">)",
                      [](Options& o) {
                        o.Check83 = kShow;
                        o.CheckUpperCase = kShow;
                      })
                .report,
            "@ a.htm    1 \"Long_Name.html\" not 8.3\r\n"
            "@ a.htm    1 \"Long_Name.html\" not lower case\r\n");
}

TEST(IngestHtml5, TakesTheUrlOfAMetaRefresh) {
  const Case cases[] = {
      {R"(<meta http-equiv="refresh" content="5; url=next.htm">)", {"1:next.htm"}},
      {R"(<meta content="0;URL='n.htm'" http-equiv="Refresh">)", {"1:n.htm"}},
      {R"(<meta http-equiv="refresh" content="5">)", {}},
      {R"(<meta name="refresh" content="5; url=x.htm">)", {}},
      {R"(<meta http-equiv="content-type" content="text/html; url=x.htm">)", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(ReadHtml5(c.html).links, c.links);
  }
  const struct {
    std::string_view content;
    bool found;
    std::string_view url;
  } refresh[] = {
      {"5; url=next.htm", true, "next.htm"},
      {"5;url=next.htm", true, "next.htm"},
      {"  5 , URL = \"n.htm\" x", true, "n.htm"},
      {"0; url='a b.htm", true, "a b.htm"},
      {"1.5; next.htm", true, "next.htm"},
      {".5 'q.htm'", true, "q.htm"},
      {"3; urx.htm", true, "urx.htm"},
      {"3; url next.htm", true, "url next.htm"},
      {"5", false, ""},
      {"5;", false, ""},
      {"x; url=a.htm", false, ""},
      {"5x; url=a.htm", false, ""},
      {"", false, ""},
  };
  for (const auto& r : refresh) {
    SCOPED_TRACE(r.content);
    std::string url;
    EXPECT_EQ(RefreshUrl(r.content, url), r.found);
    if (r.found) {
      EXPECT_EQ(url, r.url);
    }
  }
}

TEST(IngestHtml5, ParamAsInTheClassicScanAndBaseAsABrowserTakesIt) {
  const std::string_view param = R"(<param name="movie" value="a.swf"><param name=x value=y>)";
  EXPECT_EQ(ReadHtml5(param).links, Lines{});
  EXPECT_EQ(ReadHtml5(param, [](Options& o) { o.LookInParam = true; }).links, Lines{"1:a.swf"});
  const Outcome base =
      ReadHtml5(R"(<a href="x.htm"><base target="_top" href="http://h/d/"><a href="y.htm">)",
                [](Options& o) { o.OptB = "http://h/"; });
  EXPECT_EQ(base.links, (Lines{"1:x.htm", "1:y.htm"}));
  // A base under OptB's address maps into the site, with nothing to say about it.
  EXPECT_EQ(base.report, "");
  EXPECT_EQ(base.crd, "d/");
}

// The first base with an href is the one: a relative one resolves from the file's directory and
// leaves the mark of the page that a link of no path names, unless that is the file itself, and
// one off the site leaves the mark that takes the file's links with it.
TEST(IngestHtml5, TheFirstBaseWithAnHref) {
  const struct {
    std::string_view html;
    std::string_view crd;
    std::string_view prefix;
  } cases[] = {
      {R"(<base target="x"><base href="sub/"><base href="other/">)", "sub/", "\x02./"},
      {R"(<base href=""><base href="sub/">)", "", ""},
      {R"(<base href="?v=1">)", "", ""},
      {R"(<a href="#x">)", "", ""},
      {R"(<base href=" ../up/x.html ">)", "../up/", "\x02x.html"},
      {R"(<base href="https://cdn.example/"><base href="sub/">)", "", kFarBase},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.html);
    const Outcome got = ReadHtml5(c.html);
    EXPECT_EQ(got.crd, c.crd);
    EXPECT_EQ(got.prefix, c.prefix);
    EXPECT_EQ(got.report, "");
  }
}

TEST(IngestHtml5, AnIdAndANameOfOneElementAreOneAnchor) {
  const Case cases[] = {
      {R"(<a id="x" name="x"><a name="y" id="y">)", {}, {"1:x", "1:y"}},
      {R"(<a id="x" name="z">)", {}, {"1:x", "1:z"}},
      {R"(<a id="" name="">)", {}, {}},
      {R"(<a id="" name="n"><a id="i" name="">)", {}, {"1:n", "1:i"}},
      {R"(<p id="x" name="x">)", {}, {"1:x"}},
  };
  ExpectEach(cases);
}

// Where the blocks of the file end never changes what is found, a tag across the end of the
// first block or longer than a block included.
TEST(IngestHtml5, TagsAcrossBlocks) {
  for (std::size_t at : {16380, 16383, 16384, 16385}) {
    SCOPED_TRACE(at);
    const std::string html = At(at, "<a class=\"c\" href=\"x.htm\" id=\"i\">\n<a href=\"y.htm\">");
    const Outcome got = ReadHtml5(html);
    EXPECT_EQ(got.links, (Lines{"1:x.htm", "2:y.htm"}));
    EXPECT_EQ(got.anchors, (Lines{"1:i"}));
    EXPECT_EQ(ReadHtml5(html, [](Options&) {}, {at + 3, 5, 7}).links, got.links);
  }
  const std::string value(40000, 'v');
  const std::string html = "\n<a title=\"" + std::string(20000, 't') + "\"\nhref=\"" + value +
                           ".htm\" id=\"" + value + "\">\n<a href=\"z.htm\">";
  const Outcome got = ReadHtml5(html);
  EXPECT_EQ(got.links, (Lines{"2:" + value + ".htm", "4:z.htm"}));
  EXPECT_EQ(got.anchors, (Lines{"2:" + value}));
}

TEST(IngestHtml5, TracesAsTheClassicScan) {
  EXPECT_EQ(ReadHtml5("<p>\n<p>\n", [](Options& o) { o.Volubility = 4; }).report,
            " Ingesting  Ingested 3 lines ");
  EXPECT_EQ(ReadHtml5("", [](Options& o) { o.Volubility = 4; }).report,
            " Ingesting  Ingested 1 lines ");
}

}  // namespace
}  // namespace webtrawl::scan
