#include "lfn/file_op_table.h"

#include <gtest/gtest.h>

#include "lfn/file_layer.h"
#include "testing/scripted_dos.h"
#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using webtrawl::testing::ScriptedDos;
using webtrawl::testing::ScriptedLayer;

struct WindowsCase {
  bool answers;  // false: INT 2Fh leaves the registers as they were
  std::uint16_t ax, bx;
  bool longNames;
};

TEST(SelectBackEnd, LongNamesOnlyForAxZeroAndVersion0395OrLater) {
  const WindowsCase cases[] = {
      {true, 0, 0x0394, false}, {true, 0, 0x0395, true},  {true, 0, 0x0400, true},
      {true, 1, 0x0400, false}, {true, 0, 0x8000, false},  // below 0395h when signed
      {false, 0, 0, false},
  };
  for (const WindowsCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << std::hex << "AX " << c.ax << " BX " << c.bx);
    ScriptedDos dos;
    if (c.answers) {
      webtrawl::testing::Answer a = webtrawl::testing::Ax(c.ax);
      a.bx = c.bx;
      dos.Queue(0x160A, a);
    }
    dos.SetTail(" one two");
    Console console;
    FileLayer layer(dos, console);
    layer.SelectBackEnd();
    EXPECT_EQ(dos.Log(), std::vector<std::string>{"160A"});
    EXPECT_EQ(layer.LongNameFeatures(), c.longNames ? 0x00FF : 0);
    for (int entry = 0; entry < kEntryCount; ++entry) EXPECT_EQ(layer.IsLong(entry), c.longNames);
    EXPECT_EQ(layer.ArgCount(), 2);
  }
}

TEST(SwitchEntry, NineteenChangesNothingAndRevertTouchesOneEntry) {
  ScriptedLayer t(true);
  t.layer.SwitchEntry(19, false);
  t.layer.RevertToShortName(kEraseFile);
  for (int entry = 0; entry < kEntryCount; ++entry)
    EXPECT_EQ(t.layer.IsLong(entry), entry != kEraseFile) << entry;
  EXPECT_EQ(t.layer.LongNameFeatures(), 0x00FF);
  EXPECT_EQ(t.console.Captured(), "");
}

TEST(SwitchEntryDeathTest, OtherNumbersEndTheProgramWithUuups) {
  for (int entry : {20, -1}) {
    SCOPED_TRACE(entry);
    EXPECT_EXIT(
        {
          ScriptedLayer t(false);
          t.layer.SwitchEntry(entry, true);
        },
        ::testing::ExitedWithCode(0), "^Uuups\\.\r\n$");
  }
}

}  // namespace
}  // namespace webtrawl::lfn
