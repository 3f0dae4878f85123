/*
 * Checks which URLs are found in a stylesheet's text, in what order and on which lines. Links()
 * runs the reader and writes each find as a short string, and Check() compares that list with the
 * row's, so a missing, extra or misplaced link fails alike. Rows with an empty list show text that
 * looks like a link but is none.
 */
#include "scan/css_links.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace webtrawl::scan {
namespace {

using Found = std::vector<std::string>;

// Each link as 'line:url', an import's as 'line:@url'.
Found Links(std::string_view css, std::uint32_t first_line = 1) {
  std::vector<CssLink> links;
  FindCssLinks(css, first_line, links);
  Found out;
  for (const CssLink& l : links) {
    out.push_back(std::to_string(l.line) + ":" + (l.import ? "@" : "") + l.url);
  }
  return out;
}

struct Case {
  std::string_view css;
  Found links;
};

void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    EXPECT_EQ(Links(c.css), c.links) << c.css;
  }
}

// The blank after a hex escape belongs to it: "\78 .png" is "x" and then ".png", with no space
// left. "\E9 " becomes the two UTF-8 bytes of U+00E9, and "\0 " becomes U+FFFD.
TEST(CssLinks, UrlsInEveryForm) {
  Check({
      {"a{background:url(x.png)}", {"1:x.png"}},
      {"a{background:url( \"x y.png\" )}", {"1:x y.png"}},
      {"a{background:URL('x.png')}", {"1:x.png"}},
      {"a{b:url(  x.png\t)}", {"1:x.png"}},
      {"a{b:url(a.png),url(b.png) url(c.png)}", {"1:a.png", "1:b.png", "1:c.png"}},
      {"@font-face{src:url(f.woff2) format('woff2'),\nurl(f.woff)}", {"1:f.woff2", "2:f.woff"}},
      // Escapes, in the URL and in the word url itself.
      {R"(a{b:url(x\).png)})", {"1:x).png"}},
      {R"(a{b:url(\78 .png)})", {"1:x.png"}},
      {R"(a{b:url("\22 q\".png")})", {"1:\"q\".png"}},
      {R"(a{b:u\72l(x.png)})", {"1:x.png"}},
      {R"(a{b:url(caf\E9 .png)})", {"1:caf\xC3\xA9.png"}},
      {R"(a{b:url(\0 x)})", {"1:\xEF\xBF\xBDx"}},
      {"a{b:url(\"a\\\nb.png\")}", {"1:ab.png"}},
      // A stylesheet cut short still gives what it began.
      {"a{b:url(x.png", {"1:x.png"}},
      {"a{b:url(\"x.png", {"1:x.png"}},
      {"a{b:url(x.png  ", {"1:x.png"}},
  });
}

// A string counts only at depth 1. In the row with type(, that function raises the depth to 2, so
// "image/png" is passed over, and its ")" brings back 1 for "b.png". An unquoted url(x) takes its
// own ")" and leaves the depth alone, so the "a.png" after it still counts.
TEST(CssLinks, StringsRightInsideImageSet) {
  Check({
      {"a{b:image-set(\"a.png\" 1x, 'b.png' 2x)}", {"1:a.png", "1:b.png"}},
      {"a{b:-webkit-image-set(url(a.png) 1x,\n url(\"b.png\") 2x, \"c.png\" 3x)}",
       {"1:a.png", "2:b.png", "2:c.png"}},
      {"a{b:Image-Set(\"a.png\" type(\"image/png\"), \"b.png\")}", {"1:a.png", "1:b.png"}},
      {"a{b:image-set(linear-gradient(red, blue) 1x, \"a.png\" 2x)}", {"1:a.png"}},
      {"a{b:image-set(url(x) \"a.png\") \"no.png\"} c{content:\"no.png\"}", {"1:x", "1:a.png"}},
      {"a{b:image-set((\"no.png\") \"a.png\")}", {"1:a.png"}},
      {"a{b:image-sets(\"no.png\") myimage-set(\"no.png\")}", {}},
  });
}

