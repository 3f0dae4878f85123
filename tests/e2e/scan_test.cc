// What the scanner takes out of the tags of a one-file site, seen through whole runs at
// volubility 1 (no pauses): the lines written while the file is read, the lines of its
// verification, and the counts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

// One instance of this fixture serves the whole table: the pictures made in SetUp stay in place
// while index.htm is replaced for each case. A case that expects "file not found" must therefore
// name a file outside this set.
class Scan : public Site {
 protected:
  void SetUp() override {
    // The base call comes first because it creates the folder in root_, under which File puts each
    // name.
    Site::SetUp();
    // The names with a percent sign are on disk exactly as spelled. They pin down single decoding:
    // "x%2541.gif" becomes "x%41.gif", which exists, while a second decoding would look for
    // "xA.gif", which does not. "%zz.gif" is found only if an invalid escape is left alone.
    for (const char* name :
         {"x.gif", "sub/x.gif", "my page.gif", "a/b.gif", "x%41.gif", "%zz.gif", "url.gif"})
      File(name, "GIF89a");
  }
};

// The table fills this aggregate by position, so the order of the fields matters. Keep args last:
// its default lets nearly all the rows leave it out.
struct TagCase {
  // May hold NUL bytes. Such rows build the string with an explicit length (13 and 18), since a
  // plain literal would end at the first NUL.
  std::string html;
  // Whole lines, each already ended by At or Crlf; empty when reading the tag must write nothing.
  std::string scanned;   // lines written while index.htm is read
  std::string verified;  // lines written after its LinkSeek line
  // Fields that a row does not name keep the defaults of Counts, so an unexpected count fails the
  // case too.
  Counts counts;
  // Extra options, placed after /V1.
  std::vector<std::string> args = {};
};

// A link to the picture x.gif, found and not read.
const Counts kGif = {.cites = 1, .name_found = 1, .not_htm = 1};

// Works on a copy, so kGif stays unchanged for the other rows. Plus(kGif, 1) keeps the three link
// counts and sets unquoted to "1"; Plus({}, 2, 2) gives unquoted "2" and two anchors more than the
// default.
Counts Plus(Counts c, int unquoted, int anchors = 0) {
  // This field is text, so the value replaces what was there, whereas anchors is added to.
  c.unquoted = std::to_string(unquoted);
  c.anchors += anchors;
  return c;
}

// The number is padded to four places: At(1, "x") gives "@ index.htm", four blanks, "1 x" and CR
// LF. Two expected messages are joined simply by adding their At strings.
std::string At(int line, const std::string& rest) {
  // Large enough for any int: 12 characters before the number, at most 11 for the number, a blank
  // and the final NUL make 25.
  char prefix[32];
  std::snprintf(prefix, sizeof prefix, "@ index.htm %4d ", line);
  // The message is appended outside the fixed buffer, so its length is not limited; one row passes
  // a link of 247 letters.
  return prefix + rest + "\r\n";
}

