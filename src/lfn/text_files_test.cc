/*
 * Drives text files through a FileLayer whose DOS services are scripted, and compares the logged
 * calls, the error codes and the file's mode. Answers are queued per service before the call that
 * uses them, and a service with none queued succeeds, an open giving handle 5. IoResult hands out
 * the pending error and clears it, so each check of it also prepares the next step. Several tests
 * run with long and with short names, since the two open steps must behave alike there.
 */
#include <gtest/gtest.h>

#include "lfn/file_layer.h"
#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using Log = std::vector<std::string>;
using webtrawl::testing::Answer;
using webtrawl::testing::ScriptedLayer;
using webtrawl::testing::Unsupported;

TEST(TextFile, EmptyNameWritesToHandleOneAfterEveryWriteStatement) {
  for (bool long_names : {true, false}) {
    SCOPED_TRACE(long_names ? "long names" : "short names");
    ScriptedLayer t(long_names);
    TextFile f;
    t.layer.AssignText(f, "");
    t.layer.Rewrite(f);
    t.layer.Write(f, "Test ");
    t.layer.WriteLine(f, "a.htm");
    t.layer.Close(f);
    EXPECT_EQ(t.layer.IoResult(), 0);
    // "Test " is 5 bytes and "a.htm" with CR LF is 7; the write of 0 bytes comes from Close with
    // an empty buffer. No 3E follows, because handle 1 is not closed.
    EXPECT_EQ(t.dos.Log(), (Log{"4400 BX=0001", "40 BX=0001 CX=0005 \"Test \"",
                                "40 BX=0001 CX=0007 \"a.htm\\r\\n\"", "40 BX=0001 CX=0000 \"\""}));
    EXPECT_EQ(f.mode, FileMode::kClosed);
  }
}

TEST(TextFile, NamedFileIsWrittenInBlocksOfItsBuffer) {
  ScriptedLayer t(true);
  TextFile f;
  t.layer.AssignText(f, "list.txt");
  t.layer.Rewrite(f);
  t.layer.WriteLine(f, std::string(130, 'x'));
  // Of the 132 bytes of the line, 128 fill the buffer and go out at once; the last x's and the CR
  // LF wait for Close.
  EXPECT_EQ(t.dos.Written(5), std::string(128, 'x'));
  t.layer.Close(f);
  EXPECT_EQ(t.layer.IoResult(), 0);
  EXPECT_EQ(t.dos.Written(5), std::string(130, 'x') + "\r\n");
  EXPECT_EQ(t.Services(), (Log{"716C", "40", "40", "3E"}));
}

TEST(TextFile, ShortWriteGives101) {
  ScriptedLayer t(true);
  TextFile f;
  t.layer.AssignText(f, "list.txt");
  t.layer.Rewrite(f);
  t.layer.WriteLine(f, "Test a.htm");
  // The line has 12 bytes with its CR LF, so 3 written is a success that falls short.
  Answer short_write;
  short_write.written = 3;
  // Can be queued this late because the line fits the buffer: the first write to the file is the
  // one that Close makes.
  t.dos.Queue(0x40, short_write);
  t.layer.Close(f);
  EXPECT_EQ(t.layer.IoResult(), 101);
  EXPECT_EQ(f.mode, FileMode::kClosed);
}

TEST(TextFile, AppendOpensExistingAndSeeksToTheEnd) {
  ScriptedLayer t(true);
  TextFile f;
  t.layer.AssignText(f, "list.txt");
  t.layer.Append(f);
  EXPECT_EQ(t.layer.IoResult(), 0);
  EXPECT_EQ(f.mode, FileMode::kOutput);
  // DX=0001 opens an existing file and creates none; AL=02 with a zero offset moves to the end.
  EXPECT_EQ(t.dos.Log(), (Log{"716C BX=0031 CX=0000 DX=0001 DI=0000 \"list.txt\"",
                              "42 AL=02 BX=0005 CX=0000 DX=0000"}));
}

struct TextAccessCase {
  std::uint8_t file_open_mode;
  std::uint16_t input, output;  // BX of 716Ch; appending takes the output byte
};

// The text driver keeps bits 2, 3 and 7 of FileOpenMode and puts its own access and sharing in
// place of the rest.
TEST(TextFile, AccessByteKeepsBits2To3And7OfFileOpenMode) {
  // 0x73 has none of the kept bits and gives the same bytes as 0x00; 0xFF keeps 0x8C, which makes
  // 0xAC and 0xBD.
  const TextAccessCase cases[] = {
      {0x00, 0x20, 0x31}, {0x80, 0xA0, 0xB1}, {0x0C, 0x2C, 0x3D},
      {0x73, 0x20, 0x31}, {0xFF, 0xAC, 0xBD},
  };
  for (const TextAccessCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "FileOpenMode " << std::hex << int{c.file_open_mode});
    ScriptedLayer t(true);
    t.layer.FileOpenMode = c.file_open_mode;
    for (auto open : {&FileLayer::Reset, &FileLayer::Rewrite, &FileLayer::Append}) {
      TextFile f;
      t.layer.AssignText(f, "list.txt");
      (t.layer.*open)(f);
      EXPECT_EQ(t.layer.IoResult(), 0);
      t.layer.Close(f);
    }
    std::vector<std::uint16_t> bx;
    // The seeks, writes and closes of the three rounds are in the log as well, so only the opens
    // are picked out.
    for (const auto& call : t.dos.Calls()) {
      if (call.text.starts_with("716C")) bx.push_back(call.regs.bx);
    }
    EXPECT_EQ(bx, (std::vector<std::uint16_t>{c.input, c.output, c.output}));
    // The inherited bits are worked out in a copy; the caller's setting must survive the opens.
    EXPECT_EQ(t.layer.FileOpenMode, c.file_open_mode);
  }
}

