// /B, the web address of the working directory: BASE tags that move the file's directory or
// prefix its links, and absolute links that point back into the site.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

// Runs the checker on small pages with /B set and compares the whole report, from the Doing line
// to the summary. The tests write a root page over the four y.htm pages that SetUp lays out, so a
// BASE tag that moves a link shows up as a different y.htm in the LinkSeek lines.
// BaseTagsAgainstTheOptionB takes its pages from a table of BaseCase, and OptionBKeepsItsCase
// writes its own.
class Base : public Site {
 protected:
  void SetUp() override {
    Site::SetUp();
    // An empty page in each directory: the LinkSeek line shows which one a link reached.
    for (const char* name : {"y.htm", "sub/y.htm", "other/y.htm", "d/y.htm"}) File(name, "");
  }
};

struct BaseCase {
  std::string root, html;
  std::string expected;  // everything after the Doing line, up to the summary
  Counts counts;
  // With /V1 each message ends its line. The cases that give {} instead run at the default
  // volubility, where the last message ends in " <cr>" and the LinkSeek line follows it directly.
  std::vector<std::string> args = {"/V1"};
};

const std::string kBaseLine = " <BASE HREF= ...> not (yet?) fully handled OK ?\r\n";
// The root and the y.htm it reaches make 2 files, through one link whose name was found.
const Counts kOneLink = {.files = 2, .cites = 1, .name_found = 1};

// The first number is the file's place in the order of reading, the second its depth: a root is at
// 1, a page it links to at 2. A second page linked from the same root is therefore "3,   2".
std::string Reached(const std::string& root, const std::string& page) {
  return Crlf(" LinkSeek   1,   1; " + root + "\n LinkSeek   2,   2; " + page + "\n");
}

TEST_F(Base, BaseTagsAgainstTheOptionB) {
  const std::string sub = "sub/index.htm";
  const std::string at1 = "@ sub/index.htm    1", at2 = "@ sub/index.htm    2";
  const std::string link = "\n<a href=\"y.htm\">";
  const std::string part_match = " ?? PartMatch : being tried\r\n";
  const std::vector<BaseCase> cases = {
      {sub, "<BASE HREF=\"http://h/d/sub/\">" + link,
       at1 + kBaseLine + Crlf(" ?? HREF=OptB+CRD : so it is the current Web directory; OK.\n") +
           Reached(sub, "sub/y.htm"),
       kOneLink},
      {sub, "<BASE HREF=\"http://h/d/\">" + link,
       at1 + kBaseLine + Crlf(" ?? HREF=OptB, CRD>\"\" : use Web root directory; OK?\n") +
           Reached(sub, "y.htm"),
       kOneLink},
      {sub,
       "<BASE HREF=\"http://h/d/\">" + link,
       at1 + kBaseLine + " ?? HREF=OptB, CRD>\"\" : use Web root directory; OK? <cr>" +
           Reached(sub, "y.htm"),
       kOneLink,
       {}},
      {sub, "<BASE HREF=\"http://h/d/other/\">" + link,
       at1 + kBaseLine + Crlf(" ?? BASE is \"http://h/d/other/\"\n ?? OptB is \"http://h/d/\"\n") +
           part_match + Reached(sub, "other/y.htm"),
       kOneLink},
      {sub, "<BASE HREF=\"http://h/\">" + link,
       at1 + kBaseLine + Crlf(" ?? BASE is \"http://h/\"\n ?? OptB is \"http://h/d/\"\n") +
           part_match + Reached(sub, "d/y.htm"),
       kOneLink},
      // The directory applies to every link of the file, the prefix only to later ones.
      {sub,
       "<a href=\"y.htm\">\n<BASE HREF=\"http://h/\">" + link,
       at2 + kBaseLine + Crlf(" ?? BASE is \"http://h/\"\n ?? OptB is \"http://h/d/\"\n") +
           part_match + Reached(sub, "y.htm") + Crlf(" LinkSeek   3,   2; d/y.htm\n"),
       {.files = 3, .cites = 2, .name_found = 2}},
      {sub, "<BASE HREF=\"http://h/e/\">" + link,
       at1 + kBaseLine + Crlf(" ?? BASE is \"http://h/e/\"\n ?? OptB is \"http://h/d/\"\n") +
           Crlf(" ?? MisMatch : cannot be handled\n") + Reached(sub, "sub/y.htm"),
       kOneLink},
      {sub, "<BASE HREF=\"http://H/d/sub/\">" + link,
       at1 + kBaseLine + Crlf(" ?? BASE is \"http://H/d/sub/\"\n ?? OptB is \"http://h/d/\"\n") +
           Crlf(" ?? MisMatch : cannot be handled\n") + Reached(sub, "sub/y.htm"),
       kOneLink},
      {sub, "<BASE HREF=\"http://h/d/sub\">" + link,
       at1 + kBaseLine + Crlf(" ?? \"http://h/d/sub\" does not end in \"/\"\n") +
           Reached(sub, "sub/y.htm"),
       kOneLink},
      // Absolute links into the site: to be made relative unless they name the file itself.
      {"index.htm",
       "<a href=\"http://h/d/y.htm\">",
       Crlf(
           "@ index.htm    1 \"http://h/d/y.htm\" make relative?\n LinkSeek   1,   1; index.htm\n"),
       {.make_relative = 1}},
      {"index.htm",
       "<a href=\"http://h/d/y.htm\">",
       "@ index.htm    1 \"http://h/d/y.htm\" make relative? <cr> LinkSeek   1,   1; index.htm\r\n",
       {.make_relative = 1},
       {}},
      {"index.htm",
       "<a href=\"http://h/d/index.htm\">",
       Crlf(" LinkSeek   1,   1; index.htm\n"),
       {.far = 1}},
      {"index.htm",
       "<a href=\"http://h/e/y.htm\">",
       Crlf(" LinkSeek   1,   1; index.htm\n"),
       {.far = 1}},
      {sub,
       "<a href=\"http://h/d/sub/index.htm\">\n<a href=\"http://h/d/index.htm\">",
       Crlf("@ sub/index.htm    2 \"http://h/d/index.htm\" make relative?\n"
            " LinkSeek   1,   1; sub/index.htm\n"),
       {.make_relative = 1, .far = 1}},
  };
  for (const BaseCase& c : cases) {
    SCOPED_TRACE(c.html);
    File(c.root, c.html);
    std::vector<std::string> args = c.args;
    // /B has to come before the root, because arguments take effect from left to right.
    args.push_back("/Bhttp://h/d/");
    args.push_back(c.root);
    EXPECT_EQ(Run(args), "Doing " + c.root + "\r\n" + c.expected + Tail(c.counts));
  }
}

TEST_F(Base, OptionBKeepsItsCase) {
  File("index.htm", "<a href=\"http://h/d/y.htm\">\n<a href=\"HTTP://H/D/y.htm\">");
  EXPECT_EQ(Run({"/V1", "/bHTTP://H/D/"}),
            Crlf("Doing index.htm\n@ index.htm    2 \"HTTP://H/D/y.htm\" make relative?\n"
                 " LinkSeek   1,   1; index.htm\n") +
                Tail({.make_relative = 1, .far = 1}));
}

}  // namespace
}  // namespace webtrawl::e2e
