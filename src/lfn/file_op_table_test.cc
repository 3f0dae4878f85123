/*
 * Drives the operation table through FileLayer with scripted DOS answers. The tests queue a reply
 * under a service number, call the layer, and compare the services it issued with the state of the
 * entries and the feature bits. They cover the switch to long names, the numbers that SwitchEntry
 * takes, and the return to short names after a refused service. A reply has to be queued before
 * the call it is meant for.
 */
#include "lfn/file_op_table.h"

#include <gtest/gtest.h>

#include <functional>

#include "lfn/file_layer.h"
#include "testing/program_end.h"
#include "testing/scripted_dos.h"
#include "testing/scripted_layer.h"
#include "testing/string_sink.h"

namespace webtrawl::lfn {
namespace {

using webtrawl::testing::ScriptedDos;
using webtrawl::testing::ScriptedLayer;

struct WindowsCase {
  bool answers;  // false: INT 2Fh leaves the registers as they were
  std::uint16_t ax, bx;
  bool long_names;
};

// The cases sit on both sides of the limit: 0394h stays short, 0395h turns long. 8000h is negative
// as a signed 16-bit number, so it stays short too; an unsigned comparison would let it pass.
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
    testing::StringConsole console;
    FileLayer layer(dos, console);
    layer.SelectBackEnd();
    EXPECT_EQ(dos.Log(), std::vector<std::string>{"160A"});
    EXPECT_EQ(layer.LongNameFeatures(), c.long_names ? 0x00FF : 0);
    for (int entry = 0; entry < kEntryCount; ++entry) EXPECT_EQ(layer.IsLong(entry), c.long_names);
    // Both back ends must count the two words of the tail alike.
    EXPECT_EQ(layer.ArgCount(), 2);
  }
}

// 19 is one past the last entry, 18, yet it is accepted without effect. All entries start long, so
// a false stored in the wrong place would show.
TEST(SwitchEntry, NineteenChangesNothingAndRevertTouchesOneEntry) {
  ScriptedLayer t(true);
  t.layer.SwitchEntry(19, false);
  t.layer.RevertToShortName(kEraseFile);
  for (int entry = 0; entry < kEntryCount; ++entry)
    EXPECT_EQ(t.layer.IsLong(entry), entry != kEraseFile) << entry;
  EXPECT_EQ(t.layer.LongNameFeatures(), 0x00FF);
  EXPECT_EQ(t.console.Captured(), "");
}

// 20 and -1 are the nearest numbers outside the accepted 0 to 19. The exit status is 0 even so;
// the message tells the difference.
TEST(SwitchEntry, OtherNumbersEndTheProgramWithUuups) {
  for (int entry : {20, -1}) {
    SCOPED_TRACE(entry);
    ScriptedLayer t(false);
    const ProgramEnded end = webtrawl::testing::EndOf([&] { t.layer.SwitchEntry(entry, true); });
    EXPECT_EQ(end.status, 0);
    EXPECT_EQ(end.output, "Uuups.\r\n");
  }
}

struct FallBackCase {
  const char* what;
  // -1 equals no index in the loop over the entries, so a feature case demands that all 19 stay
  // long.
  int entry;                // the entry that reverts; -1 for a feature
  unsigned feature;         // the feature bit that is cleared; 0 for an entry
  std::uint16_t long_call;  // the service that answers 7100h once
  // Mostly 7100h, but SearchDirList must also revert when AX comes back as 7143h, the service
  // number itself.
  webtrawl::testing::Answer answer;
  std::function<void(FileLayer&)> call;
  // `second` lacks the refused call, which shows that the long form is not tried again.
  std::vector<std::string> first, second;  // the services of the first and a later call
};

