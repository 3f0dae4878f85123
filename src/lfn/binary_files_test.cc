/*
 * Tests binary files, creation, erasing and the directory search against a scripted platform. A
 * queued answer is used up by the next call of its service; without one the fake falls back on its
 * own, where opens succeed with handles from 5 upward and searches find nothing. The log, the
 * calls and the service list then show what reached the platform and in which order. Most tests
 * check this trace as well as the state left in the file or record, since a fallback can be seen
 * only there.
 */
#include "lfn/files.h"

#include <gtest/gtest.h>

#include "lfn/file_layer.h"
#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using Log = std::vector<std::string>;
using webtrawl::testing::Answer;
using webtrawl::testing::Fail;
using webtrawl::testing::Found;
using webtrawl::testing::FoundShort;
using webtrawl::testing::ScriptedLayer;
using webtrawl::testing::Unsupported;

// When the platform lacks the extended open, that one operation must turn to short names while the
// others stay long.
TEST(OpenBinary, UnsupportedExtendedOpenRevertsOnlyThatOperation) {
  ScriptedLayer t(true);
  t.dos.Queue(0x716C, Unsupported());
  BinaryFile f;
  t.layer.AssignBinary(f, "a.htm");
  t.layer.OpenBinary(f, 1);
  EXPECT_EQ(t.layer.IoResult(), 0);
  EXPECT_EQ(f.mode, FileMode::kInOut);
  EXPECT_EQ(f.handle, 5);
  EXPECT_EQ(f.record_size, 1);
  t.layer.OpenBinary(f, 1);  // still open: closed first
  t.layer.EraseFile(f);
  FindRecord rec;
  t.layer.FindFirst("a.htm", 0x37, rec);
  // The first open tries 716Ch and falls back to 3Dh. The second closes handle 5 and goes straight
  // to 3Dh, while erase and search still use their long services.
  EXPECT_EQ(t.dos.Log(), (Log{"716C BX=0020 CX=0000 DX=0001 DI=0000 \"a.htm\"",
                              "3D AL=00 \"a.htm\"", "3E BX=0005", "3D AL=00 \"a.htm\"",
                              "7141 SI=0000 \"a.htm\"", "714E CX=0037 SI=0001 \"a.htm\""}));
  for (int entry = 0; entry < kEntryCount; ++entry)
    EXPECT_EQ(t.layer.IsLong(entry), entry != kOpenBinary) << entry;
  // Reverting an entry changes the table only; the feature bits all stay set.
  EXPECT_EQ(t.layer.LongNameFeatures(), 0x00FF);
}

TEST(OpenBinary, AnOpenFileIsClosedFirst) {
  ScriptedLayer t(true);
  BinaryFile f;
  t.layer.AssignBinary(f, "a.htm");
  t.layer.OpenBinary(f, 1);
  t.layer.OpenBinary(f, 2);
  EXPECT_EQ(t.layer.IoResult(), 0);
  EXPECT_EQ(f.handle, 6);
  EXPECT_EQ(f.record_size, 2);
  // Only one close appears, between the two opens; handle 6 shows that the file took over the new
  // handle.
  EXPECT_EQ(t.Services(), (Log{"716C", "3E", "716C"}));
  EXPECT_EQ(t.dos.Log()[1], "3E BX=0005");
}

TEST(OpenBinary, AccessAndSharingByteFromFileOpenMode) {
  // Each pair is FileOpenMode and the BX expected for it. In 42h the sharing bits 40h are dropped
  // and 10h is set for read and write, giving 12h; 03h has no sharing rule and passes unchanged.
  const std::pair<std::uint8_t, std::uint16_t> cases[] = {{0x00, 0x20}, {0x01, 0x31}, {0x02, 0x12},
                                                          {0x03, 0x03}, {0x42, 0x12}, {0x80, 0xA0}};
  for (auto [mode, bx] : cases) {
    SCOPED_TRACE(::testing::Message() << "FileOpenMode " << int{mode});
    ScriptedLayer t(true);
    t.layer.FileOpenMode = mode;
    BinaryFile f;
    t.layer.AssignBinary(f, "a");
    t.layer.OpenBinary(f, 1);
    EXPECT_EQ(t.dos.Calls().back().regs.bx, bx);
    // The access byte is worked out on a copy, so the caller's setting survives the open.
    EXPECT_EQ(t.layer.FileOpenMode, mode);
  }
}

