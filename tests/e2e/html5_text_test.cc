// Whole runs in the HTML5 mode (/M) over pages whose elements hold text, not markup, and over
// pages in other encodings than UTF-8: what a browser reads as a link is checked, and nothing
// else.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class Html5Text : public Site {};

// A link to x.gif, found and not read.
constexpr Counts kGif = {.cites = 1, .name_found = 1, .not_htm = 1};

// The link inside each element is text (gone.gif would be "file not found"); the one after its
// end tag is read.
TEST_F(Html5Text, ElementsOfTextHoldNoLinks) {
  File("x.gif", "GIF89a");
  struct Case {
    std::string html;
    Counts counts;
  };
  const std::vector<Case> cases = {
      {"<script><a href=\"gone.gif\"></script><a href=\"x.gif\">", kGif},
      {"<style><a href=\"gone.gif\"></style><a href=\"x.gif\">", kGif},
      {"<xmp><a href=\"gone.gif\"></xmp><a href=\"x.gif\">", kGif},
      {"<iframe><a href=\"gone.gif\"></iframe><a href=\"x.gif\">", kGif},
      {"<noembed><a href=\"gone.gif\"></noembed><a href=\"x.gif\">", kGif},
      {"<noframes><a href=\"gone.gif\"></noframes><a href=\"x.gif\">", kGif},
      {"<textarea><a href=\"gone.gif\"></textarea><a href=\"x.gif\">", kGif},
      {"<title><a href=\"gone.gif\"></title><a href=\"x.gif\">", kGif},
      // A character reference in the text is text too: it ends nothing.
      {"<textarea>&lt;/textarea&gt;<a href=\"gone.gif\"></textarea><a href=\"x.gif\">", kGif},
      {"<title>&#60;/title><a href=\"gone.gif\"></title><a href=\"x.gif\">", kGif},
      // The element's own attributes still count.
      {"<iframe src=\"x.gif\"><a href=\"gone.gif\"></iframe>", kGif},
      // Only the element's own end tag ends it.
      {"<xmp></iframe><a href=\"gone.gif\"></xmp><a href=\"x.gif\">", kGif},
      // After plaintext nothing is markup, its own end tag included.
      {"<a href=\"x.gif\"><plaintext><a href=\"gone.gif\"></plaintext><a href=\"gone.gif\">", kGif},
      // An element that holds markup: its link is read.
      {"<noscript><a href=\"x.gif\"></noscript>", kGif},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    File("index.htm", c.html);
    EXPECT_EQ(Run({"/V1", "/M"}),
              "Doing index.htm\r\n LinkSeek   1,   1; index.htm\r\n" + Tail(c.counts));
  }
}

}  // namespace
}  // namespace webtrawl::e2e
