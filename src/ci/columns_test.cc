#include "ci/columns.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <random>

namespace webtrawl::ci {
namespace {

TEST(ColumnIn, FindsTheValueOnItsLineInCharacters) {
  const std::string text =
      "<p>gone.htm <a href=\"gone.htm\">\n"      // 1: the value in quotes, not the text before
      "<a href='b.htm'><a href=c.htm>\n"         // 2
      "\xc3\xa9\xe9<a href=\"d.htm\">\n"         // 3: a UTF-8 character and a Latin-1 byte
      "<a\n"                                     // 4: a tag whose value is on the next line
      " href=\"e.htm\">\n"                       // 5
      "<a href=\"x.htm\"><a href=\"x.htm#a\">";  // 6: no line end at the end
  const std::vector<std::size_t> starts = LineStarts(text);
  ASSERT_EQ(starts.size(), 6u);
  const struct {
    std::uint32_t line;
    std::string_view value;
    std::uint32_t column;
  } cases[] = {
      {1, "gone.htm", 22},
      {2, "b.htm", 10},
      {2, "c.htm", 25},
      {3, "d.htm", 12},
      {4, "e.htm", 1},
      {6, "x.htm", 10},
      {6, "x.htm#a", 26},
      // A value the scan decoded is not on the line as it was written.
      {1, "gone&.htm", 1},
      {1, "", 1},
      // No place: a root named on the command line, or past the end.
      {0, "gone.htm", 0},
      {7, "x.htm", 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ColumnIn(text, starts, c.line, c.value), c.column) << c.line << " " << c.value;
  }
}

TEST(ColumnFinder, ReadsEachPageItIsAskedAboutAndGivesOneForAPageItCannotRead) {
  namespace fs = std::filesystem;
  const fs::path folder =
      fs::temp_directory_path() / ("columns_test_" + std::to_string(std::random_device{}()));
  ASSERT_TRUE(fs::create_directories(folder));
  const std::string dir = folder.string();
  const auto write = [&](const std::string& name, const std::string& text) {
    std::FILE* f = std::fopen((dir + "/" + name).c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
  };
  // More pages than are kept, asked about in turn and again.
  for (int i = 0; i < 6; ++i) write("p" + std::to_string(i), std::string(i, ' ') + "\"v\"\n=w");
  ColumnFinder finder;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 6; ++i) {
      const std::string name = dir + "/p" + std::to_string(i);
      EXPECT_EQ(finder.Column(name, 1, "v"), static_cast<std::uint32_t>(i + 2)) << name;
      EXPECT_EQ(finder.Column(name, 2, "w"), 2u) << name;
    }
  }
  EXPECT_EQ(finder.Column(dir + "/none.htm", 3, "v"), 1u);
  EXPECT_EQ(finder.Column(dir + "/p1", 0, "v"), 0u);
  std::error_code ec;
  fs::remove_all(folder, ec);
}

}  // namespace
}  // namespace webtrawl::ci