TEST(OpenBinary, FailureLeavesTheCodeAndTheFileClosed) {
  ScriptedLayer t(true);
  t.dos.Queue(0x716C, Fail(3));
  BinaryFile f;
  t.layer.AssignBinary(f, "x\\a.htm");
  t.layer.OpenBinary(f, 1);
  EXPECT_EQ(t.layer.IoResult(), 3);
  EXPECT_EQ(t.layer.IoResult(), 0);  // reading clears it
  EXPECT_EQ(f.mode, FileMode::kClosed);
  // An ordinary failure must not switch the operation to short names; only the answer
  // "unsupported" does.
  EXPECT_TRUE(t.layer.IsLong(kOpenBinary));
}

// A name to bind, the text expected in the name field, and whether the full name must be kept
// beside it.
struct BindCase {
  bool long_names;
  std::string name;
  std::string field;
  bool keeps_long;
};

TEST(AssignBinary, NameFieldAndTheNameThePlatformGets) {
  const std::string n79(79, 'n');
  const std::string example =
      "C:\\web site\\a directory with a rather long name\\another one\\page with a long name.html";
  // The example has to be longer than the 79 characters of the field, or it would not reach the
  // shortened form.
  ASSERT_EQ(example.size(), 86u);
  // The first two names sit on either side of the limit: 79 characters are stored whole, while 3 +
  // 77 = 80 are shortened to 7 + 72 = 79. With short names the field is simply the first 79
  // characters.
  const BindCase cases[] = {
      {true, n79, n79, false},
      {true, "c:\\" + std::string(77, 'm'), "C:\\...\\" + std::string(72, 'm'), true},
      {true, example, "C:\\...\\page with a long name.html", true},
      {true, std::string(90, 'n'), "E:\\...\\" + std::string(72, 'n'), true},  // drive 19h
      {true, "d:" + std::string(90, 'p'), "D:\\...\\" + std::string(72, 'p'), true},
      {false, example, example.substr(0, 79), false},
  };
  for (const BindCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptedLayer t(c.long_names);
    t.dos.SetDefault(0x19, webtrawl::testing::Ax(4));  // E:
    BinaryFile f;
    // Leftovers of an earlier binding, which must all be gone afterwards.
    f.mode = FileMode::kInOut;
    f.handle = 9;
    f.long_name = "old";
    t.layer.AssignBinary(f, c.name);
    EXPECT_EQ(t.layer.IoResult(), 0);
    EXPECT_EQ(f.mode, FileMode::kClosed);
    EXPECT_EQ(f.handle, 0);
    EXPECT_EQ(f.name, c.field);
    EXPECT_EQ(f.long_name, c.keeps_long ? c.name : "");
    t.layer.OpenBinary(f, 1);
    const auto& call = t.dos.Calls().back();
    // The extended open takes the name in DS:SI and the classic one in DS:DX. The platform must
    // get the full name where one was kept, not the display form.
    EXPECT_EQ(c.long_names ? call.ds_si : call.ds_dx, c.keeps_long ? c.name : c.field);
  }
}

// A scripted answer to the extended open, with the result code and the services that must follow
// from it.
struct CreateCase {
  const char* what;
  Answer open;
  int result;
  std::vector<std::string> services;
};

// Binary files and text files are created the same way: one extended open that truncates or
// creates, with nothing erased first, so that what stands under the name is never replaced.
TEST(Create, TruncatesOrCreatesInOneCallAndFileExistsIsAccessDenied) {
  const CreateCase cases[] = {
      {"created", {}, 0, {"716C"}},
      {"open 50h", Fail(0x50), 5, {"716C"}},
      {"open 5", Fail(5), 5, {"716C"}},
      {"open 3", Fail(3), 3, {"716C"}},
      {"open unsupported", Unsupported(), 0, {"716C", "3C"}},
  };
  for (bool text : {false, true}) {
    for (const CreateCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.what << (text ? " text" : " binary"));
      ScriptedLayer t(true);
      // The first case queues nothing, because the fake's own answer is already a success.
      if (c.open.carry) t.dos.Queue(0x716C, c.open);
      bool open;
      if (text) {
        TextFile f;
        t.layer.AssignText(f, "list.txt");
        t.layer.Rewrite(f);
        open = f.mode == FileMode::kOutput;
      } else {
        BinaryFile f;
        t.layer.AssignBinary(f, "out.bin");
        t.layer.CreateBinary(f, 1);
        open = f.mode == FileMode::kInOut;
      }
      EXPECT_EQ(t.layer.IoResult(), c.result);
      EXPECT_EQ(open, c.result == 0);
      EXPECT_EQ(t.Services(), c.services);
      const bool reverted = c.services.back() == "3C";
      // Creating a text file depends on the entry for binding text, so that is the one that
      // reverts; a binary file has an entry of its own for creating.
      EXPECT_EQ(t.layer.IsLong(text ? kAssignText : kCreateBinary), !reverted);
      const auto& create = t.dos.Calls()[0].regs;
      EXPECT_EQ(create.dx, 0x12);
      // Text is opened for writing with reading denied, 31h. The binary byte comes from
      // FileOpenMode, which is 0 here, and so is 20h.
      EXPECT_EQ(create.bx, text ? 0x31 : 0x20);
    }
  }
}

