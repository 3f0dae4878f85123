/*
 * Checks which tags yield a value, what is cut out and what is reported. The first tests run
 * FindValue on single tags and compare the kind, the narrowed span and the captured console text.
 * The middle ones hold the cheap filters against FindValue, or against each other, by trying byte
 * values exhaustively, because a filter that refuses too much would silently lose links. The last
 * goes through the fixture's Tag to see values recorded. Tags are copied into a string first, as
 * FindValue works on writable characters.
 */
#include "scan/attributes.h"

#include <gtest/gtest.h>

#include <string>

#include "common/short_string.h"
#include "testing/scan_in_run.h"
#include "testing/scan_test_support.h"
#include "testing/string_sink.h"

namespace webtrawl::scan {
namespace {

struct RecogniseCase {
  const char* tag;
  RefKind kind;
  const char* value;   // the value cut out (when kind is not None)
  const char* report;  // the lines written, at line 7 of a.htm with default options
  // Last and defaulted, so that only the rows that need PARAM tags looked into have to name it.
  bool param = false;  // LookInParam
};

// The tail of a report line, from the quote that closes the value; the caller supplies the line's
// start and the value.
constexpr const char* kUnquoted = "\": not in quotes\r\n";

// Some rows pin down results that may surprise. In A HREF = "x.htm" the name and one more
// character are dropped, so the value starts at "=" and ends at the next blank. DATASRC="a" wins
// over a later SRC because the text "SRC=" is searched for anywhere in the tag. VALUE="url.htm"
// counts as a link because the word URL may stand in the value itself. In META CONTENT="5;
// URL=next.htm" the closing quote is cut off first, which leaves an unquoted value.
TEST(FindValue, RecognisesTheCheckedAttributes) {
  // Two rows keep a pointer into this string, so it has to outlive the table.
  const std::string unquoted_top = std::string("@ a.htm    7 \"top") + kUnquoted;
  const RecogniseCase cases[] = {
      {R"(A HREF="x.htm")", RefKind::Link, "x.htm", ""},
      {R"(a href='X.htm')", RefKind::Link, "X.htm", ""},
      {"A NAME=top", RefKind::Anchor, "top", unquoted_top.c_str()},
      {"a   name=top  class=x", RefKind::Anchor, "top", unquoted_top.c_str()},
      {R"(A CLASS="c" HREF="x.htm")", RefKind::None, "", "@ a.htm    7 <A CLAS ...> eh? <cr>"},
      {"A  ", RefKind::None, "", "@ a.htm    7 <A  ...> eh? <cr>"},
      {"A hre", RefKind::None, "", "@ a.htm    7 <A HRE ...> eh? <cr>"},
      {R"(A HREF = "x.htm")", RefKind::Link, "=", "@ a.htm    7 \"=\": not in quotes\r\n"},
      {R"(A HREF="a b.htm")", RefKind::Link, "a b.htm", ""},
      {"A HREF=a b.htm", RefKind::Link, "a", "@ a.htm    7 \"a\": not in quotes\r\n"},
      {R"(A HREF="x.htm)", RefKind::Link, "x.htm", ""},
      {R"(A HREF="")", RefKind::Link, "", ""},
      {"A HREF=", RefKind::Link, "", ""},
      {"A HREF=   ", RefKind::Link, "", ""},
      {R"(A HREF="it's")", RefKind::Link, "it's", ""},
      {R"(A HREF='say "x"')", RefKind::Link, "say \"x\"", ""},
      {"AHREF=x.htm", RefKind::None, "", ""},
      {R"(H2 ID="sec")", RefKind::Anchor, "sec", ""},
      {R"(h6   id='s')", RefKind::Anchor, "s", ""},
      {"H2xID=s", RefKind::Anchor, "s", "@ a.htm    7 \"s\": not in quotes\r\n"},
      {"H2 CLASS=x ID=y", RefKind::None, "", ""},
      {"H7 ID=y", RefKind::None, "", ""},
      {"HR WIDTH=100", RefKind::None, "", ""},
      {"HEAD PROFILE=x", RefKind::None, "", ""},
      {R"(IMG ALT="x" SRC="y.gif")", RefKind::Link, "y.gif", ""},
      {R"(IMG DATASRC="a" SRC="b")", RefKind::Link, "a", ""},
      {R"(IMG SRC ="x")", RefKind::None, "", ""},
      {R"(IMAGE SRC="x")", RefKind::None, "", ""},
      {R"(IMG src="p.gif")", RefKind::Link, "p.gif", ""},
      {R"(SCRIPT SRC="s.js")", RefKind::Link, "s.js", ""},
      {R"(FRAME SRC="f.htm")", RefKind::Link, "f.htm", ""},
      {R"(IFRAME SRC="f.htm")", RefKind::Link, "f.htm", ""},
      {R"(EMBED SRC="e.swf")", RefKind::Link, "e.swf", ""},
      {R"(AREA SHAPE=rect HREF="m.htm")", RefKind::Link, "m.htm", ""},
      {R"(LINK REL=stylesheet HREF="s.css")", RefKind::Link, "s.css", ""},
      {R"(APPLET CODE="a.class")", RefKind::Link, "a.class", ""},
      {R"(META CONTENT="5; URL=next.htm")", RefKind::Link, "next.htm",
       "@ a.htm    7 \"next.htm\": not in quotes\r\n"},
      {R"(META CONTENT='5; URL="n.htm"')", RefKind::Link, "n.htm", ""},
      {R"(META HTTP-EQUIV="refresh")", RefKind::None, "", ""},
      {R"(TD SRC="x.gif")", RefKind::None, "", ""},
      {R"(PARAM NAME="movie" VALUE="a.swf")", RefKind::None, "", ""},
      {R"(PARAM NAME="movie" VALUE="a.swf")", RefKind::Link, "a.swf", "", true},
      {R"(PARAM NAME="x" VALUE="url.htm")", RefKind::Link, "url.htm", "", true},
      {R"(PARAM NAME="x" VALUE="y.htm")", RefKind::None, "", "", true},
      {R"(param name=src value="s.au")", RefKind::Link, "s.au", "", true},
      {R"(BASE HREF="x/")", RefKind::Base, "x/",
       "@ a.htm    7 <BASE HREF= ...> not (yet?) fully handled OK ?\r\n"},
      {"BASE  HREF=x", RefKind::None, "", ""},
      {R"(BASE TARGET="x")", RefKind::None, "", ""},
  };
  for (const RecogniseCase& c : cases) {
    SCOPED_TRACE(c.tag);
    // A new console and run for each row keep one row's output and counts out of the next.
    testing::StringConsole console;
    RunContext run(console);
    run.options.LookInParam = c.param;
    FileNode node;
    node.name = "a.htm";
    std::string text = c.tag;
    // The span points into `text`; FindValue narrows it in place, so `text` must live until the
    // value has been compared.
    std::span<char> tag(text);
    RefKind kind = FindValue(run, tag, node, 7);
    EXPECT_EQ(kind, c.kind);
    if (kind != RefKind::None) {
      EXPECT_EQ(std::string(tag.begin(), tag.end()), c.value);
    }
    // Compared for None as well: an odd A-ref gives no value but does write a line, while the
    // other refused tags must stay silent.
    EXPECT_EQ(console.Captured(), c.report);
  }
}

// A level of 0 or below suppresses both the line and the count, and a level above 0 gives both.
// Only kStop ends the line with a wait for a key, so 3 reads like kShow, and -56 shows that the
// level is compared as a signed number. The kind found is the same at each level. The line number
// is right-aligned: 12 has one blank fewer before it than 7 has in the test above.
TEST(FindValue, CountsOddARefsAndUnquotedValues) {
  struct Case {
    CheckLevel unquoted;
    const char* report;
    // The expected stats.UnQuoted after a single tag, since each row starts with a new run.
    std::uint32_t count;
  } cases[] = {
      {kMiss, "", 0},
      {kShow, "@ a.htm   12 \"top\": not in quotes\r\n", 1},
      {kStop, "@ a.htm   12 \"top\": not in quotes <cr>", 1},
      {3, "@ a.htm   12 \"top\": not in quotes\r\n", 1},
      {-56, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.unquoted));
    testing::StringConsole console;
    RunContext run(console);
    run.options.CheckUnquoted = c.unquoted;
    FileNode node;
    node.name = "a.htm";
    std::string text = "A NAME=top";
    std::span<char> tag(text);
    EXPECT_EQ(FindValue(run, tag, node, 12), RefKind::Anchor);
    EXPECT_EQ(console.Captured(), c.report);
    EXPECT_EQ(run.stats.UnQuoted, c.count);
  }
  testing::StringConsole console;
  RunContext run(console);
  FileNode node;
  std::string text = "A CLASS=x";
  std::span<char> tag(text);
  FindValue(run, tag, node, 1);
  EXPECT_EQ(run.stats.OddARefs, 1u);
  // The value x has no quotes either, but an odd A-ref returns before the quotes are looked at, so
  // one tag is not counted twice.
  EXPECT_EQ(run.stats.UnQuoted, 0u);
}

TEST(FindValue, LooksAtTheFirst255CharactersOnly) {
  testing::StringConsole console;
  RunContext run(console);
  FileNode node;
  // 4 characters and 251 make 255, so "SRC=" starts just past the cut; with one x fewer its "S"
  // would still be inside, but not the whole attribute.
  std::string text = "IMG " + std::string(251, 'x') + "SRC=\"y.gif\"";
  std::span<char> tag(text);
  EXPECT_EQ(FindValue(run, tag, node, 1), RefKind::None);
}

// A tag of each kind the recognisers take, as the tag extractor hands it on.
const char* const kRecognisedTags[] = {
    R"(A HREF="x.htm")",        R"(H2 ID="s")",         R"(IMG SRC="x.gif")",
    R"(SCRIPT SRC="s.js")",     R"(FRAME SRC="f.htm")", R"(IFRAME SRC="f.htm")",
    R"(EMBED SRC="e.swf")",     R"(AREA HREF="m.htm")", R"(LINK HREF="s.css")",
    R"(APPLET CODE="a.class")", R"(META URL=next.htm)", R"(PARAM NAME="x" VALUE="url.htm")",
    R"(BASE HREF="x/")",        R"(A NAME=top)",        R"(A CLASS="odd")",
};

// The tag extractor passes over a tag whose first character fails MayHoldValue: no such tag, in
// any spelling of a recognised one, is taken or reported, while every recognised one passes.
TEST(FindValue, TakesNoTagThatMayHoldValueRulesOut) {
  for (const char* text : kRecognisedTags) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(MayHoldValue(text[0]));
    // Adding the distance between the cases to the upper-case letter gives its lower-case form:
    // "I" becomes "i".
    EXPECT_TRUE(MayHoldValue(UpChar(text[0]) + ('a' - 'A')));
    for (int byte = 0; byte < 256; ++byte) {
      // Bytes the filter lets through are skipped, since passing it promises nothing; only a
      // refusal has to agree with FindValue.
      if (MayHoldValue(static_cast<char>(byte))) continue;
      testing::StringConsole console;
      RunContext run(console);
      // Without this a PARAM tag would be refused anyway, and a filter that wrongly dropped "P"
      // would go unnoticed.
      run.options.LookInParam = true;
      FileNode node;
      std::string changed = text;
      changed[0] = static_cast<char>(byte);
      std::span<char> tag(changed);
      EXPECT_EQ(FindValue(run, tag, node, 1), RefKind::None) << byte;
      // None alone would not be enough, because an odd A-ref also returns None, yet a filter that
      // dropped it would lose its report.
      EXPECT_EQ(console.Captured(), "") << byte;
    }
  }
}

// The tag extractor passes over a tag, before it turns its control bytes into spaces, that
// MayApplyToRaw rules out: none of those would have been taken or reported once spaced. Each
// recognised tag is tried with every byte in each of its first ten places.
TEST(FindValue, TakesNoTagThatMayApplyToRawRulesOut) {
  for (const char* text : kRecognisedTags) {
    SCOPED_TRACE(text);
    EXPECT_TRUE(MayApplyToRaw(std::string_view(text), true));
    for (std::size_t place = 0; place < 10; ++place) {
      for (int byte = 0; byte < 256; ++byte) {
        std::string raw = text;
        raw[place] = static_cast<char>(byte);
        // The filter may admit too much: an IMG tag without SRC passes it and is refused later.
        // The test looks for the opposite error, a refused tag that FindValue would have taken or
        // reported.
        if (MayApplyToRaw(raw, true)) continue;
        testing::StringConsole console;
        RunContext run(console);
        run.options.LookInParam = true;
        FileNode node;
        std::string spaced = raw;
        for (char& c : spaced) {
          // The comparison is unsigned because bytes from 80h up are negative where char is signed
          // and would wrongly turn into blanks.
          if (static_cast<unsigned char>(c) <= ' ') c = ' ';
        }
        std::span<char> tag(spaced);
        EXPECT_EQ(FindValue(run, tag, node, 1), RefKind::None) << place << " " << byte;
        EXPECT_EQ(console.Captured(), "") << place << " " << byte;
      }
    }
  }
}

// Control bytes count as the spaces they become, and the common tags no recogniser wants are
// ruled out.
TEST(FindValue, MayApplyToRawReadsControlBytesAsSpaces) {
  struct Case {
    // A string and not a character pointer, so that a row can hold a NUL byte; that row passes its
    // length, as the text would otherwise end at the NUL.
    std::string raw;
    bool param;
    bool applies;
  };
  const Case cases[] = {
      {"a\thref=\"x.htm\"", false, true},      {std::string("IMG\0SRC=x.gif", 12), false, true},
      {"base\nhref=\"x/\"", false, true},      {"iframe\rsrc=f.htm", false, true},
      {"param\x01name=x value=y", true, true}, {"param name=x value=y", false, false},
      {"span class=\"x\"", false, false},      {"li class=\"x\"", false, false},
      {"abbr title=\"x\"", false, false},      {"h7 id=\"x\"", false, false},
      {"imgx src=\"x\"", false, false},        {"base target=\"x\"", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.raw);
    EXPECT_EQ(MayApplyToRaw(c.raw, c.param), c.applies);
  }
}

// The in-line way agrees with MayApplyToRaw whatever the first two bytes are.
TEST(FindValue, MayApplyToRawTagAgreesWithMayApplyToRaw) {
  // The empty tail leaves a tag of exactly two bytes, the shortest the in-line test accepts.
  for (const std::string tail : {"", "REA href=x", "MG src=x", "ASE HREF=x", "\tclass=x"}) {
    for (int first = 0; first < 256; ++first) {
      for (int second = 0; second < 256; ++second) {
        std::string raw = tail;
        // The second byte goes in first, and the first byte is then put before it.
        raw.insert(0, 1, static_cast<char>(second));
        raw.insert(0, 1, static_cast<char>(first));
        for (const bool param : {false, true}) {
          // An ASSERT ends the test at the first disagreement; the loops make 655,360 comparisons,
          // and a broken filter could otherwise flood the output.
          ASSERT_EQ(MayApplyToRawTag(raw, param), MayApplyToRaw(raw, param))
              << first << " " << second << " " << tail;
        }
      }
    }
  }
}

class ScanTagTest : public ScanTest {};

TEST_F(ScanTagTest, HandsTheValueOnToBeRecorded) {
  // Keeps the unquoted h1 id out of the report, so that the text checked at the end comes from
  // classification alone.
  run.options.CheckUnquoted = kMiss;
  Tag(R"(a href="Page.htm#Top")", 3);
  Tag(R"(A NAME="top")", 4);
  Tag(R"(h1 id=intro)", 5);
  Tag(R"(div class="x")", 6);
  // Entries read as line and value. The link keeps its capitals and its fragment, although
  // attribute names are matched without regard to case.
  EXPECT_EQ(Links(), (Lines{"3:Page.htm#Top"}));
  EXPECT_EQ(Anchors(), (Lines{"4:top", "5:intro"}));
  EXPECT_EQ(Report(), "@ a.htm    3 \"Page.htm#Top\" not lower case <cr>");
}

}  // namespace
}  // namespace webtrawl::scan
