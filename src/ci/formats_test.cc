/*
 * Compares the output of each format, and of the escaping helpers beneath it, with exact expected
 * text. Most records come from Broken, which fixes the column and derives the message from the
 * value, so a test states just the parts it is about and overwrites a message where its content
 * matters. The expected strings are byte for byte, so a change of order, spacing or escaping in a
 * format shows up here. The conversion to UTF-8 that the formats promise is tested directly at the
 * end.
 */
#include "ci/formats.h"

#include <gtest/gtest.h>

#include "ci/utf8.h"

namespace webtrawl::ci {
namespace {

Record Broken(std::string file, std::uint32_t line, std::string value, std::string target,
              Kind kind = Kind::kMissingFile, bool selected = true) {
  Record record;
  record.kind = kind;
  record.selected = selected;
  record.file = std::move(file);
  record.line = line;
  // The fixed column is why the expected places below end in ":10", except for a root, which shows
  // no line or column.
  record.column = 10;
  record.value = std::move(value);
  record.target = std::move(target);
  // This reads `record.value` and not the parameter, which has been moved from by now.
  record.message = "\"" + record.value + "\": file not found";
  return record;
}

TEST(TextFormat, GivesOneLinePerBrokenTargetWithItsFirstPlaceAndUpToThreeMore) {
  // The records are deliberately out of order, so the expected text also proves the sorting by
  // first place.
  const std::vector<Record> records = {
      Broken("sub/b.htm", 3, "../gone.htm", "gone.htm"),
      Broken("index.htm", 9, "gone.htm", "gone.htm"),
      Broken("index.htm", 2, "gone.htm", "gone.htm"),
      Broken("c.htm", 1, "gone.htm", "gone.htm"),
      Broken("d.htm", 1, "gone.htm", "gone.htm"),
      Broken("e.htm", 1, "gone.htm", "gone.htm"),
      // The same target of another kind is a line of its own.
      Broken("a.htm", 5, "b.htm#nope", "b.htm#nope", Kind::kMissingFragment),
      Broken("index.htm", 4, "sub/b.htm#nope", "sub/b.htm#nope", Kind::kMissingFragment),
      Broken("index.htm", 7, "sub/../b.htm#nope", "b.htm#nope", Kind::kMissingFragment),
      // Problems without a target: by page and value.
      Broken("a.htm", 1, "X.htm", "", Kind::kNotLowerCase, false),
      Broken("b.htm", 1, "X.htm", "", Kind::kNotLowerCase, false),
      Broken("a.htm", 2, "X.htm", "", Kind::kNotLowerCase, false),
      // A root named on the command line, and names that hold control bytes and Latin-1.
      Broken("", 0, "", "nothere.htm"),
      Broken("caf\xe9.htm", 1, "x\x1b[2J.htm", "x\x1b[2J.htm"),
  };
  EXPECT_EQ(TextFormat(records, false),
            "nothere.htm: missing-file: nothere.htm\n"
            "a.htm:1:10: not-lower-case: X.htm; also a.htm:2:10\n"
            "a.htm:5:10: missing-fragment: b.htm#nope; also index.htm:7:10\n"
            "b.htm:1:10: not-lower-case: X.htm\n"
            "c.htm:1:10: missing-file: gone.htm; also d.htm:1:10, e.htm:1:10, index.htm:2:10 "
            "and 2 more\n"
            "caf\xc3\xa9.htm:1:10: missing-file: x\\x1b[2J.htm\n"
            "index.htm:4:10: missing-fragment: sub/b.htm#nope\n");
  // The link as written differs from its target here, so the target follows in brackets.
  EXPECT_EQ(TextFormat({Broken("sub/a.htm", 1, "../x.htm", "x.htm")}, false),
            "sub/a.htm:1:10: missing-file: ../x.htm (x.htm)\n");
  // No records give no text at all, not even colour codes.
  EXPECT_EQ(TextFormat({}, true), "");
}

TEST(TextFormat, ColoursThePlaceAndTheKindByWhetherItFailsTheRun) {
  const std::vector<Record> records = {
      Broken("a.htm", 1, "x.htm", "x.htm"),
      Broken("a.htm", 2, "X.htm", "", Kind::kNotLowerCase, false),
  };
  // The first record is selected and has its kind in red (31); the second was built with
  // `selected` false and has yellow (33).
  EXPECT_EQ(TextFormat(records, true),
            "\x1b[1ma.htm:1:10\x1b[0m: \x1b[31mmissing-file\x1b[0m: x.htm\n"
            "\x1b[1ma.htm:2:10\x1b[0m: \x1b[33mnot-lower-case\x1b[0m: X.htm\n");
}

TEST(UseColour, OnATerminalUnlessNoColorIsSetAndNotEmpty) {
  EXPECT_TRUE(UseColour(true, nullptr));
  EXPECT_TRUE(UseColour(true, ""));
  EXPECT_FALSE(UseColour(true, "1"));
  // The value is not read as a boolean: "0" turns colour off just as "1" does, and only an empty
  // value counts as not set.
  EXPECT_FALSE(UseColour(true, "0"));
  EXPECT_FALSE(UseColour(false, nullptr));
  EXPECT_FALSE(UseColour(false, ""));
}

TEST(GithubFormat, EscapesWhatTheCommandsWouldOtherwiseReadAsSyntax) {
  // The same input goes through both escapes, which differ only in ":" and ",": those separate
  // properties but are ordinary text in a message.
  EXPECT_EQ(GithubProperty("a%b\r\nc:d,e::f"), "a%25b%0D%0Ac%3Ad%2Ce%3A%3Af");
  EXPECT_EQ(GithubMessage("a%b\r\nc:d,e::f"), "a%25b%0D%0Ac:d,e::f");
  // An escape is escaped again, so that it reads back as written.
  EXPECT_EQ(GithubMessage("%25%0A"), "%2525%250A");
  EXPECT_EQ(GithubProperty("caf\xe9"), "caf\xc3\xa9");
  std::vector<Record> records = {
      Broken("p,1:x.htm", 7, "a%,b.htm", "a%,b.htm"),
      Broken("a.htm", 2, "X.htm", "", Kind::kNotLowerCase, false),
      Broken("", 0, "", "nothere.htm"),
  };
  // The line feed would end the command early if it were written raw; it must come out as "%0A".
  records[0].message = "\"a%,b.htm\": file not found\nsecond line";
  // Broken made this message from an empty value, which would leave a pair of empty quotes in
  // front.
  records[2].message = "file not found";
  // The root has neither file, line nor column, so its name is put before the message instead.
  EXPECT_EQ(GithubFormat(records),
            "::error file=p%2C1%3Ax.htm,line=7,col=10,title=missing-file::\"a%25,b.htm\": file "
            "not found%0Asecond line\n"
            "::warning file=a.htm,line=2,col=10,title=not-lower-case::\"X.htm\": file not found\n"
            "::error title=missing-file::nothere.htm: file not found\n");
}

TEST(XmlText, EscapesMarkupAndReplacesWhatXmlCannotHold) {
  // The case that starts with a NUL gives its length, since a plain literal would end at that
  // byte. The bytes ED A0 80 encode a surrogate, which is not valid UTF-8, so each one is read as
  // Latin-1 and becomes two bytes.
  const struct {
    std::string_view bytes, xml;
  } cases[] = {
      {"a.htm", "a.htm"},
      {"<a href=\"x\">&'", "&lt;a href=&quot;x&quot;&gt;&amp;&apos;"},
      {"\t\n\r", "&#9;&#10;&#13;"},
      {std::string_view("\0\x01\x1f", 3), "\xe2\x90\x80\xe2\x90\x81\xe2\x90\x9f"},
      {"\x7f", "\x7f"},
      {"caf\xe9", "caf\xc3\xa9"},
      {"caf\xc3\xa9", "caf\xc3\xa9"},
      {"\xef\xbf\xbe\xef\xbf\xbf\xef\xbf\xbd", "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd"},
      {"\xed\xa0\x80", "\xc3\xad\xc2\xa0\xc2\x80"},
  };
  for (const auto& c : cases) {
    // PrintToString keeps control bytes readable in the failure output.
    EXPECT_EQ(XmlText(c.bytes), c.xml) << ::testing::PrintToString(std::string(c.bytes));
  }
}

TEST(JunitFormat, HasACasePerPageAndAFailurePerProblemThatFailsTheRun) {
  const std::vector<Record> records = {
      Broken("index.htm", 1, "gone.htm", "gone.htm"),
      Broken("index.htm", 2, "b.htm#<x>", "b.htm#<x>", Kind::kMissingFragment),
      Broken("b.htm", 1, "B.htm", "", Kind::kNotLowerCase, false),
      Broken("", 0, "", "nothere.htm"),
  };
  // `failures` counts test cases and not failure elements: index.htm holds two and "(roots)" one,
  // which makes 2 failed cases out of 3. The record on b.htm is not selected, so its page still
  // gets a case, but an empty one. The roots case comes after the pages that were passed in.
  EXPECT_EQ(
      JunitFormat(records, {"index.htm", "b.htm"}, 1.5),
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<testsuites name=\"webtrawl-ci\" tests=\"3\" failures=\"2\" errors=\"0\" time=\"1.500\">\n"
      "  <testsuite name=\"links\" tests=\"3\" failures=\"2\" errors=\"0\" time=\"1.500\" "
      "skipped=\"0\">\n"
      "    <testcase classname=\"links\" name=\"index.htm\">\n"
      "      <failure type=\"missing-file\" message=\"index.htm:1:10: missing-file: gone.htm\">"
      "index.htm:1:10: &quot;gone.htm&quot;: file not found</failure>\n"
      "      <failure type=\"missing-fragment\" message=\"index.htm:2:10: missing-fragment: "
      "b.htm#&lt;x&gt;\">index.htm:2:10: &quot;b.htm#&lt;x&gt;&quot;: file not found</failure>\n"
      "    </testcase>\n"
      "    <testcase classname=\"links\" name=\"b.htm\"/>\n"
      "    <testcase classname=\"links\" name=\"(roots)\">\n"
      "      <failure type=\"missing-file\" message=\"nothere.htm: missing-file: \">nothere.htm: "
      "&quot;&quot;: file not found</failure>\n"
      "    </testcase>\n"
      "  </testsuite>\n"
      "</testsuites>\n");
}

TEST(UriReference, KeepsUnreservedBytesAndSlashesAndEncodesTheRest) {
  EXPECT_EQ(UriReference("sub/a-b_c.~d.htm"), "sub/a-b_c.~d.htm");
  EXPECT_EQ(UriReference("a b%#?:\\.htm"), "a%20b%25%23%3F%3A%5C.htm");
  // The byte E9 is encoded as it stands, "%E9", and not as the UTF-8 pair the other formats would
  // write, so the reference keeps the bytes of the file name.
  EXPECT_EQ(UriReference("caf\xe9\x01"), "caf%E9%01");
  EXPECT_EQ(UriReference("../x.htm"), "../x.htm");
}

TEST(SummaryLine, CountsBrokenLinksTheirTargetsAndTheirPages) {
  const std::vector<Record> records = {
      Broken("index.htm", 1, "gone.htm", "gone.htm"),
      Broken("index.htm", 4, "gone.htm", "gone.htm"),
      Broken("sub/a.htm", 1, "../gone.htm", "gone.htm"),
      Broken("sub/a.htm", 2, "b.htm#x", "b.htm#x", Kind::kMissingFragment),
      // A broken link of a kind that does not fail the run still counts; other kinds do not.
      Broken("c.htm", 2, "d/", "d/", Kind::kMissingDirectory, false),
      Broken("e.htm", 2, "X.htm", "", Kind::kNotLowerCase, true),
  };
  // The first five records count. Their targets are gone.htm (three times), b.htm#x and d/, and
  // their pages index.htm, sub/a.htm and c.htm, which gives 3 and 3. The record on e.htm adds
  // nothing, not even its page, although it is selected.
  EXPECT_EQ(SummaryLine(records, 12, 0.456),
            "5 broken links (3 targets) in 3 files; 12 files checked in 0.46 s\n");
  EXPECT_EQ(SummaryLine({}, 0, 0),
            "0 broken links (0 targets) in 0 files; 0 files checked in 0.00 s\n");
}

TEST(ToUtf8, PassesUtf8AndReadsEveryOtherHighByteAsLatin1) {
  EXPECT_EQ(ToUtf8("abc"), "abc");
  EXPECT_EQ(ToUtf8("caf\xc3\xa9"), "caf\xc3\xa9");
  EXPECT_EQ(ToUtf8("caf\xe9"), "caf\xc3\xa9");
  // C3 opens a two-byte sequence, but nothing follows it, so it is taken as the Latin-1 character.
  EXPECT_EQ(ToUtf8("\xc3"), "\xc3\x83");
  EXPECT_EQ(ToUtf8("\xf0\x9f\x98\x80\xff"), "\xf0\x9f\x98\x80\xc3\xbf");
  // The six are "c", "a", "f", the valid pair C3 A9, the lone E9 read as Latin-1, and one
  // four-byte sequence.
  EXPECT_EQ(CharacterCount("caf\xc3\xa9\xe9\xf0\x9f\x98\x80"), 6u);
}

}  // namespace
}  // namespace webtrawl::ci