TEST(CloseBinary, NotOpenGives103AndLowHandlesStayOpen) {
  ScriptedLayer t(true);
  BinaryFile f;
  t.layer.AssignBinary(f, "a");
  t.layer.CloseBinary(f);
  EXPECT_EQ(t.layer.IoResult(), 103);
  // Mode and handle are set by hand, since the fake's opens do not give out handles below 5.
  f.mode = FileMode::kInOut;
  f.handle = 4;
  t.layer.CloseBinary(f);
  EXPECT_EQ(t.layer.IoResult(), 0);
  EXPECT_EQ(f.mode, FileMode::kClosed);
  t.dos.Queue(0x3E, Fail(6));
  f.mode = FileMode::kInOut;
  f.handle = 5;
  t.layer.CloseBinary(f);
  EXPECT_EQ(t.layer.IoResult(), 6);
  // The failed close still marks the file as closed, so its handle is not used again.
  EXPECT_EQ(f.mode, FileMode::kClosed);
  // Neither the file that was not open nor handle 4 reached the platform.
  EXPECT_EQ(t.dos.Log(), Log{"3E BX=0005"});
}

TEST(BlockRead, DeliversTheContentThroughTheHandle) {
  ScriptedLayer t(true);
  t.dos.SetContent(5, std::string(40000, 'x'));
  BinaryFile f;
  t.layer.AssignBinary(f, "big.htm");
  t.layer.OpenBinary(f, 1);
  std::vector<char> block(16384);
  std::vector<std::uint16_t> got;
  std::uint16_t n;
  do {
    n = t.layer.BlockRead(f, block.data(), 16384);
    got.push_back(n);
  } while (n != 0);
  // 40,000 bytes come as two full blocks of 16,384 and a rest of 7,232; the 0 marks the end.
  EXPECT_EQ(got, (std::vector<std::uint16_t>{16384, 16384, 7232, 0}));
  EXPECT_EQ(t.dos.Log()[1], "3F BX=0005 CX=4000");
  t.dos.Queue(0x3F, Fail(5));
  EXPECT_EQ(t.layer.BlockRead(f, block.data(), 16384), 0);
  EXPECT_EQ(t.layer.IoResult(), 5);
  t.layer.CloseBinary(f);
  // After the close the old handle number is still in f, so the mode has to stop the read; 103 is
  // the code for a file that is not open.
  EXPECT_EQ(t.layer.BlockRead(f, block.data(), 16384), 0);
  EXPECT_EQ(t.layer.IoResult(), 103);
}

TEST(FindFirst, LongSearchReadsTheFindDataAndFindCloseClosesOnce) {
  ScriptedLayer t(true);
  const std::string name = "page with a long name.html";
  t.dos.Queue(0x714E, Found(7, 0x21, 0xAABBCCDD, 123456, name));
  FindRecord rec;
  t.layer.FindFirst(name, 0x37, rec);
  EXPECT_EQ(t.layer.LastDosError(), 0);
  EXPECT_EQ(rec.search_handle, 7);
  EXPECT_EQ(rec.attribute, 0x21);
  EXPECT_EQ(rec.time, 0xAABBCCDDu);
  EXPECT_EQ(rec.size, 123456u);
  EXPECT_EQ(rec.name, name);
  // The reserved bytes belong to the short search, and the long one leaves them zero.
  EXPECT_EQ(rec.reserved, (std::array<std::uint8_t, 21>{}));
  t.layer.FindClose(rec);
  // The first close sets the handle to 0, so this one must not reach the platform; the log below
  // has a single 71A1h.
  t.layer.FindClose(rec);
  EXPECT_EQ(rec.search_handle, 0);
  EXPECT_EQ(t.dos.Log(), (Log{"714E CX=0037 SI=0001 \"" + name + "\"", "71A1 BX=0007"}));

  const FindRecord before = rec;
  t.layer.FindFirst("missing", 0x37, rec);  // the fake finds nothing: 2
  EXPECT_EQ(t.layer.LastDosError(), 2);
  // A failed search leaves the previous result in the record, so callers have to look at the error
  // first.
  EXPECT_EQ(rec.name, before.name);
  EXPECT_EQ(rec.attribute, before.attribute);
}