TEST_F(Scan, TagsInAOneFileSite) {
  // Longer than a tag may be. After the "<", the text A HREF=" takes 8 characters, so a cut at 255
  // leaves 255 - 8 = 247 letters and loses ".gif" and the closing quote. That is why the row
  // expects big.substr(0, 247).
  const std::string big(300, 'a');
  // Several rows sit on a boundary and look odd on purpose. The character after HREF is passed
  // over whatever it is, so HREFxx.gif yields "x.gif" and HREF = yields the value "=". Between the
  // angle brackets, "A NAME=x" has 8 characters and counts, while "H1 ID=x" has 7 and is ignored.
  const std::vector<TagCase> cases = {
      // The A tag: its first attribute only.
      {"<A HREF=\"x.gif\">", "", "", kGif},
      // Windows matches names in any case: there the link finds x.gif.
      Site::WindowsProgram() ? TagCase{"<a href='X.gif'>",
                                       At(1, "\"X.gif\" not lower case"),
                                       "",
                                       {.cites = 1, .name_found = 1, .not_htm = 1, .upper = "1"}}
                             : TagCase{"<a href='X.gif'>",
                                       At(1, "\"X.gif\" not lower case"),
                                       At(1, "\"X.gif\": file not found"),
                                       {.cites = 1, .name_missing = 1, .upper = "1"}},
      {"<A NAME=top>", At(1, "\"top\": not in quotes"), "", Plus({}, 1, 1)},
      {"<A NAME=x>", At(1, "\"x\": not in quotes"), "", Plus({}, 1, 1)},
      {"<A   HREF=\"x.gif\">", "", "", kGif},
      {"<A\tHREF=\"x.gif\">", "", "", kGif},
      {"<A CLASS=\"c\" HREF=\"x.gif\">", At(1, "<A CLAS ...> eh?"), "", {.odd = 1}},
      {"<A HREF = \"x.gif\">",
       At(1, "\"=\": not in quotes"),
       At(1, "\"=\": file not found"),
       {.cites = 1, .name_missing = 1, .unquoted = "1"}},
      {"<A HREFxx.gif>", At(1, "\"x.gif\": not in quotes"), "", Plus(kGif, 1)},
      {"<A HREF=x.gif alt>", At(1, "\"x.gif\": not in quotes"), "", Plus(kGif, 1)},
      {"<A HREF=x.gif <B>", At(1, "\"x.gif\": not in quotes"), "", Plus(kGif, 1)},
      {"<A HREF=\"x.gif>", "", "", kGif},
      {"<A HREF=\"q>b.htm\">", "", At(1, "\"q\": file not found"), {.cites = 1, .name_missing = 1}},
      {"<A HREF=\"\">", At(1, "\"\" value empty"), "", {.cites = 1, .empty = 1}},
      {"<A NAME=\"\">", At(1, "\"\" value empty"), "", {.anchors = 1, .empty = 1}},
      // Headings H1 to H6 with ID as the first attribute.
      {"<H2 ID=\"sec\">", "", "", {.anchors = 1}},
      {"<H1  ID=xy>", At(1, "\"xy\": not in quotes"), "", Plus({}, 1, 1)},
      {"<H2XID=\"sec\">", "", "", {.anchors = 1}},
      {"<H1 ID=x>", "", "", {}},
      {"<H2 CLASS=x ID=y>", "", "", {}},
      {"<H7 ID=\"sec\">", "", "", {}},
      {"<HR WIDTH=100>", "", "", {}},
      // The table of tag prefixes and attributes.
      {"<IMG ALT=\"x\" SRC=\"x.gif\">", "", "", kGif},
      {"<IMG DATASRC=\"x.gif\" SRC=\"b\">", "", "", kGif},
      {"<img src=x.gif>", At(1, "\"x.gif\": not in quotes"), "", Plus(kGif, 1)},
      {"<IMG SRC =\"x.gif\">", "", "", {}},
      {"<IMAGE SRC=\"x.gif\">", "", "", {}},
      {"<SCRIPT SRC=\"x.gif\">", "", "", kGif},
      {"<FRAME SRC=\"x.gif\">", "", "", kGif},
      {"<FRAMESET SRC=\"x.gif\">", "", "", {}},
      {"<IFRAME SRC=\"x.gif\">", "", "", kGif},
      {"<EMBED SRC=\"x.gif\">", "", "", kGif},
      {"<AREA HREF=\"x.gif\">", "", "", kGif},
      {"<LINK REL=stylesheet HREF=\"x.gif\">", "", "", kGif},
      {"<APPLET CODE=\"x.gif\">", "", "", kGif},
      {"<META CONTENT=\"5; URL=x.gif\">", At(1, "\"x.gif\": not in quotes"), "", Plus(kGif, 1)},
      {"<META CONTENT='5; URL=x.gif'>", At(1, "\"x.gif\": not in quotes"), "", Plus(kGif, 1)},
      {"<PARAM NAME=\"movie\" VALUE=\"x.gif\">", "", "", {}},
      {"<PARAM NAME=\"movie\" VALUE=\"x.gif\">", "", "", kGif, {"/P"}},
      {"<PARAM NAME=\"x\" VALUE=\"url.gif\">", "", "", kGif, {"/Pxyz"}},
      {"<PARAM NAME=\"x\" VALUE=\"x.gif\">", "", "", {}, {"/P"}},
      // BASE with no /B.
      {"<BASE HREF=\"x/\">",
       At(1, "<BASE HREF= ...> not (yet?) fully handled OK ?") +
           Crlf(" ?? No OptB : assume that is the current Web directory.\n"),
       "",
       {}},
      {"<BASE HREF=\"x\">",
       At(1, "<BASE HREF= ...> not (yet?) fully handled OK ?") +
           Crlf(" ?? \"x\" does not end in \"/\"\n"),
       "",
       {}},
      {"<BASE  HREF=\"x/\">", "", "", {}},
      // Ignored values, queries, schemes.
      {"<A HREF=\"!c:\\x\">", "", "", {}},
      {"<A HREF=\"x.gif?Q=C:\\1\">", "", "", kGif},
      {"<A HREF=\"x.gif#Top?q\">",
       "",
       "",
       {.cites = 1, .name_found = 1, .anchor_untested = 1, .not_htm = 1}},
      {"<A HREF=\"mailto:x\">", "", "", {.far = 1}},
      {"<A HREF=\"news:x\">", "", "", {.far = 1}},
      {"<A HREF=\"HTTP://h/X.htm\">", "", "", {.far = 1}},
      {"<A HREF=\"a1:x\">", "", "", {.far = 1}},
      {"<A HREF=\"C:\\web\\page.htm\">", At(1, "\"C:\\web\\page.htm\": local?"), "", {.local = 1}},
      {"<A HREF=\"c:/page.htm\">", At(1, "\"c:/page.htm\": local?"), "", {.local = 1}},
      {"<A HREF=\"file:///C|/p.htm\">", At(1, "\"file:///C|/p.htm\": local?"), "", {.local = 1}},
      {"<A HREF=\"FiLe:x\">", At(1, "\"FiLe:x\": local?"), "", {.local = 1}},
      {"<A HREF=\"1a:x\">", At(1, "\"1a:x\": local?"), "", {.local = 1}},
      {"<A NAME=\"a:b\">", At(1, "\"a:b\": local?"), "", {.local = 1}},
      // Backslashes: reported, not form-checked, recorded as written.
      {"<A HREF=\"sub\\x.gif\">",
       At(1, "\"sub\\x.gif\" has \"\\\""),
       "",
       {.cites = 1, .name_found = 1, .not_htm = 1, .backslash = 1}},
      {"<A HREF=\"Nodir\\LONGNAME9.gif\">",
       At(1, "\"Nodir\\LONGNAME9.gif\" has \"\\\""),
       At(1, "\"Nodir\\LONGNAME9.gif\": path not found"),
       {.cites = 1, .name_missing = 1, .backslash = 1}},
      // Percent decoding: the form checks see the value as written, the link is decoded once.
      {"<A HREF=\"my%20page.gif\">",
       At(1, "\"my%20page.gif\" not 8.3"),
       "",
       {.cites = 1, .name_found = 1, .not_htm = 1, .over83 = "1"}},
      {"<A HREF=\"a%2fb.gif\">", "", "", kGif},
      {"<A HREF=\"a%2Fb.gif\">",
       At(1, "\"a%2Fb.gif\" not lower case"),
       "",
       {.cites = 1, .name_found = 1, .not_htm = 1, .upper = "1"}},
      {"<A HREF=\"x%2541.gif\">", "", "", kGif},
      {"<A HREF=\"%zz.gif\">", "", "", kGif},
      {"<A HREF=\"my%2\">", "", At(1, "\"my%2\": file not found"), {.cites = 1, .name_missing = 1}},
      {"<A NAME=\"a%20b\">\n<A HREF=\"#a%20b\">",
       "",
       At(2, "\"#a b\": NAME not found"),
       {.anchors = 1, .cites = 1, .anchor_missing = 1}},
      // The 8.3 and case checks.
      {"<A HREF=\"index.html\">",
       At(1, "\"index.html\" not 8.3"),
       At(1, "\"index.html\": file not found"),
       {.cites = 1, .name_missing = 1, .over83 = "1"}},
      {"<A HREF=\"a b.gif\">",
       At(1, "\"a b.gif\" not 8.3"),
       At(1, "\"a b.gif\": file not found"),
       {.cites = 1, .name_missing = 1, .over83 = "1"}},
      {"<A HREF=\"LongFileName.gif\">",
       At(1, "\"LongFileName.gif\" not 8.3") + At(1, "\"LongFileName.gif\" not lower case"),
       At(1, "\"LongFileName.gif\": file not found"),
       {.cites = 1, .name_missing = 1, .over83 = "1", .upper = "1"}},
      {"<A HREF=\"x.gif#A Very Long Fragment\">",
       "",
       "",
       {.cites = 1, .name_found = 1, .anchor_untested = 1, .not_htm = 1}},
      // A tag cut to 255 characters; the message prefix shows the link it leaves whole.
      {"<A HREF=\"" + big + ".gif\">",
       At(1, "\"" + big.substr(0, 247) + "\" not 8.3"),
       At(1, "\"" + big.substr(0, 247) + "\": file not found"),
       {.cites = 1, .name_missing = 1, .over83 = "1"}},
      // Comments and tags under 8 characters.
      {"<!-- a <A HREF=x.gif> b -->", "", "", {}},
      {"< !-- <A NAME=a> -->", "", "", {}},
      {"<!--><A NAME=a>--><A NAME=b>", At(1, "\"b\": not in quotes"), "", Plus({}, 1, 1)},
      {"<!---><A NAME=b>", At(1, "\"b\": not in quotes"), "", Plus({}, 1, 1)},
      {"<!-- x ---><A NAME=a>--><A NAME=b>", At(1, "\"b\": not in quotes"), "", Plus({}, 1, 1)},
      {"<!DOCTYPE HTML PUBLIC \"x\"><A NAME=b>", At(1, "\"b\": not in quotes"), "", Plus({}, 1, 1)},
      {"<!-- <A NAME=a>", "", "", {}},
      {"<A NAME=\"b\"", "", "", {}},
      // Line numbers: line feeds only, inside tags and comments too.
      {"\r\n\r\n<A NAME=b>", At(3, "\"b\": not in quotes"), "", Plus({}, 1, 1)},
      {"\r\r<A NAME=b>", At(1, "\"b\": not in quotes"), "", Plus({}, 1, 1)},
      {"\n<A\nNAME=a>\n<A NAME=b>", At(2, "\"a\": not in quotes") + At(4, "\"b\": not in quotes"),
       "", Plus({}, 2, 2)},
      {"<!--\n\n-->\n<A NAME=b>", At(4, "\"b\": not in quotes"), "", Plus({}, 1, 1)},
      // Bytes of any value.
      {std::string("<A\0NAME=a\xff\0b>", 13), At(1, "\"a\xff\": not in quotes"), "",
       Plus({}, 1, 1)},
      {std::string("<A HREF=\"x\0y.gif\">", 18),
       At(1, "\"x y.gif\" not 8.3"),
       At(1, "\"x y.gif\": file not found"),
       {.cites = 1, .name_missing = 1, .over83 = "1"}},
  };
  // The check is an EXPECT, so a failing case does not stop the ones after it.
  for (const TagCase& c : cases) {
    // All cases fail on the same source line; the trace adds the tag to the message and so tells
    // which one it was.
    SCOPED_TRACE(c.html);
    // File truncates the page, so nothing of a longer earlier case remains behind a shorter one.
    File("index.htm", c.html);
    // No page is named on the command line, so the "Doing index.htm" line also shows that the
    // program starts from that page by itself.
    std::vector<std::string> args = {"/V1"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    // The whole report is compared, in the order it is written. The counters after LinkSeek stay
    // at 1 because index.htm is the only page: a picture is looked up but never read as one.
    EXPECT_EQ(Run(args), "Doing index.htm\r\n" + c.scanned + " LinkSeek   1,   1; index.htm\r\n" +
                             c.verified + Tail(c.counts));
  }
}

}  // namespace
}  // namespace webtrawl::e2e