// The token after @import uses up the pending mark, whatever it is: "layer(" or ";" leaves the
// later string a plain one. Blanks and comments do not use it up.
TEST(CssLinks, Imports) {
  Check({
      {"@import \"a.css\";\n@import 'b.css' screen;\n@import url(c.css);\n"
       "@IMPORT url(\"d.css\") print;",
       {"1:@a.css", "2:@b.css", "3:@c.css", "4:@d.css"}},
      {"@import/* c */\n\"a.css\";", {"2:@a.css"}},
      {R"(@im\70 ort "a.css";)", {"1:@a.css"}},
      // Only the token right after it; a string elsewhere is no link.
      {"@import layer(x) \"a.css\";", {}},
      {"@media print{a{content:\"x.css\"}}", {}},
      {"@importx \"a.css\";", {}},
      {"a{content:\"b\"}@import;\"c.css\"", {}},
  });
}

// In ".url(b.png)" the dot is a token of its own, so "url(" begins one and counts, while "#", a
// digit or a "-" takes the letters after it into its own token.
TEST(CssLinks, NoUrlInCommentsStringsAndOtherTokens) {
  Check({
      {"/* url(a.png) */ a{b:url(x.png)}", {"1:x.png"}},
      {"/* @import \"a.css\"; */", {}},
      {"a{content:\"url(a.png)\"} b{c:'url(b.png)'}", {}},
      {"a{content:\"\\\"url(a.png)\"}", {}},
      {"a{b:myurl(a.png) c:-url(b.png) d:--url(c.png)}", {}},
      {"#url(a.png) .url(b.png)", {"1:b.png"}},
      {"a{b:2url(a.png) c:1.5e3url(b.png) d:-.5url(c.png)}", {}},
      {"a{b:url (a.png)}", {}},
      {"/* not closed url(a.png)", {}},
      // The comment ends at its first "*/".
      {"/* a */ url(x.png) /* b */", {"1:x.png"}},
  });
}

// Skipping stops at the first ")" that is not escaped. In "url(x(y).png)" that is the one after
// "y", and the rest is read as ordinary tokens.
TEST(CssLinks, MalformedAndEmptyUrlsGiveNone) {
  Check({
      {"a{b:url(x y.png)} c{d:url(z.png)}", {"1:z.png"}},
      {"a{b:url(x\"y.png)} c{d:url(z.png)}", {"1:z.png"}},
      {"a{b:url(x(y).png)} c{d:url(z.png)}", {"1:z.png"}},
      {"a{b:url(x\x01y.png)} c{d:url(z.png)}", {"1:z.png"}},
      {"a{b:url(x\\\ny.png)} c{d:url(z.png)}", {"2:z.png"}},
      // A malformed URL runs to its ")", escapes and all.
      {"a{b:url(x y\\).png) url(w.png)}", {"1:w.png"}},
      {"a{b:url(\"x\ny.png)} c{d:url(z.png)}", {"2:z.png"}},
      // What follows a string cut by a line end is read as a browser reads it: here, a string
      // that runs to the end.
      {"a{b:url(\"x\ny.png\")} c{d:url(z.png)}", {}},
      {"a{b:url()} c{d:url('')} e{f:url(\"\")}", {}},
  });
}

TEST(CssLinks, LinesFromTheFirstLine) {
  // Two line feeds stand before "url(", so it is on 10 + 2 = 12, though its text is a line further
  // down; five stand before the string, which gives 15.
  EXPECT_EQ(Links("\n\na{b:url(\n x.png)}\n@import\n'y.css';", 10),
            (Found{"12:x.png", "15:@y.css"}));
  EXPECT_EQ(Links("a{b:url(x.png)}\r\nc{d:url(y.png)}", 7), (Found{"7:x.png", "8:y.png"}));
  // The list starts with an entry to show that new links are added after it and that it is not
  // cleared.
  std::vector<CssLink> links = {{"kept", 1, false}};
  FindCssLinks("url(z)", 3, links);
  ASSERT_EQ(links.size(), 2u);
  EXPECT_EQ(links[0].url, "kept");
  EXPECT_EQ(links[1].url, "z");
}

}  // namespace
}  // namespace webtrawl::scan
