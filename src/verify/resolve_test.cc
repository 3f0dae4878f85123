#include "verify/resolve.h"

#include <gtest/gtest.h>

#include <string>

namespace webtrawl::verify {
namespace {

// One row: `crd` and `filePart` go in, and the last three fields are what must come out, with
// `name` equal to `crd_after` followed by `baseName`. `rule` only labels a failure and may be
// empty.
struct Case {
  const char* rule;
  const char* crd;
  const char* filePart;
  const char* name;
  const char* crd_after;
  const char* baseName;
};

// Each row is resolved on its own and again into one Resolution that every row reuses, so that
// nothing of an earlier name is left behind.
template <std::size_t N>
void ExpectEachResolves(const Case (&cases)[N]) {
  // Declared outside the loop so that its strings carry over: the row "a/" + "/", which expects
  // three empty strings, follows one that filled them.
  Resolution reused;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.rule) + ": " + c.crd + " + " + c.filePart);
    ResolveName(c.crd, c.filePart, reused);
    // The list holds copies of both results, so one set of checks serves the returned value and
    // the reused one.
    for (const Resolution& r : {ResolveName(c.crd, c.filePart), reused}) {
      EXPECT_EQ(r.name, c.name);
      EXPECT_EQ(r.crd, c.crd_after);
      EXPECT_EQ(r.baseName, c.baseName);
    }
    // Starts non-empty to show that the name is replaced and not appended to. The returned length
    // must equal that of `crd_after`, since callers split the name there.
    std::string name = "left over";
    EXPECT_EQ(ResolvedName(c.crd, c.filePart, name), std::string_view(c.crd_after).size());
    EXPECT_EQ(name, c.name);
  }
}

TEST(ResolveName, FollowsTheCurrentRelativeDirectory) {
  // Climbs first use up `crd`, and only the surplus stays in front: "a/b/" with "../../../x.htm"
  // drops "b/", then "a/", and keeps one "../", giving "../x.htm".
  const Case cases[] = {
      {"", "", "index.htm", "index.htm", "", "index.htm"},
      {"", "", "sub/page.htm", "sub/page.htm", "sub/", "page.htm"},
      {"", "sub/", "page2.htm", "sub/page2.htm", "sub/", "page2.htm"},
      {"", "sub/", "../index.htm", "index.htm", "", "index.htm"},
      {"", "a/b/", "../../x.htm", "x.htm", "", "x.htm"},
      {"", "a/b/", "../../../x.htm", "../x.htm", "../", "x.htm"},
      {"", "", "../x.htm", "../x.htm", "../", "x.htm"},
      {"", "a/", "../../b/c.htm", "../b/c.htm", "../b/", "c.htm"},
      {"", "a/b/", "/top.htm", "top.htm", "", "top.htm"},
      {"", "a/", "c/", "a/c/", "a/c/", ""},
      {"", "a/b/", "..//x.htm", "a//x.htm", "a//", "x.htm"},
      {"", "a/", "/", "", "", ""},
      {"", "a/", "../", "", "", ""},
      {"", "a/", "x...htm", "a/x...htm", "a/", "x...htm"},
      {"", "", "A.HTM", "A.HTM", "", "A.HTM"},
  };
  ExpectEachResolves(cases);
}

