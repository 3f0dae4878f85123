#include "common/large_pages.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace webtrawl {
namespace {

struct Counted {
  static inline int alive = 0;
  Counted() { ++alive; }
  ~Counted() { --alive; }
  std::uint64_t value = 7;
};

// Each element is made as T() is and unmade with its array, whether the array is small, nearly a
// large page (which it then starts) or several; a moved array is empty, and what it held stays
// where it was.
TEST(LargeArray, MakesEachElementAndUnmakesItWithItsArray) {
  for (const std::size_t bytes : {std::size_t{64}, kLargePage - kLargePage / 16 - 64,
                                  kLargePage - kLargePage / 16, kLargePage, 3 * kLargePage + 8}) {
    SCOPED_TRACE(bytes);
    const std::size_t count = bytes / sizeof(Counted);
    {
      LargeArray<Counted> array(count);
      ASSERT_EQ(array.size(), count);
      EXPECT_EQ(Counted::alive, static_cast<int>(count));
      EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&array[0]) % kLineAlignment, 0u);
      if (bytes >= kLargePage - kLargePage / 16) {
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(&array[0]) % kLargePage, 0u);
      }
      EXPECT_EQ(array[0].value, 7u);
      EXPECT_EQ(array[count - 1].value, 7u);
      array[count - 1].value = 9;
      Counted* const first = &array[0];
      LargeArray<Counted> moved = std::move(array);
      EXPECT_TRUE(array.empty());  // NOLINT(bugprone-use-after-move): what it holds is the point
      EXPECT_EQ(&moved[0], first);
      EXPECT_EQ(moved[count - 1].value, 9u);
      LargeArray<Counted> replaced(1);
      replaced = std::move(moved);
      EXPECT_EQ(Counted::alive, static_cast<int>(count));
      EXPECT_EQ(replaced.size(), count);
    }
    EXPECT_EQ(Counted::alive, 0);
  }
  LargeArray<Counted> none(0);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(Counted::alive, 0);
}

}  // namespace
}  // namespace webtrawl
