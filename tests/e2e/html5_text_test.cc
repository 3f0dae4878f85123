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
const Counts kGif = {.cites = 1, .name_found = 1, .not_htm = 1};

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
    // The form checks back on, so that a link read inside the text would show in their counts.
    EXPECT_EQ(Run({"/V1", "/M", "/L1", "/C1", "/Q1"}),
              "Doing index.htm\r\n LinkSeek   1,   1; index.htm\r\n" + Tail(c.counts));
  }
}

// A page in windows-1252 (as its meta names it, or as its bytes say when it names nothing), or in
// UTF-16, links to the files and anchors whose names a browser reads in it: café.html is a UTF-8
// name on disk.
TEST_F(Html5Text, LinksAndAnchorsInTheEncodingOfThePage) {
  using namespace std::string_literals;
  // The 8.3, upper-case and quoting checks are off under /M.
  auto Off = [](Counts counts) {
    counts.over83 = "?";
    counts.upper = "?";
    counts.unquoted = "?";
    return Tail(counts);
  };
  File("caf\xC3\xA9.html", "<p id=\"caf\xC3\xA9\">");
  File("\xE2\x82\xAC.gif", "GIF89a");
  struct Case {
    std::string html;
    std::string report;  // the lines after index.htm's LinkSeek line
  };
  const std::string found_cafe = " LinkSeek   2,   2; caf\xC3\xA9.html\r\n";
  const std::string rest_cafe = Off({.files = 2, .anchors = 1, .cites = 1, .name_found = 1});
  const std::string anchor = Off({.anchors = 1, .cites = 1, .anchor_found = 1});
  const std::vector<Case> cases = {
      {"<meta charset=iso-8859-1><a href=\"caf\xE9.html\">", found_cafe + rest_cafe},
      {"<meta http-equiv=\"Content-Type\" content=\"text/html; charset=latin1\">\n"
       "<a href=\"caf\xE9.html\">",
       found_cafe + rest_cafe},
      {"<meta charset=\"us-ascii\"><a href=\"caf\xE9.html#caf\xE9\">",
       found_cafe +
           Off({.files = 2, .anchors = 1, .cites = 1, .name_found = 1, .anchor_found = 1})},
      // A character reference is the character, whatever the encoding.
      {"<meta charset=latin1><a href=\"caf&eacute;.html\">", found_cafe + rest_cafe},
      {"<meta charset=windows-1252><img src=\"\x80.gif\">",
       Off({.cites = 1, .name_found = 1, .not_htm = 1})},
      // No encoding named, and bytes that are not UTF-8.
      {"<a href=\"caf\xE9.html\">", found_cafe + rest_cafe},
      {"<a href=\"caf\xC3\xA9.html\">", found_cafe + rest_cafe},
      {"<a name=\"caf\xE9\"><a href=\"#caf%C3%A9\">", anchor},
      {"<meta charset=latin1><a name=\"caf\xE9\"><a href=\"#caf%C3%A9\">", anchor},
      // A page that says it is UTF-8 is taken at its word.
      {"<meta charset=utf-8><a href=\"caf\xE9.html\">",
       "@ index.htm    1 \"caf\xE9.html\": file not found\r\n" +
           Off({.cites = 1, .name_missing = 1})},
      // UTF-16 in either byte order, read from its byte order mark, lines and all.
      {"\xFF\xFE<\0a\0 \0h\0r\0e\0f\0=\0c\0a\0f\0\xE9\0.\0h\0t\0m\0l\0>\0\n\0"
       "<\0a\0 \0h\0r\0e\0f\0=\0g\0>\0"s,
       found_cafe + "@ index.htm    2 \"g\": file not found\r\n" +
           Off({.files = 2,
                .anchors = 1,
                .cites = 2,
                .name_missing = 1,
                .name_found = 1,
                .unquoted = "2"})},
      {"\xFE\xFF\0<\0i\0m\0g\0 \0s\0r\0c\0=\0\"\x20\xAC\0.\0g\0i\0f\0\"\0>"s,
       Off({.cites = 1, .name_found = 1, .not_htm = 1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    File("index.htm", c.html);
    EXPECT_EQ(Run({"/V1", "/M"}),
              "Doing index.htm\r\n LinkSeek   1,   1; index.htm\r\n" + c.report);
  }
}

}  // namespace
}  // namespace webtrawl::e2e
