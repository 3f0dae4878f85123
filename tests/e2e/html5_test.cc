// Whole runs in the HTML5 mode (/M): a small site written as sites are written today, with the
// report and the counts it must give, and tags of one-file sites that the classic reading gets
// wrong and this one must get right.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class Html5 : public Site {};

// A site of today: links after other attributes and in any quoting, ids on any element, anchors
// longer than twenty characters, fragments percent-encoded or written with character
// references, "#top" and "#", the contents of title, script, style and textarea, a comment,
// srcset, a meta refresh, an anchor repeated and anchors left unused.
TEST_F(Html5, ASiteOfToday) {
  File("index.htm",
       "<!DOCTYPE html>\n"
       "<html lang=\"en\"><head><title>A <a href=\"title.htm\"> title</title>\n"
       "<meta charset=\"utf-8\"><meta http-equiv=\"Refresh\" "
       "content=\"30; URL='next.htm#part-two'\">\n"
       "<link rel=\"stylesheet\" href=\"style.css\"><script>var s = \"<a "
       "href='script.htm'>\";</script>\n"
       "<style>a[href=\"style.htm\"] { color: red }</style></head>\n"
       "<body id=\"top-of-page\">\n"
       "<textarea><a href=\"textarea.htm\"></textarea>\n"
       "<!-- <a href=\"comment.htm\"> -->\n"
       "<a class=\"nav\" href=next.htm#part-two>next</a>\n"
       "<a href='sub/page.htm#a-very-long-anchor-name-past-twenty'>deep</a>\n"
       "<a TITLE=\"x\" HREF=\"next.htm#caf%C3%A9\">cafe</a>\n"
       "<a href=\"next.htm#missing-fragment\">missing</a>\n"
       "<a href=\"gone.htm\">gone</a>\n"
       "<a href=\"#top\">top</a> <a href=\"#\">here</a> <a href=\"next.htm#top\">there top</a>\n"
       "<a>no href</a>\n"
       "<img alt=\"\" src=\"pic.png\" srcset=\"pic.png 1x, pic-2x.png 2x, lost.png 3x\">\n"
       "<section id=\"unused-section\"><h2 id=\"dup\">a</h2><div id=\"dup\">b</div></section>\n"
       "<a href=\"sub/page.htm#&#x61;mp&amp;\">amp</a>\n"
       "</body></html>\n");
  File("next.htm",
       "<html><body>\n<div class=\"c\" id=\"part-two\">two</div>\n<p id='caf\xc3\xa9'>cafe</p>\n"
       "</body></html>\n");
  File("sub/page.htm",
       "<html><body><span data-x=\"1\" id=\"a-very-long-anchor-name-past-twenty\">x</span>\n"
       "<a name=\"amp&\">a</a>\n<a href=\"../index.htm#dup\">back</a>\n</body></html>\n");
  for (const char* name : {"style.css", "pic.png", "pic-2x.png"}) File(name, "x");
  EXPECT_EQ(Run({"/V1", "/M", "/L0", "/C0", "/Q1", "/U1", "index.htm"}),
            Crlf("Doing index.htm\n"
                 "@ index.htm    9 \"next.htm#part-two\": not in quotes\n"
                 " LinkSeek   1,   1; index.htm\n"
                 "@ index.htm   17 17 \"dup\" repeated\n"
                 " LinkSeek   2,   2; next.htm\n"
                 " LinkSeek   3,   2; sub/page.htm\n"
                 "@ index.htm   12 \"next.htm#missing-fragment\": NAME not found\n"
                 "@ index.htm   13 \"gone.htm\": file not found\n"
                 "@ index.htm   16 \"lost.png\": file not found\n"
                 "@ index.htm 6 \"top-of-page\": unused NAME.\n"
                 "@ index.htm 17 \"unused-section\": unused NAME.\n"
                 "@ index.htm 17 \"dup\": unused NAME.\n") +
                Tail({.files = 3,
                      .anchors = 8,
                      .cites = 16,
                      .name_missing = 2,
                      .name_found = 5,
                      .anchor_missing = 1,
                      .anchor_found = 6,
                      .not_htm = 3,
                      .over83 = "?",
                      .upper = "?",
                      .repeated = 1,
                      .unused = "3",
                      .unquoted = "1"}));
}

// The mode holds from its place on the command line on: the root before it is read the classic
// way, the one after it as HTML5 reads it.
TEST_F(Html5, TheModeHoldsFromItsPlaceOn) {
  const std::string page = "<a class=\"x\" href=\"next.htm#part\">\n<div id=\"old\">\n";
  File("old.htm", page);
  File("new.htm", page);
  File("next.htm", "<p id=\"part\">");
  EXPECT_EQ(Run({"/V1", "old.htm", "/M", "new.htm"}),
            Crlf("Doing old.htm\n@ old.htm    1 <A CLAS ...> eh?\n LinkSeek   1,   1; old.htm\n"
                 "Done old.htm\nDoing new.htm\n LinkSeek   2,   1; new.htm\n"
                 " LinkSeek   3,   2; next.htm\n") +
                Tail({.files = 3,
                      .anchors = 2,
                      .cites = 1,
                      .name_found = 2,
                      .anchor_found = 1,
                      .odd = 1,
                      // From /M on, the 8.3, case and quoting checks are off.
                      .over83 = "?",
                      .upper = "?",
                      .unquoted = "?"}));
}