// Each operation that meets an unsupported service completes the call with its short form and
// keeps that form; nothing else changes.
TEST(FallBack, UnsupportedRevertsOnlyItsOwnEntryOrFeature) {
  using webtrawl::testing::Fail;
  using webtrawl::testing::Unsupported;
  // No open runs here, so the handle is set by hand for the services that take one (71A6h, 5700h,
  // 5701h). Binding issues no service and adds nothing to the lists.
  auto file = [](FileLayer& l) {
    BinaryFile f;
    l.AssignBinary(f, "a.htm");
    f.handle = 5;
    return f;
  };
  // A fallback starts the operation over: ChangeDir issues 0Eh and 19h, is refused at 713Bh, and
  // its short form issues 0Eh and 19h again before 3Bh. A cleared feature still goes through the
  // table, so FullPath keeps using 7147h and 713Bh.
  const FallBackCase cases[] = {
      {"MakeDir",
       kMakeDir,
       0,
       0x7139,
       Unsupported(),
       [](FileLayer& l) { l.MakeDir("d"); },
       {"7139", "39"},
       {"39"}},
      {"RemoveDir",
       kRemoveDir,
       0,
       0x713A,
       Unsupported(),
       [](FileLayer& l) { l.RemoveDir("d"); },
       {"713A", "3A"},
       {"3A"}},
      {"ChangeDir",
       kChangeDir,
       0,
       0x713B,
       Unsupported(),
       [](FileLayer& l) { l.ChangeDir("d:\\web"); },
       {"0E", "19", "713B", "0E", "19", "3B"},
       {"0E", "19", "3B"}},
      {"CurrentDir",
       kCurrentDir,
       0,
       0x7147,
       Unsupported(),
       [](FileLayer& l) {
         std::string dir;
         l.CurrentDir(0, dir);
         EXPECT_EQ(dir, "C:\\");
       },
       {"19", "7147", "19", "47"},
       {"19", "47"}},
      {"RenameFile",
       kRenameFile,
       0,
       0x7156,
       Unsupported(),
       [&](FileLayer& l) {
         BinaryFile f = file(l);
         l.RenameFile(f, "b.htm");
         EXPECT_EQ(f.name, "b.htm");
       },
       {"7156", "56"},
       {"56"}},
      {"GetAttributes",
       kGetAttributes,
       0,
       0x7143,
       Unsupported(),
       [&](FileLayer& l) {
         std::uint16_t attributes = 0;
         l.GetAttributes(file(l), attributes);
         EXPECT_EQ(attributes, 0x20);
       },
       {"7143", "4300"},
       {"4300"}},
      {"SetAttributes",
       kSetAttributes,
       0,
       0x7143,
       Unsupported(),
       [&](FileLayer& l) { l.SetAttributes(file(l), 1); },
       {"7143", "4301"},
       {"4301"}},
      {"GetTimeStamp at 71A6h",
       kGetTimeStamp,
       0,
       0x71A6,
       Unsupported(),
       [&](FileLayer& l) {
         std::uint32_t time = 1;
         l.GetTimeStamp(file(l), time);
       },
       {"71A6", "5700"},
       {"5700"}},
      {"GetTimeStamp at 71A7h",
       kGetTimeStamp,
       0,
       0x71A7,
       Unsupported(),
       [&](FileLayer& l) {
         // 71A6h succeeds here and the following 71A7h is refused. A refusal at either step
         // reverts the same entry, and 5700h then serves alone.
         std::uint32_t time = 1;
         l.GetTimeStamp(file(l), time);
       },
       {"71A6", "71A7", "5700"},
       {"5700"}},
      {"SetTimeStamp",
       kSetTimeStamp,
       0,
       0x7143,
       Unsupported(),
       [&](FileLayer& l) { l.SetTimeStamp(file(l), 0x12345678); },
       {"7143", "5701"},
       {"5701"}},
      {"SearchDirList 7100h",
       kSearchDirList,
       0,
       0x7143,
       Unsupported(),
       [](FileLayer& l) { EXPECT_EQ(l.SearchDirList("a.exe", "c:\\bin"), "a.exe"); },
       {"7143", "4300"},
       {"4300"}},
      {"SearchDirList 7143h",
       kSearchDirList,
       0,
       0x7143,
       Fail(0x7143),
       [](FileLayer& l) { EXPECT_EQ(l.SearchDirList("a.exe", "c:\\bin"), "a.exe"); },
       {"7143", "4300"},
       {"4300"}},
      {"LongPath",
       -1,
       kLongPathFeature,
       0x7160,
       Unsupported(),
       [](FileLayer& l) { EXPECT_EQ(l.LongPath("x.htm"), ""); },
       {"7160", "19", "7147", "4E"},
       {"19", "7147", "4E"}},
      {"FullPath",
       -1,
       kFullPathFeature,
       0x7160,
       Unsupported(),
       [](FileLayer& l) { EXPECT_EQ(l.FullPath("x.htm"), "C:\\x.htm"); },
       {"7160", "19", "7147", "19", "7147", "0E", "19", "713B"},
       {"19", "7147", "19", "7147", "0E", "19", "713B"}},
  };
  for (const FallBackCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedLayer t(true);
    t.dos.Queue(c.long_call, c.answer);
    c.call(t.layer);
    EXPECT_EQ(t.Services(), c.first);
    // The layer is kept and only its log emptied, so the second call meets the table as the first
    // left it.
    t.dos.ClearLog();
    c.call(t.layer);
    EXPECT_EQ(t.Services(), c.second);
    for (int entry = 0; entry < kEntryCount; ++entry)
      EXPECT_EQ(t.layer.IsLong(entry), entry != c.entry) << kOperationNames[entry];
    // For LongPath, 00FFh without 40h leaves 00BFh; an entry case has feature 0 and expects 00FFh
    // unchanged.
    EXPECT_EQ(t.layer.LongNameFeatures(), 0x00FF & ~c.feature);
  }
}

}  // namespace
}  // namespace webtrawl::lfn