// The mask goes to CL as given, with CH 0; the short search takes it in CX.
TEST(FindFirst, PassesTheMaskItIsGiven) {
  for (std::uint8_t mask : std::initializer_list<std::uint8_t>{0x00, 0x16, 0x3F, 0xFF}) {
    SCOPED_TRACE(int{mask});
    ScriptedLayer t(true);
    t.dos.Queue(0x714E, Unsupported());
    FindRecord rec;
    t.layer.FindFirst("a.htm", mask, rec);
    t.layer.FindFirst("a.htm", mask, rec);
    // The first search makes two calls, the long one and its fallback; the second goes straight to
    // the short service.
    ASSERT_EQ(t.dos.Calls().size(), 3u);
    EXPECT_EQ(t.dos.Calls()[0].regs.cx, mask);
    EXPECT_EQ(t.dos.Calls()[1].regs.cx, mask);
    EXPECT_EQ(t.dos.Calls()[2].regs.cx, mask);
  }
}

TEST(FindFirst, UnsupportedSearchTurnsToTheShortSearchForGood) {
  ScriptedLayer t(true);
  t.dos.Queue(0x714E, Unsupported());
  t.dos.Queue(0x4E, FoundShort(0x10, 0x12345678, 0, "SUB"));
  FindRecord rec;
  rec.search_handle = 9;
  // The long service gets all 85 characters and the short one only 79, as the log at the end
  // shows.
  t.layer.FindFirst(std::string(85, 's'), 0x37, rec);
  EXPECT_EQ(t.layer.LastDosError(), 0);
  EXPECT_EQ(rec.attribute, 0x10);
  EXPECT_EQ(rec.time, 0x12345678u);
  EXPECT_EQ(rec.name, "SUB");
  EXPECT_EQ(rec.reserved[0], 1);  // the platform's search state
  EXPECT_EQ(rec.reserved[20], 21);
  EXPECT_EQ(rec.search_handle, 9);  // untouched by the short search
  // Only the bit for the search, 04h, is gone from 00FFh.
  EXPECT_EQ(t.layer.LongNameFeatures(), 0x00FB);
  // Handle 9 would be high enough to close, but with the search bit cleared no call is made.
  t.layer.FindClose(rec);  // nothing to close without the long search
  t.layer.FindFirst("sub", 0x37, rec);
  EXPECT_EQ(t.layer.LastDosError(), 2);
  EXPECT_EQ(t.dos.Log(),
            (Log{"714E CX=0037 SI=0001 \"" + std::string(85, 's') + "\"",
                 "4E CX=0037 \"" + std::string(79, 's') + "\"", "4E CX=0037 \"sub\""}));
}

TEST(FindClose, IgnoresFailuresButUnsupported) {
  ScriptedLayer t(true);
  FindRecord rec;
  rec.search_handle = 4;
  t.layer.FindClose(rec);  // below 5: no search of ours
  rec.search_handle = 7;
  // The two answers are used in turn: the first close fails with 6 and changes nothing, the second
  // finds the service missing and clears the search bit.
  t.dos.Queue(0x71A1, Fail(6));
  t.dos.Queue(0x71A1, Unsupported());
  t.layer.FindClose(rec);
  EXPECT_EQ(rec.search_handle, 7);
  EXPECT_EQ(t.layer.LongNameFeatures(), 0x00FF);
  t.layer.FindClose(rec);
  EXPECT_EQ(t.layer.LongNameFeatures(), 0x00FB);
  // With the bit cleared this close makes no call, though the record still holds handle 7.
  t.layer.FindClose(rec);
  EXPECT_EQ(t.dos.Log(), (Log{"71A1 BX=0007", "71A1 BX=0007"}));
}

}  // namespace
}  // namespace webtrawl::lfn
