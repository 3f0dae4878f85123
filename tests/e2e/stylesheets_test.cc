// Whole runs under /M of sites whose stylesheets link to fonts, images and other stylesheets:
// every url(...) and @import of a linked stylesheet, of a <style> element and of a style
// attribute is checked, each stylesheet is read once, and its problems name its own file and
// line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class Stylesheets : public Site {};

// The checks that /M turns off, as the summary shows them.
Counts Modern(Counts c) {
  c.over83 = "?";
  c.upper = "?";
  c.unquoted = "?";
  return c;
}

// A stylesheet's url() to a missing font, its @import of a missing stylesheet and of one that is
// there, whose own url() is broken and resolves from its own folder: each problem on the line
// of the stylesheet that holds it. The stylesheets are neither counted as tested nor in the
// list file, which names the pages.
TEST_F(Stylesheets, LinkedStylesheetAndItsImports) {
  File("index.html",
       "<html><head>\n"
       "<link rel=\"stylesheet\" href=\"css/site.css\">\n"
       "</head><body><a href=\"about.html\">about</a></body></html>\n");
  File("about.html", "<p>about</p>\n");
  File("css/site.css",
       "@import url(\"gone.css\");\n"
       "@import 'parts/type.css';\n"
       "@font-face { src: url(fonts/x.woff) format('woff'); }\n"
       "body { background: url(../img/bg.png); }\n");
  File("css/parts/type.css", "h1 {\n  background: url( 'h1.png' );\n}\n");
  File("img/bg.png", "PNG");
  EXPECT_EQ(
      Run({"/V1", "/M", "/Jpages.lst", "index.html"}),
      Crlf("Doing index.html\n"
           " LinkSeek   1,   1; index.html\n"
           "@ css/site.css    1 \"gone.css\": file not found\n"
           "@ css/parts/type.css    2 \"h1.png\": file not found\n"
           "@ css/site.css    3 \"fonts/x.woff\": path not found\n"
           " LinkSeek   2,   2; about.html\n") +
          Tail(Modern({.files = 2, .cites = 7, .name_missing = 3, .name_found = 4, .not_htm = 3})));
  EXPECT_EQ(Read("pages.lst"), Crlf("Test index.html\nTest about.html\n"));
}

// The links of a <style> element and of style attributes resolve from the page (and from its
// base) and are on the page's lines: a style element's on the line of each URL, an attribute's on
// the line of its tag. An @import in a style element reads the stylesheet it names.
TEST_F(Stylesheets, StyleElementsAndAttributes) {
  File("docs/index.html",
       "<html><head><style>\n"
       "body { background: url(bg.png) }\n"
       "h1 { background: url(\"gone.png\") }\n"
       "@import \"print.css\";\n"
       "</style></head>\n"
       "<body><div style=\"background:url(gone-too.png)\"\n"
       "  class=x>x</div>\n"
       "<p style=\"color:red\">red</p><p style='background-image: url(\"bg.png\")'>bg</p>\n"
       "</body></html>\n");
  File("docs/bg.png", "PNG");
  File("docs/print.css", "a { background: url(../nowhere.gif) }\n");
  EXPECT_EQ(Run({"/V1", "/M", "docs/index.html"}),
            Crlf("Doing docs/index.html\n"
                 " LinkSeek   1,   1; docs/index.html\n"
                 "@ docs/index.html    3 \"gone.png\": file not found\n"
                 "@ docs/print.css    1 \"../nowhere.gif\": file not found\n"
                 "@ docs/index.html    6 \"gone-too.png\": file not found\n") +
                Tail(Modern({.cites = 6, .name_missing = 3, .name_found = 2, .not_htm = 2})));
}

// One stylesheet linked from two pages, and imported by itself and by a second one, is read
// once: its broken link is reported once, and the links to it from then on find it known.
TEST_F(Stylesheets, AStylesheetIsReadOnce) {
  File("index.html",
       "<link rel=\"stylesheet\" href=\"s.css\">\n"
       "<link rel=\"alternate stylesheet\" href=\"t.css\"><a href=\"b.html\">b</a>\n");
  File("b.html", "<link rel=\"preload stylesheet\" href=\"./s.css\">\n");
  File("s.css", "@import 's.css';\nbody { background: url(gone.png) }\n");
  File("t.css", "@import url(s.css);\n");
  EXPECT_EQ(
      Run({"/V1", "/M", "index.html"}),
      Crlf("Doing index.html\n"
           " LinkSeek   1,   1; index.html\n"
           "@ s.css    2 \"gone.png\": file not found\n"
           " LinkSeek   2,   2; b.html\n") +
          Tail(Modern({.files = 2, .cites = 7, .name_missing = 1, .name_found = 3, .not_htm = 2})));
}

