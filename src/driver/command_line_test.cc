/*
 * Holds ReadNumber, SiteRootFolder and AsksForHelp to tables of accepted and refused texts. The
 * functions are called directly, without a run, so no option is set and no help screen is written.
 * The refused rows matter as much as the others, since the parser turns an empty result into a
 * parameter error.
 */
#include "driver/command_line.h"

#include <gtest/gtest.h>

namespace webtrawl {
namespace {

TEST(ReadNumber, ReadsSignedDecimalAndDollarHex) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"3", 3},
      {"+3", 3},
      {"$3", 3},
      {"  7", 7},
      {"$fF", 255},
      {"+$10", 16},
      {"-0", 0},
      {"255", 255},
      {"", std::nullopt},
      {"x", std::nullopt},
      {"3x", std::nullopt},
      {"3 ", std::nullopt},
      {"$", std::nullopt},
      {"+", std::nullopt},
      {"$-3", std::nullopt},
      {"256", std::nullopt},
      {"-1", std::nullopt},
      {"99999999999", std::nullopt},
      {"$100000000", std::nullopt},
  };
  // The range 0 to 255 is the one SetLevel passes. "256" and "-1" are well formed and fail on the
  // range alone, while "$-3" fails because the sign has to come before the "$".
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadNumber(c.text, 0, 255), c.value);
  }
  EXPECT_EQ(ReadNumber("65535", 0, 65535), 65535);
  EXPECT_EQ(ReadNumber("70000", 0, 65535), std::nullopt);
}

// The seek limits take the whole unsigned 32-bit range, in the same syntax.
TEST(ReadNumber, SeekLimitsUpTo4294967295) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> value;
  } cases[] = {
      {"4294967295", 4294967295},
      {"  +4294967295", 4294967295},
      {"$FFFFFFFF", 4294967295},
      {"2147483648", 2147483648},
      {"70000", 70000},
      {"4294967296", std::nullopt},
      {"$100000000", std::nullopt},
      {"-1", std::nullopt},
      {"-4294967295", std::nullopt},
      {"99999999999999999999999999", std::nullopt},
      {"$FFFFFFFFFFFFFFFFFFFF", std::nullopt},
      {"4294967295x", std::nullopt},
  };
  // The 26-digit row is refused at the first digit that takes the magnitude past 4294967295, so
  // the 64-bit sum never overflows.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ReadNumber(c.text, 0, 0xFFFFFFFF), c.value);
  }
}

TEST(SiteRootFolder, AsLinksResolveAgainstIt) {
  const struct {
    const char* folder;
    const char* root;
  } cases[] = {
      {"", ""},
      {".", ""},
      {"./", ""},
      {"public", "public/"},
      {"public/", "public/"},
      {"/public", "public/"},
      {"a\\b", "a/b/"},
      {"a/./b/../c", "a/c/"},
      {"../site", "../site/"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    EXPECT_EQ(SiteRootFolder(c.folder), c.root);
  }
}

TEST(AsksForHelp, AnyPieceOfTheHelpText) {
  for (const char* yes :
       {"/?", "-?", "/h", "-h", "/H", "-H", "/", "-", "?", "h", "H", " ", "h -h"}) {
    EXPECT_TRUE(AsksForHelp(yes)) << yes;
  }
  // "//" is no piece of the help text, which leaves it free to be the option that sets
  // JobListMode.
  for (const char* no : {"/Hx", "/V3", "index.htm", "//", "-x", "hh"}) {
    EXPECT_FALSE(AsksForHelp(no)) << no;
  }
}

}  // namespace
}  // namespace webtrawl
