#include "ci/json.h"

#include <gtest/gtest.h>

namespace webtrawl::ci {
namespace {

struct EscapeCase {
  std::string_view bytes;
  std::string_view json;
};

TEST(AppendJsonString, EscapesQuotesControlsAndBytesThatAreNotUtf8) {
  using namespace std::string_view_literals;
  const EscapeCase cases[] = {
      {"", R"("")"},
      {"index.htm", R"("index.htm")"},
      {"a\"b\\c/d", R"("a\"b\\c/d")"},
      // Every control character as \u00XX, the short forms included; DEL needs no escape.
      {"\0"sv, R"("\u0000")"},
      {"\t\n\r", R"("\u0009\u000a\u000d")"},
      {"\x1f\x20\x7f", "\"\\u001f \x7f\""},
      // Valid UTF-8 of each length passes, up to U+10FFFF.
      {"caf\xc3\xa9", "\"caf\xc3\xa9\""},
      {"\xe2\x82\xac", "\"\xe2\x82\xac\""},
      {"\xed\x9f\xbf\xee\x80\x80", "\"\xed\x9f\xbf\xee\x80\x80\""},
      {"\xef\xbf\xbf", "\"\xef\xbf\xbf\""},
      {"\xf0\x9f\x98\x80", "\"\xf0\x9f\x98\x80\""},
      {"\xf4\x8f\xbf\xbf", "\"\xf4\x8f\xbf\xbf\""},
      // A byte of Latin-1 text is its character.
      {"caf\xe9.htm", R"("caf\u00e9.htm")"},
      {"\xff\xfe", R"("\u00ff\u00fe")"},
      // A continuation byte alone, a lead byte without its continuation, a sequence cut short
      // at the end: each byte on its own.
      {"\x80", R"("\u0080")"},
      {"\xc3"
       "A",
       R"("\u00c3A")"},
      {"\xe2\x82", R"("\u00e2\u0082")"},
      {"\xf0\x9f\x98", R"("\u00f0\u009f\u0098")"},
      {"\xe2\x82\xe2\x82\xac", "\"\\u00e2\\u0082\xe2\x82\xac\""},
      // Overlong forms, surrogates and what lies past U+10FFFF are not UTF-8.
      {"\xc0\xaf", R"("\u00c0\u00af")"},
      {"\xc1\xbf", R"("\u00c1\u00bf")"},
      {"\xe0\x9f\xbf", R"("\u00e0\u009f\u00bf")"},
      {"\xe0\xa0\x80", "\"\xe0\xa0\x80\""},
      {"\xed\xa0\x80", R"("\u00ed\u00a0\u0080")"},
      {"\xf0\x8f\xbf\xbf", R"("\u00f0\u008f\u00bf\u00bf")"},
      {"\xf0\x90\x80\x80", "\"\xf0\x90\x80\x80\""},
      {"\xf4\x90\x80\x80", R"("\u00f4\u0090\u0080\u0080")"},
      {"\xf5\x80\x80\x80", R"("\u00f5\u0080\u0080\u0080")"},
  };
  for (const EscapeCase& c : cases) {
    std::string out = "x";
    AppendJsonString(out, c.bytes);
    EXPECT_EQ(out, "x" + std::string(c.json)) << "bytes: " << ::testing::PrintToString(c.bytes);
  }
}

TEST(JsonStringArray, SeparatesItemsAndWritesAnEmptyArray) {
  EXPECT_EQ(JsonStringArray({}), "[]");
  EXPECT_EQ(JsonStringArray({"/V1"}), R"(["/V1"])");
  EXPECT_EQ(JsonStringArray({"a b", "\"", ""}), R"(["a b", "\"", ""])");
}

}  // namespace
}  // namespace webtrawl::ci