TEST(ResolveName, RemovesDotSegmentsSoThatOneFileHasOneName) {
  // The rows reach both ways of removing a climb. In "../b/x.htm" it leads and is taken off `crd`
  // before copying; in "c/../../d.htm" it comes after a folder, so "a/b/c/../../" is joined whole
  // and cleaned to "a/". From "../a/", "../../y.htm" needs both: the first climb removes "a/", the
  // second stops at ".." and is kept.
  const Case cases[] = {
      {"./ is dropped", "a/", "./x.htm", "a/x.htm", "a/", "x.htm"},
      {"./ from the top", "", "./b.htm", "b.htm", "", "b.htm"},
      {"./ inside the path", "", "a/./././b/./c.htm", "a/b/c.htm", "a/b/", "c.htm"},
      {"../ removes the directory before it", "", "x/../b.htm", "b.htm", "", "b.htm"},
      {"../ inside the path", "a/", "b/../c.htm", "a/c.htm", "a/", "c.htm"},
      {"../ removes a directory of CRD", "a/b/", "c/../../d.htm", "a/d.htm", "a/", "d.htm"},
      {"a folder is not probed", "", "nodir/../p.htm", "p.htm", "", "p.htm"},
      {"climbs above the top stay", "", "../../x.htm", "../../x.htm", "../../", "x.htm"},
      {"a climb from a climbing CRD adds one", "../", "../y.htm", "../../y.htm", "../../", "y.htm"},
      {"a climbing CRD keeps its climb", "../a/", "../../y.htm", "../../y.htm", "../../", "y.htm"},
      {"a climb then a folder then ../", "", "../a/../b.htm", "../b.htm", "../", "b.htm"},
      {"// stays", "a/", "b//c.htm", "a/b//c.htm", "a/b//", "c.htm"},
      {"../ after // removes the empty component", "a/", "b//../c.htm", "a/b/c.htm", "a/b/",
       "c.htm"},
      {"base name . stays", "a/", ".", "a/.", "a/", "."},
      {"base name .. stays", "a/", "b/..", "a/b/..", "a/b/", ".."},
      {"./ from the top is the empty name", "", "./", "", "", ""},
      {"./ names the directory itself", "a/", "./", "a/", "a/", ""},
      {"a leading / then ./", "a/", "/./x.htm", "x.htm", "", "x.htm"},
      {"from a folder reached through ./", "a/b/", "./../../x.htm", "x.htm", "", "x.htm"},
      {"three dots are a plain component", "a/", ".../x.htm", "a/.../x.htm", "a/.../", "x.htm"},
      {"case is not folded", "A/", "../a/X.htm", "a/X.htm", "a/", "X.htm"},
      {"a climb out of an empty component of CRD", "a//", "../x.htm", "a/x.htm", "a/", "x.htm"},
      {"climbs out of CRD, then a segment further in", "a/b/c/", "../../d/../e.htm", "a/e.htm",
       "a/", "e.htm"},
      {"climbs past all of CRD", "a/b/", "../../../../x.htm", "../../x.htm", "../../", "x.htm"},
      {"climbs from a climbing CRD", "../../a/", "../../../x.htm", "../../../../x.htm",
       "../../../../", "x.htm"},
      {"a climb names a directory of CRD again", "a/b/", "../b/x.htm", "a/b/x.htm", "a/b/",
       "x.htm"},
      {"dots that begin a name are no segment", "a/b/", ".x/..y/x./y../z.htm",
       "a/b/.x/..y/x./y../z.htm", "a/b/.x/..y/x./y../", "z.htm"},
      {"a segment after names that begin with dots", "a/", ".x/../..y/./z.htm", "a/..y/z.htm",
       "a/..y/", "z.htm"},
  };
  ExpectEachResolves(cases);
}

TEST(ResolveName, KeepsLongNamesWhole) {
  const std::string dir(200, 'd');
  const std::string base = std::string(150, 'b') + ".htm";
  // The directory comes to 402 bytes and the whole name to 556, so a fixed limit on either part or
  // on their sum would show up here.
  Resolution r = ResolveName(dir + "/", dir + "/" + base);
  EXPECT_EQ(r.crd, dir + "/" + dir + "/");
  EXPECT_EQ(r.name, r.crd + base);
  EXPECT_EQ(r.baseName, base);
}

// Names and their parts of every length up to past two words, with their last "/" at every place
// and others before it: each resolves to the directory and the file part side by side, its
// directory ending at that last "/", whatever the name resolved before it left behind.
TEST(ResolveName, JoinsPartsOfEveryLength) {
  // Longer than any name made below (at most 19 + 40 bytes), so a stale tail would show if the
  // string were not cut to its new length.
  std::string reused = std::string(100, 'x');
  for (const std::string crd :
       {"", "d/", "d5/", "abcdefg/", "abcdefghijklmno/", "a/bcdefghijklmnopq/"}) {
    for (std::size_t n = 1; n <= 40; ++n) {
      // `slash` equal to `n` stands for a file part with no "/" at all, whose directory is just
      // `crd`.
      for (std::size_t slash = 0; slash <= n; ++slash) {
        std::string filePart(n, 'p');
        for (std::size_t i = 0; i < n; ++i) filePart[i] = static_cast<char>('a' + i % 26);
        if (slash < n) {
          filePart[slash] = '/';
          // With `slash` 9 the earlier one lands at 3. Below 3 the division would give 0 and turn
          // the part into a name from the top.
          if (slash >= 3) filePart[slash / 3] = '/';  // an earlier one, which must not be taken
        }
        if (filePart[0] == '/') continue;  // a name from the top, tested apart
        SCOPED_TRACE(crd + " + " + filePart);
        // For "d5/" and a last "/" at 4 this is 3 + 4 + 1 = 8. No part holds a dot, so nothing is
        // cleaned away and plain joining gives the expected name.
        const std::size_t directory = slash < n ? crd.size() + slash + 1 : crd.size();
        EXPECT_EQ(ResolvedName(crd, filePart, reused), directory);
        EXPECT_EQ(reused, crd + filePart);
      }
    }
  }
}

