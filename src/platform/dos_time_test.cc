#include "platform/dos_time.h"

#include <gtest/gtest.h>

namespace webtrawl::platform {
namespace {

// Local dates and times, as DOS keeps them, to the second and back again; each is asked for
// twice, the second time after the one before, so that a conversion remembered from an earlier
// second cannot answer for another.
TEST(DosTimeTest, LocalTimesGoThereAndBackToTheSecond) {
  const struct {
    int year, month, day, hour, minute, second;
  } cases[] = {
      {1980, 1, 1, 0, 0, 0},   {1999, 12, 31, 23, 59, 58}, {2000, 2, 29, 12, 30, 1},
      {2026, 7, 14, 8, 5, 59}, {2026, 7, 14, 8, 6, 0},     {2107, 12, 31, 23, 59, 58},
      {2026, 7, 14, 8, 5, 59}, {1980, 1, 1, 0, 0, 1},
  };
  for (int round = 0; round < 2; ++round) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.year << "-" << c.month << "-" << c.day << " " << c.hour
                                      << ":" << c.minute << ":" << c.second);
      const auto date = static_cast<std::uint16_t>(((c.year - 1980) << 9) | (c.month << 5) | c.day);
      const auto time =
          static_cast<std::uint16_t>((c.hour << 11) | (c.minute << 5) | (c.second / 2));
      const auto centiseconds = static_cast<std::uint8_t>(c.second % 2 * 100 + 37);
      const DosStamp stamp = DosStampOf(TimespecOf(date, time, centiseconds));
      EXPECT_EQ(stamp.date, date);
      EXPECT_EQ(stamp.time, time);
      EXPECT_EQ(stamp.centiseconds, centiseconds);
    }
  }
}

TEST(DosTimeTest, TimesOutsideDosYearsAreHeldAtTheirEnds) {
  timespec early = TimespecOf((1 << 5) | 1, 0);
  early.tv_sec -= 24 * 3600 * 400;
  const DosStamp before = DosStampOf(early);
  EXPECT_EQ(before.date, (1 << 5) | 1);
  EXPECT_EQ(before.time, 0);
  timespec late = TimespecOf(static_cast<std::uint16_t>((127 << 9) | (12 << 5) | 31), 0);
  late.tv_sec += 24 * 3600 * 400;
  const DosStamp after = DosStampOf(late);
  EXPECT_EQ(after.date, (127 << 9) | (12 << 5) | 31);
  EXPECT_EQ(after.time, (23 << 11) | (59 << 5) | 29);
}

}  // namespace
}  // namespace webtrawl::platform
