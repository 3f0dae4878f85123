/*
 * Drives the classification of values cut out of tags and compares what each one leaves behind:
 * the console text, the entries on the node's link and anchor lists, the counters, and the link
 * prefix and CRD. Tables of cases cover the kinds of value and the BASE outcomes, and smaller
 * tests cover the option levels, the prefix and the decoding. Most tests build their own console,
 * run and node, so nothing carries over between cases. The fixture test near the end sends whole
 * tags through one shared state instead, because there the effect of an earlier tag on later ones
 * is the point.
 */
#include "scan/classify.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "testing/scan_in_run.h"
#include "testing/scan_test_support.h"
#include "testing/string_sink.h"

namespace webtrawl::scan {
namespace {

using namespace std::string_view_literals;

using Counter = std::uint32_t Stats::*;

// One value with everything it is expected to cause. A row names a single counter; the counter for
// recorded links or anchors is worked out from `recorded`, so a backslash link that is also
// recorded needs no second field.
struct ClassifyCase {
  const char* value;
  RefKind kind;
  // The complete console output, so "" demands silence.
  const char* report;  // at line 7 of sub/a.htm, default options, OptB "http://h/d/"
  // nullopt means that the list must stay empty, while "" means that one entry with an empty text
  // is there. A string_view with a length is needed for the "%00.htm" row, whose decoded text
  // begins with a NUL that would end a C string.
  std::optional<std::string_view> recorded;  // the entry's text
  Counter counter;                           // raised to 1 (nullptr: no counter at all)
};

// The reports quote the value as written, while the recorded text is decoded: "my%20page.htm" is
// reported as not 8.3 and recorded as "my page.htm". Decoding is a single pass, so in "%2541%4"
// the "%25" gives "%", the "41" after it is copied, and the last "%4" stays because it lacks a
// second digit: "%41%4". A report does not prevent recording; a colon before the query does.
TEST(ClassifyValue, ClassifiesAndRecords) {
  // The colon rows turn on the character two places before the first colon. In "a1:x" that is "a",
  // a letter, so the value is a far URL; in "1b:x" it is "1", so it is local; in "c:/page.htm"
  // there is no such place, so it is local too. "FiLe:x" has the letter "l" there but is local
  // because it contains "file:" in some mix of case.
  const ClassifyCase cases[] = {
      {"!anything:\\", RefKind::Link, "", std::nullopt, nullptr},
      {"page.htm?x=1", RefKind::Link, "", "page.htm", &Stats::RelativeCitesSeen},
      {"page.htm#top?x=1", RefKind::Link, "", "page.htm#top", &Stats::RelativeCitesSeen},
      {"#top", RefKind::Link, "", "#top", &Stats::RelativeCitesSeen},
      {"mailto:x", RefKind::Link, "", std::nullopt, &Stats::FarURLs},
      {"news:x", RefKind::Link, "", std::nullopt, &Stats::FarURLs},
      {"a1:x", RefKind::Link, "", std::nullopt, &Stats::FarURLs},
      {"http://elsewhere/x.htm", RefKind::Link, "", std::nullopt, &Stats::FarURLs},
      {"x.htm?q=a:b", RefKind::Link, "", "x.htm", &Stats::RelativeCitesSeen},
      {"C:\\web\\page.htm", RefKind::Link, "@ sub/a.htm    7 \"C:\\web\\page.htm\": local?\r\n",
       std::nullopt, &Stats::LocalURLs},
      {"c:/page.htm", RefKind::Link, "@ sub/a.htm    7 \"c:/page.htm\": local?\r\n", std::nullopt,
       &Stats::LocalURLs},
      {"file:///C|/p.htm", RefKind::Link, "@ sub/a.htm    7 \"file:///C|/p.htm\": local?\r\n",
       std::nullopt, &Stats::LocalURLs},
      {"FiLe:x", RefKind::Link, "@ sub/a.htm    7 \"FiLe:x\": local?\r\n", std::nullopt,
       &Stats::LocalURLs},
      {":x", RefKind::Link, "@ sub/a.htm    7 \":x\": local?\r\n", std::nullopt, &Stats::LocalURLs},
      {"1b:x", RefKind::Link, "@ sub/a.htm    7 \"1b:x\": local?\r\n", std::nullopt,
       &Stats::LocalURLs},
      {"a:b", RefKind::Anchor, "@ sub/a.htm    7 \"a:b\": local?\r\n", std::nullopt,
       &Stats::LocalURLs},
      {"http://h/d/sub/b.htm", RefKind::Link,
       "@ sub/a.htm    7 \"http://h/d/sub/b.htm\" make relative? <cr>", std::nullopt,
       &Stats::MakeRelatives},
      {"http://h/d/", RefKind::Anchor, "@ sub/a.htm    7 \"http://h/d/\" make relative? <cr>",
       std::nullopt, &Stats::MakeRelatives},
      // The file's own address goes on to the far-URL test.
      {"http://h/d/sub/a.htm", RefKind::Link, "", std::nullopt, &Stats::FarURLs},
      {"dir\\Page Name.htm", RefKind::Link,
       "@ sub/a.htm    7 \"dir\\Page Name.htm\" has \"\\\" <cr>", "dir\\Page Name.htm",
       &Stats::LinksBackslash},
      {"my%20page.htm", RefKind::Link, "@ sub/a.htm    7 \"my%20page.htm\" not 8.3 <cr>",
       "my page.htm", &Stats::LinksOver83},
      {"a%2fb.htm", RefKind::Link, "", "a/b.htm", &Stats::RelativeCitesSeen},
      {"a%2Fb.htm", RefKind::Link, "@ sub/a.htm    7 \"a%2Fb.htm\" not lower case <cr>", "a/b.htm",
       &Stats::LinksUpperCase},
      {"%2541%4", RefKind::Link, "", "%41%4", &Stats::RelativeCitesSeen},
      {"%%41%g1%", RefKind::Link, "", "%A%g1%", &Stats::RelativeCitesSeen},
      {"%00.htm", RefKind::Link, "", "\0.htm"sv, &Stats::RelativeCitesSeen},
      {"a%20b", RefKind::Anchor, "", "a%20b", &Stats::AnchorsSeen},
      {"Top Of Page", RefKind::Anchor, "", "Top Of Page", &Stats::AnchorsSeen},
      {"abcdefghijklmnopqrstuvwxyz", RefKind::Anchor, "", "abcdefghijklmnopqrst",
       &Stats::AnchorsSeen},
      {"", RefKind::Link, "@ sub/a.htm    7 \"\" value empty <cr>", "", &Stats::EmptyValues},
      {"", RefKind::Anchor, "@ sub/a.htm    7 \"\" value empty <cr>", "", &Stats::EmptyValues},
      {"?x", RefKind::Anchor, "@ sub/a.htm    7 \"\" value empty <cr>", "", &Stats::EmptyValues},
      // Values longer than the sixteen bytes looked at together, each mark in a later group.
      {"a/b/c/d/e/f/g/h/i/page.htm?q=a:b", RefKind::Link, "", "a/b/c/d/e/f/g/h/i/page.htm",
       &Stats::RelativeCitesSeen},
      {"a/b/c/d/e/f/g/h?i/j/k/l/m:n/o/p/q.htm", RefKind::Link, "", "a/b/c/d/e/f/g/h",
       &Stats::RelativeCitesSeen},
      {"a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q.htm?:%\\", RefKind::Link, "",
       "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q.htm", &Stats::RelativeCitesSeen},
      {"a/b/c/d/e/f/g/h/i/page.htm:x", RefKind::Link, "", std::nullopt, &Stats::FarURLs},
      // Marks in the last bytes after the groups of sixteen, and a group that ends the value.
      {"abc/def/gh/j.htm?", RefKind::Link, "", "abc/def/gh/j.htm", &Stats::RelativeCitesSeen},
      {"abc/def/gh/j.htm", RefKind::Link, "", "abc/def/gh/j.htm", &Stats::RelativeCitesSeen},
      {"abc/def/gh/ijk/l%41.htm?%42", RefKind::Link, "", "abc/def/gh/ijk/lA.htm",
       &Stats::RelativeCitesSeen},
      {"abcdefghijklmnopqr:x", RefKind::Link, "", std::nullopt, &Stats::FarURLs},
      {"abc/def/gh/ijk/lm?1:x", RefKind::Link, "", "abc/def/gh/ijk/lm", &Stats::RelativeCitesSeen},
      {"abcdefghijklmnopqrstuvwxyz0123\\", RefKind::Link,
       "@ sub/a.htm    7 \"abcdefghijklmnopqrstuvwxyz0123\\\" has \"\\\" <cr>",
       "abcdefghijklmnopqrstuvwxyz0123\\", &Stats::LinksBackslash},
      // The first colon decides, though a later one has a letter two places before it.
      {"a/b/c/d/e/f/1b:x/abcdefghijk:zzz", RefKind::Link,
       "@ sub/a.htm    7 \"a/b/c/d/e/f/1b:x/abcdefghijk:zzz\": local?\r\n", std::nullopt,
       &Stats::LocalURLs},
      {"a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q%2ehtm", RefKind::Link, "",
       "a/b/c/d/e/f/g/h/i/j/k/l/m/n/o/p/q.htm", &Stats::RelativeCitesSeen},
      {"a/b/c/d/e/f/g/h/\\x.htm", RefKind::Link,
       "@ sub/a.htm    7 \"a/b/c/d/e/f/g/h/\\x.htm\" has \"\\\" <cr>", "a/b/c/d/e/f/g/h/\\x.htm",
       &Stats::LinksBackslash},
  };
  for (const ClassifyCase& c : cases) {
    SCOPED_TRACE(c.value);
    // The console, run and node are new for each row, since the checks below compare absolute
    // counts and whole lists.
    testing::StringConsole console;
    RunContext run(console);
    run.options.OptB = "http://h/d/";
    FileNode node;
    node.name = "sub/a.htm";
    std::string prefix;
    std::string crd = "sub/";
    std::string value = c.value;
    ClassifyValue(run, value, c.kind, prefix, crd, node, 7);
    // An exact comparison, so a surplus report fails as well as a missing one.
    EXPECT_EQ(console.Captured(), c.report);
    // The table holds links and anchors but no Base rows, so two lists are enough: the one that
    // may receive the value, and the other, which must not.
    const auto& list = c.kind == RefKind::Link ? node.links : node.anchors;
    const auto& other = c.kind == RefKind::Link ? node.anchors : node.links;
    EXPECT_TRUE(other.empty());
    if (c.recorded) {
      // ASSERT rather than EXPECT, because list[0] must not be read from an empty list. A failure
      // here leaves the whole test, so later rows are then not run.
      ASSERT_EQ(list.size(), 1u);
      EXPECT_EQ(list[0].text, *c.recorded);
      EXPECT_EQ(list[0].line, 7u);
    } else {
      EXPECT_TRUE(list.empty());
    }
    // Exactly the named counter moved, and a recorded value counts as seen as well.
    Stats expected;
    // The "!" row has no counter, and a null member pointer must not be applied.
    if (c.counter != nullptr) expected.*(c.counter) = 1;
    // These assign 1 instead of adding, so a row that already names RelativeCitesSeen still
    // expects 1 and not 2.
    if (c.recorded && c.kind == RefKind::Link) expected.RelativeCitesSeen = 1;
    if (c.recorded && c.kind == RefKind::Anchor) expected.AnchorsSeen = 1;
    // UnQuoted and OddARefs are named by no row, so they are expected to stay 0 throughout. A
    // counter missing from this list would go unchecked.
    for (Counter counter :
         {&Stats::RelativeCitesSeen, &Stats::AnchorsSeen, &Stats::FarURLs, &Stats::LocalURLs,
          &Stats::MakeRelatives, &Stats::LinksBackslash, &Stats::LinksOver83,
          &Stats::LinksUpperCase, &Stats::EmptyValues, &Stats::UnQuoted, &Stats::OddARefs}) {
      EXPECT_EQ(run.stats.*counter, expected.*counter);
    }
  }
}

// "c:x" is local whatever the options are, so only the way it is reported varies. Level 0 writes
// nothing, level 4 first closes the open progress line with a line break, and WaitLocalRefs turns
// the line's end into " <cr>" at level 2 but not at level 1.
TEST(ClassifyValue, TheLocalLineFollowsVolubilityAndWaitLocalRefs) {
  struct Case {
    int volubility;
    bool wait;
    const char* report;
  } cases[] = {
      {0, false, ""},
      {1, false, "@ a.htm    2 \"c:x\": local?\r\n"},
      {2, true, "@ a.htm    2 \"c:x\": local? <cr>"},
      {1, true, "@ a.htm    2 \"c:x\": local?\r\n"},
      {4, false, "\r\n@ a.htm    2 \"c:x\": local?\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.volubility << " " << c.wait);
    testing::StringConsole console;
    RunContext run(console);
    run.options.Volubility = static_cast<Volubility>(c.volubility);
    run.options.WaitLocalRefs = c.wait;
    FileNode node;
    node.name = "a.htm";
    std::string prefix;
    std::string crd;
    std::string value = "c:x";
    ClassifyValue(run, value, RefKind::Link, prefix, crd, node, 2);
    EXPECT_EQ(console.Captured(), c.report);
    // The count does not depend on the line being written: it is 1 at level 0 too.
    EXPECT_EQ(run.stats.LocalURLs, 1u);
  }
}

// The negative level matters as much as kMiss: a test for "not zero" instead of "above zero" would
// pass the one and fail the other.
TEST(ClassifyValue, ALevelAtOrBelowZeroSkipsTheFormCheck) {
  for (CheckLevel level : {kMiss, static_cast<CheckLevel>(-56)}) {
    testing::StringConsole console;
    RunContext run(console);
    run.options.Check83 = level;
    run.options.CheckUpperCase = level;
    FileNode node;
    std::string prefix;
    std::string crd;
    // Breaks both rules at once, with a stem of 12 characters and with capitals, so either check
    // would report it if it ran.
    std::string value = "LongFileName.htm";
    ClassifyValue(run, value, RefKind::Link, prefix, crd, node, 1);
    EXPECT_EQ(console.Captured(), "");
    // Unsigned counts, so one comparison of the sum with 0 covers both.
    EXPECT_EQ(run.stats.LinksOver83 + run.stats.LinksUpperCase, 0u);
    EXPECT_EQ(Entries(node.links), (Lines{"1:LongFileName.htm"}));
  }
}

// Length limits apply to the value and not to the prefix in front of it. The link keeps all its
// 120 + 255 = 375 characters; the anchor is cut from 30 to 20 before the prefix is added, which
// gives 140.
TEST(ClassifyValue, RecordsWithTheWholeLinkPrefix) {
  testing::StringConsole console;
  RunContext run(console);
  run.options.Check83 = kMiss;
  FileNode node;
  std::string prefix = std::string(120, 'p');
  std::string crd;
  // 255 is the longest value that ClassifyValue is specified to take.
  std::string link = std::string(255, 'l');
  std::string anchor = std::string(30, 'n');
  ClassifyValue(run, link, RefKind::Link, prefix, crd, node, 1);
  ClassifyValue(run, anchor, RefKind::Anchor, prefix, crd, node, 2);
  ASSERT_EQ(node.links.size(), 1u);
  EXPECT_EQ(node.links[0].text, std::string(120, 'p') + std::string(255, 'l'));
  ASSERT_EQ(node.anchors.size(), 1u);
  EXPECT_EQ(node.anchors[0].text, std::string(120, 'p') + std::string(20, 'n'));
}

// Only the value is decoded, never the prefix in front of it, nor a value its query cut; and
// each recorded text is the list's own, not the storage of the value that gave it.
TEST(ClassifyValue, DecodesTheValueAloneBehindItsPrefix) {
  testing::StringConsole console;
  RunContext run(console);
  FileNode node;
  // Contains an escape of its own, which would turn into "xA/" if decoding started at the
  // beginning of the joined text.
  std::string prefix = "x%41/";
  std::string crd;
  // One node collects the results of all four values, so the indexes checked below follow this
  // order.
  for (std::string value : {"p%42.htm", "%2", "q.htm?%43", "%44%45.htm#%46"}) {
    ClassifyValue(run, value, RefKind::Link, prefix, crd, node, 1);
  }
  // An empty prefix with an escape to decode: the text still has to be built apart from the value.
  std::string prefixless;
  std::string value = "r%47.htm";
  ClassifyValue(run, value, RefKind::Link, prefixless, crd, node, 2);
  // Changes the storage that the last link came from. An entry that merely pointed at it would no
  // longer read "rG.htm" below.
  value = "overwritten";
  ASSERT_EQ(node.links.size(), 5u);
  EXPECT_EQ(node.links[0].text, "x%41/pB.htm");
  // "%2" has one digit after the percent sign, so it is kept as it is.
  EXPECT_EQ(node.links[1].text, "x%41/%2");
  EXPECT_EQ(node.links[2].text, "x%41/q.htm");
  EXPECT_EQ(node.links[3].text, "x%41/DE.htm#F");
  EXPECT_EQ(node.links[4].text, "rG.htm");
}

// One BASE value with the prefix and CRD it must leave. `value` and `optb` are std::string because
// several rows build them by joining.
struct BaseCase {
  const char* name;
  std::string value;
  std::string optb;
  // nullptr leaves the output unchecked, for rows where only the resulting state matters.
  const char* report;
  // nullptr stands for 200 times "y" and a "/", the long prefix.
  const char* prefix_after;  // LinkPrefix starts as "p/"
  // nullptr stands for 200 times "x" and a "/", the long directory.
  const char* crd_after;     // CRD starts as "sub/"
};

TEST(ClassifyValue, BaseHandling) {
  const std::string b = "http://h/d/";
  const BaseCase cases[] = {
      {"no slash at the end", "x", b, " ?? \"x\" does not end in \"/\" <cr>", "p/", "sub/"},
      {"empty", "", b, " ?? \"\" does not end in \"/\" <cr>", "p/", "sub/"},
      {"no OptB", "x/", "", " ?? No OptB : assume that is the current Web directory.\r\n", "p/",
       "sub/"},
      {"OptB + CRD", b + "sub/", b,
       " ?? HREF=OptB+CRD : so it is the current Web directory; OK. <cr>", "p/", "sub/"},
      {"OptB", b, b, " ?? HREF=OptB, CRD>\"\" : use Web root directory; OK? <cr>", "p/", ""},
      {"OptB + another directory", b + "other/", b,
       " ?? BASE is \"http://h/d/other/\"\r\n ?? OptB is \"http://h/d/\"\r\n"
       " ?? PartMatch : being tried <cr>",
       "", "other/"},
      {"OptB without its last d/", "http://h/", b,
       " ?? BASE is \"http://h/\"\r\n ?? OptB is \"http://h/d/\"\r\n"
       " ?? PartMatch : being tried <cr>",
       "d/", ""},
      {"a mismatch", "http://x/d/", b,
       " ?? BASE is \"http://x/d/\"\r\n ?? OptB is \"http://h/d/\"\r\n"
       " ?? MisMatch : cannot be handled <cr>",
       "p/", "sub/"},
      {"case counts", "HTTP://h/d/sub/", b,
       " ?? BASE is \"HTTP://h/d/sub/\"\r\n ?? OptB is \"http://h/d/\"\r\n"
       " ?? MisMatch : cannot be handled <cr>",
       "p/", "sub/"},
      {"a query is dropped first", b + "sub/?x", b,
       " ?? HREF=OptB+CRD : so it is the current Web directory; OK. <cr>", "p/", "sub/"},
      {"a long tail is kept whole", b + std::string(200, 'x') + "/", b, nullptr, "", nullptr},
      // The directory is cleaned as a link's is; the comparisons take the value as written.
      {"dot segments are removed from the directory", b + "x/./y/../z/", b,
       " ?? BASE is \"http://h/d/x/./y/../z/\"\r\n ?? OptB is \"http://h/d/\"\r\n"
       " ?? PartMatch : being tried <cr>",
       "", "x/z/"},
      {"a directory that climbs above the top", b + "../../a/", b, nullptr, "", "../../a/"},
      {"OptB + CRD as written", b + "./sub/", b,
       " ?? BASE is \"http://h/d/./sub/\"\r\n ?? OptB is \"http://h/d/\"\r\n"
       " ?? PartMatch : being tried <cr>",
       "", "sub/"},
      {"a long prefix is kept whole", "http://h/", "http://h/" + std::string(200, 'y') + "/",
       nullptr, nullptr, ""},
  };
  for (const BaseCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::StringConsole console;
    RunContext run(console);
    run.options.OptB = c.optb;
    FileNode node;
    node.name = "sub/a.htm";
    // Both start non-empty, so that a cleared string can be told from an untouched one.
    std::string prefix = "p/";
    std::string crd = "sub/";
    std::string value = c.value;
    ClassifyValue(run, value, RefKind::Base, prefix, crd, node, 7);
    if (c.report != nullptr) {
      EXPECT_EQ(console.Captured(), c.report);
    }
    EXPECT_EQ(prefix, c.prefix_after != nullptr ? std::string(c.prefix_after)
                                                : std::string(200, 'y') + "/");
    EXPECT_EQ(crd, c.crd_after != nullptr ? std::string(c.crd_after) : std::string(200, 'x') + "/");
    EXPECT_TRUE(node.links.empty());
    EXPECT_TRUE(node.anchors.empty());
    // A BASE value is neither a link nor an empty value to the counters, not even in the "empty"
    // row.
    EXPECT_EQ(run.stats.RelativeCitesSeen + run.stats.EmptyValues + run.stats.LinksOver83, 0u);
  }
}

// The fixture's CRD and LinkPrefix persist from one tag to the next, so the order of the tags is
// what is tested: "one.htm" comes before the BASE and keeps its plain name, while the link and the
// anchor after it get "d/".
TEST_F(ScanTest, ABaseTagChangesThePrefixOfLaterLinksOnly) {
  run.options.OptB = "http://h/d/";
  // With this level the last note ends in a line break, where the default options of BaseHandling
  // give " <cr>".
  run.options.Volubility = 1;
  node.name = "sub/a.htm";
  CRD = "sub/";
  Tag(R"(a href="one.htm")", 1);
  Tag(R"(base href="http://h/")", 2);
  Tag(R"(a href="two.htm")", 3);
  Tag(R"(a name="n")", 4);
  EXPECT_EQ(Links(), (Lines{"1:one.htm", "3:d/two.htm"}));
  EXPECT_EQ(Anchors(), (Lines{"4:d/n"}));
  EXPECT_EQ(Report(),
            "@ sub/a.htm    2 <BASE HREF= ...> not (yet?) fully handled OK ?\r\n"
            " ?? BASE is \"http://h/\"\r\n ?? OptB is \"http://h/d/\"\r\n"
            " ?? PartMatch : being tried\r\n");
  EXPECT_EQ(CRD, "");
  // A second BASE is taken against what the first one left.
  Tag(R"(base href="http://h/d/")", 5);
  EXPECT_EQ(CRD, "");
  // With CRD now empty, OptB + CRD is OptB itself, so the second BASE counts as the current
  // directory and changes nothing. The "d/" from the first one therefore stays.
  EXPECT_EQ(LinkPrefix, "d/");
}

// The order of the arguments does not matter, which BASE handling relies on, as the value may be
// shorter or longer than OptB.
TEST(PrefixMatch, TheShorterIsAPrefixOfTheLonger) {
  EXPECT_TRUE(PrefixMatch("abc", "abc"));
  EXPECT_TRUE(PrefixMatch("ab", "abc"));
  EXPECT_TRUE(PrefixMatch("abc", "ab"));
  EXPECT_TRUE(PrefixMatch("", "abc"));
  EXPECT_TRUE(PrefixMatch("abc", ""));
  EXPECT_FALSE(PrefixMatch("abd", "abc"));
  EXPECT_FALSE(PrefixMatch("Ab", "abc"));
}

}  // namespace
}  // namespace webtrawl::scan