TEST(HasTrebleDot, FindsThreeDotsInARowOnly) {
  // Texts on both sides of eight bytes, where the search changes from counting a run to looking at
  // whole words; a run of four counts as well.
  for (const char* yes : {"...", "a/.../b.htm", "x....htm", "../..../", "a.b...c"}) {
    EXPECT_TRUE(HasTrebleDot(yes)) << yes;
  }
  for (const char* no : {"", "..", "../../x.htm", "a..b..c", "./../.", ". . ."}) {
    EXPECT_FALSE(HasTrebleDot(no)) << no;
  }
  // Longer texts are looked at a word at a time: a run is found at every place, and runs of two
  // next to slashes, or a byte one from a dot, are not taken for one.
  for (std::size_t n = 3; n <= 40; ++n) {
    // Looks start six bytes apart, with a last one ending at the end of the text. At `n` 15 they
    // start at 0, 6 and 7, and a run at 12 lies whole only in the last.
    for (std::size_t at = 0; at + 3 <= n; ++at) {
      std::string text(n, 'a');
      text.replace(at, 3, "...");
      EXPECT_TRUE(HasTrebleDot(text)) << text;
      // Breaks the run in its middle. "/" differs from "." in the lowest bit alone, so after the
      // XOR its byte is 1, the value that a zero-byte test by subtraction can mistake for zero
      // when the dot below it borrows.
      text[at + 1] = '/';
      EXPECT_FALSE(HasTrebleDot(text)) << text;
      text[at + 1] = '-';  // '.' minus one
      EXPECT_FALSE(HasTrebleDot(text)) << text;
    }
  }
  for (const char* no : {"../../../../../../x.htm", "a/../../b/../c/./d..e/..f.htm",
                         "..-..-..-..-..-..", "..//..//..//..//.."}) {
    EXPECT_FALSE(HasTrebleDot(no)) << no;
  }
}

// A name that holds a control character names no file; "NUL", the platform's null device, is
// asked for as a file of the folder, and every other name as it is.
TEST(PlatformNames, ControlCharactersAndTheNullDevice) {
  const std::string_view no_file[] = {std::string_view("a.htm\0zz.htm", 12), "b\nc.htm", "\r",
                                      "d\x1F/a.htm"};
  for (const std::string_view name : no_file) {
    EXPECT_TRUE(NamesNoFile(name)) << ::testing::PrintToString(std::string(name));
  }
  for (const char* name : {"a.htm", "", "\x7F\x80\xFF.htm", "my page.htm"}) {
    EXPECT_FALSE(NamesNoFile(name)) << name;
  }
  const struct {
    const char* name;
    const char* asked;
  } cases[] = {
      {"NUL", "./NUL"},       {"nul", "./nul"},   {"nUl", "./nUl"},
      {"sub/NUL", "sub/NUL"}, {"NUL.", "NUL."},   {"nul.htm", "nul.htm"},
      {"../NUL", "../NUL"},   {"C:NUL", "C:NUL"}, {"con", "con"},
  };
  for (const auto& c : cases) {
    std::string storage;
    EXPECT_EQ(PlatformFileName(c.name, storage), c.asked) << c.name;
  }
}

TEST(IsHtmlName, LooksAtTheLastFourCharacters) {
  // The last four characters need not include the dot: "xhtml" and "x.shtml" pass on "html", and
  // "HTML" passes whole.
  for (const char* yes : {"a.htm", "A.HTM", "x.html", "x.shtml", "HTML", "xhtml", "a.Htm"}) {
    EXPECT_TRUE(IsHtmlName(yes)) << yes;
  }
  // One more character at the end shifts the tail: "a.htmx" is judged by "htmx", and the trailing
  // space of "a.htm " counts too.
  for (const char* no : {"htm", ".ht", "a.gif", "a.htmx", "", "a.htm "}) {
    EXPECT_FALSE(IsHtmlName(no)) << no;
  }
}

}  // namespace
}  // namespace webtrawl::verify