struct TagCase {
  std::string html;
  std::string scanned;   // lines written while index.htm is read
  std::string verified;  // lines written after its LinkSeek line
  Counts counts;
};

std::string At(int line, const std::string& rest) {
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "@ index.htm %4d ", line);
  return prefix + rest + "\r\n";
}

// A link to x.gif, found and not read.
const Counts kGif = {.cites = 1, .name_found = 1, .not_htm = 1};

TEST_F(Html5, TagsInAOneFileSite) {
  File("x.gif", "GIF89a");
  const std::string long_name(300, 'n');
  const std::string long_tag = "<a title=\"" + std::string(400, 't') + "\" href=\"x.gif\">";
  const std::vector<TagCase> cases = {
      // Attributes in any order, case and quoting; none is cut, no tag is too long.
      {"<a class=\"c\" href=\"x.gif\">", "", "", kGif},
      {"<A Class=c HREF='x.gif'>", "", "", kGif},
      {"<a\nclass=c\nhref\n=\n\"x.gif\">", "", "", kGif},
      {"<a href=x.gif>",
       At(1, "\"x.gif\": not in quotes"),
       "",
       {.cites = 1, .name_found = 1, .not_htm = 1, .unquoted = "1"}},
      {long_tag, "", "", kGif},
      {"<a href=\"x.gif\" href=\"y.gif\">", "", "", kGif},
      {"<a href=\" x.gif\n\">", "", "", kGif},
      {"<a href=\"x&#46;gif\">", "", "", kGif},
      {"<a href=\"x&period;gif\">", "", "", kGif},
      // Ids on any element and names on a, whole; the fragment percent-decoded.
      {"<div id=\"" + long_name + "\"></div><a href=\"#" + long_name + "\">",
       "",
       "",
       {.anchors = 1, .cites = 1, .anchor_found = 1}},
      {"<p id=\"a b\"><a href=\"#a%20b\">", "", "", {.anchors = 1, .cites = 1, .anchor_found = 1}},
      {"<span name=\"n\"><a href=\"#n\">",
       "",
       At(1, "\"#n\": NAME not found"),
       {.cites = 1, .anchor_missing = 1}},
      {"<a id=\"Sec\"><a href=\"#sec\">",
       "",
       At(1, "\"#sec\": NAME not found"),
       {.anchors = 1, .cites = 1, .anchor_missing = 1}},
      // "#top" in any case and "#" need no anchor, but one named "top" is used when it is there.
      {"<a href=\"#top\"><a href=\"#\"><a href=\"#TOP\"><a href=\"#tops\">",
       "",
       At(1, "\"#tops\": NAME not found"),
       {.cites = 4, .anchor_missing = 1}},
      {"<h1 id=\"top\"><a href=\"#top\">", "", "", {.anchors = 1, .cites = 1, .anchor_found = 1}},
      // An a with neither href nor name is ordinary.
      {"<a class=\"button\" role=\"button\">", "", "", {}},
      // Text that is not markup; a comment ended as HTML5 ends it.
      {"<script>if (a<b) document.write('<a href=\"s.gif\">')</script><a href=\"x.gif\">", "", "",
       kGif},
      {"<title><a href=\"t.gif\"></TITLE ><a href=\"x.gif\">", "", "", kGif},
      {"<!--><a href=\"x.gif\">", "", "", kGif},
      {"<!-- a -- b --!><a href=\"x.gif\">", "", "", kGif},
      {"<!-- <a href=\"c.gif\"> --><a href=\"x.gif\">", "", "", kGif},
      // The other elements that give links.
      {"<img srcset=\"x.gif 1x,x.gif 2x\">", "", "", {.cites = 2, .name_found = 1, .not_htm = 1}},
      {"<video poster=\"x.gif\">", "", "", kGif},
      {"<object data=\"x.gif\">", "", "", kGif},
      {"<source src=\"x.gif\">", "", "", kGif},
      {"<meta http-equiv=\"refresh\" content=\"0;url=x.gif\">", "", "", kGif},
      {"<meta name=\"refresh\" content=\"0;url=x.gif\">", "", "", {}},
      {"<div href=\"x.gif\" src=\"y.gif\">", "", "", {}},
  };
  for (const TagCase& c : cases) {
    SCOPED_TRACE(c.html);
    File("index.htm", c.html);
    // The checks that /M turns off, on again at the classic levels.
    EXPECT_EQ(Run({"/V1", "/M", "/L2", "/C2", "/Q1"}), "Doing index.htm\r\n" + c.scanned +
                                                           " LinkSeek   1,   1; index.htm\r\n" +
                                                           c.verified + Tail(c.counts));
  }
}

}  // namespace
}  // namespace webtrawl::e2e