// A failed seek to the end fails the append: its code, and the file is not open.
TEST(TextFile, AppendWhoseSeekFailsIsNotOpen) {
  for (bool long_names : {true, false}) {
    SCOPED_TRACE(long_names ? "long names" : "short names");
    ScriptedLayer t(long_names);
    t.dos.Queue(0x42, webtrawl::testing::Fail(6));
    TextFile f;
    t.layer.AssignText(f, "list.txt");
    t.layer.Append(f);
    EXPECT_EQ(t.layer.IoResult(), 6);
    EXPECT_EQ(f.mode, FileMode::kClosed);
    // The refused write must set its own code, as the 6 was cleared by the check above.
    t.layer.WriteLine(f, "x");
    EXPECT_EQ(t.layer.IoResult(), 103);
    // The log ends with the seek, which shows that the refused line reached no service.
    EXPECT_EQ(t.Services(), (Log{long_names ? "716C" : "3D", "42"}));
  }
}

// The flush after a write statement waits while an error is pending; the bytes stay in the
// buffer and go with the next flush.
TEST(TextFile, NoFlushWhileAnErrorIsPending) {
  ScriptedLayer t(true);
  TextFile f;
  t.layer.AssignText(f, "");
  t.layer.Rewrite(f);
  BinaryFile closed;
  t.layer.CloseBinary(closed);  // 103 pending
  // Drops the device query that opening standard output made, so the log shows writes alone.
  t.dos.ClearLog();
  t.layer.Write(f, "a");
  EXPECT_TRUE(t.dos.Log().empty());
  EXPECT_EQ(t.layer.IoResult(), 103);
  t.layer.WriteLine(f, "b");
  // Reading the 103 cleared it, so this statement flushes: the "a" held back and "b" with its CR
  // LF go out as one write of 4 bytes.
  EXPECT_EQ(t.dos.Log(), Log{"40 BX=0001 CX=0004 \"ab\\r\\n\""});
}

TEST(TextFile, UnsupportedOpenRevertsAssignTextAndOpensWithShortServices) {
  ScriptedLayer t(true);
  t.dos.Queue(0x716C, Unsupported());
  TextFile f;
  t.layer.AssignText(f, "list.txt");
  t.layer.Reset(f);
  EXPECT_EQ(t.layer.IoResult(), 0);
  EXPECT_EQ(f.mode, FileMode::kInput);
  EXPECT_EQ(f.handle, 5);
  // The revert holds for the layer and not just for this file, so the next assignment picks the
  // short open step from the start.
  EXPECT_FALSE(t.layer.IsLong(kAssignText));
  TextFile g;
  t.layer.AssignText(g, "other.txt");
  EXPECT_EQ(g.open_step, TextStep::kShortOpen);
  // One request gives two opens: the extended one, answered as unsupported, then the classic one
  // with read access.
  EXPECT_EQ(t.dos.Log(),
            (Log{"716C BX=0020 CX=0000 DX=0001 DI=0000 \"list.txt\"", "3D AL=00 \"list.txt\""}));
}

// Nothing reads a text file through the layer: one opened for input takes no write and closes
// with the close step alone.
TEST(TextFile, InputFileOpensAndClosesOnly) {
  ScriptedLayer t(true);
  TextFile f;
  t.layer.AssignText(f, "list.txt");
  t.layer.Reset(f);
  EXPECT_EQ(f.mode, FileMode::kInput);
  EXPECT_EQ(f.in_out_step, TextStep::kNone);
  t.layer.WriteLine(f, "x");
  EXPECT_EQ(t.layer.IoResult(), 103);
  t.layer.Close(f);
  EXPECT_EQ(t.layer.IoResult(), 0);
  EXPECT_EQ(f.mode, FileMode::kClosed);
  // No 40 stands between the open and the close, since closing an input file skips the write step.
  EXPECT_EQ(t.dos.Log(), (Log{"716C BX=0020 CX=0000 DX=0001 DI=0000 \"list.txt\"", "3E BX=0005"}));
}

TEST(TextFile, WrongModesGive102And103) {
  ScriptedLayer t(true);
  TextFile f;
  t.layer.AssignText(f, "list.txt");
  t.layer.Close(f);
  EXPECT_EQ(t.layer.IoResult(), 103);
  t.layer.Write(f, "x");
  EXPECT_EQ(t.layer.IoResult(), 103);
  // Set by hand: an open leaves this mode behind neither on success nor on failure, so no sequence
  // of calls here would reach the 102.
  f.mode = FileMode::kInOut;
  t.layer.Rewrite(f);
  EXPECT_EQ(t.layer.IoResult(), 102);
  // Each of the three calls is turned down on the mode alone, before any service is asked.
  EXPECT_TRUE(t.dos.Log().empty());
}

TEST(TextFile, ShortDriverFlushesOutputToADevice) {
  ScriptedLayer t(false);
  // Bit 0x80 of DX marks the handle as a device, which makes the short driver set a flush step.
  t.dos.Queue(0x4400, [] {
    Answer device;
    device.dx = 0x80;
    return device;
  }());
  TextFile f;
  t.layer.AssignText(f, "NUL");
  t.layer.Rewrite(f);
  t.layer.WriteLine(f, "Test a.htm");
  // There is no Close in this test, so the write of 12 bytes (000C) can only come from the flush
  // after the statement.
  EXPECT_EQ(t.dos.Log(),
            (Log{"3C CX=0000 \"NUL\"", "4400 BX=0005", "40 BX=0005 CX=000C \"Test a.htm\\r\\n\""}));
}

}  // namespace
}  // namespace webtrawl::lfn
