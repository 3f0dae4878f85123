/*
 * Exercises the handle table with a record that holds nothing of the system and only logs its id
 * when released, so a test can see which records the table let go and in what order. The log is
 * declared before the table, whose destructor still writes to it.
 */
#include "platform/open_files.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/dos_errors.h"

namespace webtrawl::platform {
namespace {

struct Released {
  std::vector<int> ids;
};

// Copies share the `released` pointer, so the table's own copy logs to the test's list. `open`
// stays false here because the table's Add sets it.
struct File {
  FileKind kind = FileKind::kFile;
  bool open = false;
  int id = 0;
  Released* released = nullptr;
  void Release() const {
    if (released != nullptr) released->ids.push_back(id);
  }
};

std::uint16_t Add(OpenFiles<File>& files, File file) {
  Regs r;
  EXPECT_TRUE(files.Add(r, file));
  EXPECT_FALSE(r.carry);
  return r.ax;
}

TEST(OpenFiles, HandlesAreTheLowestFreeFromFive) {
  Released released;
  OpenFiles<File> files;
  EXPECT_EQ(Add(files, {.id = 1, .released = &released}), 5);
  EXPECT_EQ(Add(files, {.id = 2, .released = &released}), 6);
  EXPECT_EQ(Add(files, {.id = 3, .released = &released}), 7);
  // 3 and 4 lie below the first handle; 8 gives index 3, just past the three records.
  for (int none : {0, 1, 2, 3, 4, 8, 0xFFFF}) {
    EXPECT_EQ(files.Find(static_cast<std::uint16_t>(none)), nullptr) << none;
  }
  ASSERT_NE(files.Find(6), nullptr);
  EXPECT_EQ(files.Find(6)->id, 2);
  EXPECT_TRUE(files.Find(6)->open);
  // A back end closes a file by clearing its record; the handle is then free again.
  *files.Find(6) = File();
  EXPECT_EQ(files.Find(6), nullptr);
  // Index 1 is the first record not open, hence 6 again; the next file finds none and is appended
  // as 8.
  EXPECT_EQ(Add(files, {.id = 4, .released = &released}), 6);
  EXPECT_EQ(Add(files, {.id = 5, .released = &released}), 8);
  EXPECT_TRUE(released.ids.empty());
}

TEST(OpenFiles, WhatIsStillOpenIsReleasedAtTheEnd) {
  Released released;
  {
    OpenFiles<File> files;
    Add(files, {.id = 1, .released = &released});
    Add(files, {.id = 2, .released = &released});
    Add(files, {.id = 3, .released = &released});
    *files.Find(6) = File{.id = 2, .released = &released};  // closed: open is false
  }
  // Release follows table order and skips id 2 despite its log pointer, since only `open` counts.
  EXPECT_EQ(released.ids, (std::vector<int>{1, 3}));
}

TEST(OpenFiles, DeviceInformationByKind) {
  OpenFiles<File> files;
  Add(files, {.kind = FileKind::kFile});
  Add(files, {.kind = FileKind::kNull});
  struct Case {
    std::uint16_t handle;
    bool carry;
    std::uint16_t dx;
  };
  for (const Case& c :
       {Case{0, false, 0x80D3}, Case{1, false, 0x80D3}, Case{2, false, 0x80D3},
        Case{5, false, 0x0002}, Case{6, false, 0x8084}, Case{3, true, 0}, Case{7, true, 0}}) {
    SCOPED_TRACE(c.handle);
    Regs r;
    r.ax = 0x4400;
    r.bx = c.handle;
    AnswerDeviceInfo(r, files);
    EXPECT_EQ(r.carry, c.carry);
    // A refused handle returns before DX is set, so only the error code is compared.
    if (c.carry) {
      EXPECT_EQ(r.ax, kBadHandle);
    } else {
      EXPECT_EQ(r.dx, c.dx);
      EXPECT_EQ(r.ax, c.dx);
    }
  }
}

}  // namespace
}  // namespace webtrawl::platform
