/*
 * Feeds the sink reports cut at awkward places and checks which finished line it remembers. The
 * cases include a line spread over several writes, several lines in one write, an empty last line,
 * and a line longer than the 4096 bytes kept.
 */
#include "ci/ci_sink.h"

#include <gtest/gtest.h>

#include "testing/string_sink.h"

namespace webtrawl::ci {
namespace {

TEST(CiSink, KeepsTheLastWholeLineHoweverItIsWritten) {
  const struct {
    std::vector<std::string> pieces;
    std::string last_line;
  } cases[] = {
      {{}, ""},
      {{"no end yet"}, ""},
      {{"one\r\n"}, "one"},
      {{"** Para", "meter error \"/X\"", ".", "\r\n", "WEBTRAWL  "}, "** Parameter error \"/X\"."},
      {{"a\r\nb\r\nc\r\nd"}, "c"},
      {{"a\r\nb", "c\r\n"}, "bc"},
      {{"a\r\n", "\r\n"}, ""},
      {{" file not found <cr>** Some error \"x\".\r\nWEBTRAWL"},
       " file not found <cr>** Some error \"x\"."},
      {{std::string(5000, 'w'), "\r\n"}, std::string(4096, 'w')},
  };
  for (const auto& c : cases) {
    testing::StringSink terminal;
    // No target is added, so Write only tracks lines and returns true.
    CiSink sink(terminal, [](int status, std::string_view) { return CiSink::Ending{status, ""}; });
    for (const std::string& piece : c.pieces) EXPECT_TRUE(sink.Write(piece));
    EXPECT_EQ(sink.last_line(), c.last_line) << ::testing::PrintToString(c.pieces);
  }
}

}  // namespace
}  // namespace webtrawl::ci