// What makes a link one to a stylesheet, and what is read as one: a rel that holds the keyword
// (in any case) and a name that is not HTML. A stylesheet met first as something else is read
// when a stylesheet link reaches it; a file linked only otherwise is not read.
TEST_F(Stylesheets, WhatIsReadAsAStylesheet) {
  struct Case {
    std::string what;
    std::string html;
    bool read;
    std::vector<std::string> options = {};  // after /V1 /M
  };
  const std::vector<Case> cases = {
      {"rel stylesheet", "<link rel=stylesheet href=s.css>", true},
      {"rel in capitals, href first", "<link href=s.css rel=\" StyleSheet \">", true},
      {"rel among others", "<link rel=\"alternate\tstylesheet\" href=s.css>", true},
      {"rel icon", "<link rel=icon href=s.css>", false},
      {"rel stylesheets", "<link rel=stylesheets href=s.css>", false},
      {"an a", "<a href=s.css rel=stylesheet>", false},
      {"a link, then a stylesheet", "<a href=s.css></a><link rel=stylesheet href=s.css>", true},
      {"an img, then an import", "<img src=s.css><style>@import 's.css';</style>", true},
      {"the same, with a query", "<a href=s.css></a><link rel=stylesheet href='s.css?v=2'>", true},
      // Within the seek limits, as the pages the root links to.
      {"at the depth limit", "<link rel=stylesheet href=s.css>", false, {"/D1"}},
      {"within it", "<link rel=stylesheet href=s.css>", true, {"/D2"}},
  };
  File("s.css", "p { background: url(gone.png) }\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File("index.html", c.html);
    std::vector<std::string> args = {"/V1", "/M"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    args.push_back("index.html");
    const std::string report = Run(args);
    EXPECT_EQ(report.find("@ s.css    1 \"gone.png\": file not found") != std::string::npos, c.read)
        << report;
  }
}

// A stylesheet's links are read as a browser reads a URL: far ones are counted, never looked up;
// a fragment (an SVG's #id) is not sought in a file that is not a page; a link from the site root
// starts from /R's folder; a base of the page does not move a stylesheet's links.
TEST_F(Stylesheets, TheLinksOfAStylesheetAsURLs) {
  File("public/index.html",
       "<base href=\"/sub/\"><link rel=stylesheet href=\"/css/s.css\">\n"
       "<style>p { background: url(here.png) }</style>\n");
  File("public/sub/here.png", "PNG");
  File("public/css/s.css",
       "@font-face { src: url(data:font/woff2;base64,AAAA) }\n"
       "a { background: url(//cdn.example.com/x.png), url(https://example.com/y.png) }\n"
       "i { background: url(icons.svg#home) }\n"
       "b { background: url(/img/b.png) }\n"
       "u { background: url(../../outside.png) }\n");
  File("public/css/icons.svg", "<svg/>");
  File("public/img/b.png", "PNG");
  EXPECT_EQ(Run({"/V1", "/M", "/Rpublic", "public/index.html"}),
            Crlf("Doing public/index.html\n"
                 " LinkSeek   1,   1; public/index.html\n"
                 "@ public/css/s.css    5 \"../../outside.png\": above the site root\n") +
                Tail(Modern({.cites = 5,
                             .name_missing = 1,
                             .name_found = 4,
                             .anchor_untested = 1,
                             .not_htm = 4,
                             .far = 3})));
}

// A stylesheet is read byte for byte, whatever encoding it names: its URLs are looked up as the
// bytes they are, with no conversion to UTF-8 (a page's encoding is not a stylesheet's).
TEST_F(Stylesheets, AStylesheetIsReadByteForByte) {
  POSIX_ONLY("a name on disk that is not UTF-8");
  File("index.html", "<meta charset=utf-8><link rel=stylesheet href=s.css>\n");
  File("s.css", "@charset \"iso-8859-1\";\np { background: url(caf\xe9.png) }\n");
  File("caf\xe9.png", "PNG");
  EXPECT_EQ(Run({"/V1", "/M", "index.html"}),
            Crlf("Doing index.html\n LinkSeek   1,   1; index.html\n") +
                Tail(Modern({.cites = 2, .name_found = 2, .not_htm = 2})));
  File("index.html", "<meta charset=iso-8859-1><link rel=stylesheet href=t.css>\n");
  File("t.css", "p { background: url(th\xc3\xa9.png) }\n");
  File("th\xc3\xa9.png", "PNG");
  EXPECT_EQ(Run({"/V1", "/M", "index.html"}),
            Crlf("Doing index.html\n LinkSeek   1,   1; index.html\n") +
                Tail(Modern({.cites = 2, .name_found = 2, .not_htm = 2})));
}

// Without /M a stylesheet is a file like any other: found, not read.
TEST_F(Stylesheets, TheClassicReadingReadsNoStylesheet) {
  File("index.htm",
       "<link rel=\"stylesheet\" href=\"s.css\">\n"
       "<p style=\"background:url(gone.png)\">\n");
  File("s.css", "p { background: url(gone.png) }\n");
  EXPECT_EQ(Run({"/V1", "index.htm"}), Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n") +
                                           Tail({.cites = 1, .name_found = 1, .not_htm = 1}));
}

}  // namespace
}  // namespace webtrawl::e2e
