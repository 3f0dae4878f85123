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
  for (bool longNames : {true, false}) {
    SCOPED_TRACE(longNames ? "long names" : "short names");
    ScriptedLayer t(longNames);
    TextFile f;
    t.layer.AssignText(f, "");
    t.layer.Rewrite(f);
    t.layer.Write(f, "Test ");
    t.layer.WriteLine(f, "a.htm");
    t.layer.Close(f);
    EXPECT_EQ(t.layer.IoResult(), 0);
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
  EXPECT_EQ(t.dos.Written(5), std::string(128, 'x'));
  t.layer.Close(f);
  EXPECT_EQ(t.layer.IoResult(), 0);
  EXPECT_EQ(t.dos.Written(5), std::string(130, 'x') + "\r\n");
  EXPECT_EQ(t.Services(), (Log{"7141", "716C", "40", "40", "3E"}));
}

TEST(TextFile, ShortWriteGives101) {
  ScriptedLayer t(true);
  TextFile f;
  t.layer.AssignText(f, "list.txt");
  t.layer.Rewrite(f);
  t.layer.WriteLine(f, "Test a.htm");
  Answer shortWrite;
  shortWrite.written = 3;
  t.dos.Queue(0x40, shortWrite);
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
  EXPECT_EQ(t.dos.Log(), (Log{"716C BX=0031 CX=0000 DX=0001 DI=0000 \"list.txt\"",
                              "42 AL=02 BX=0005 CX=0000 DX=0000"}));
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
  EXPECT_FALSE(t.layer.IsLong(kAssignText));
  TextFile g;
  t.layer.AssignText(g, "other.txt");
  EXPECT_EQ(g.openStep, TextStep::kShortOpen);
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
  EXPECT_EQ(f.inOutStep, TextStep::kNone);
  t.layer.WriteLine(f, "x");
  EXPECT_EQ(t.layer.IoResult(), 103);
  t.layer.Close(f);
  EXPECT_EQ(t.layer.IoResult(), 0);
  EXPECT_EQ(f.mode, FileMode::kClosed);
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
  f.mode = FileMode::kInOut;
  t.layer.Rewrite(f);
  EXPECT_EQ(t.layer.IoResult(), 102);
  EXPECT_TRUE(t.dos.Log().empty());
}

TEST(TextFile, ShortDriverFlushesOutputToADevice) {
  ScriptedLayer t(false);
  t.dos.Queue(0x4400, [] {
    Answer device;
    device.dx = 0x80;
    return device;
  }());
  TextFile f;
  t.layer.AssignText(f, "NUL");
  t.layer.Rewrite(f);
  t.layer.WriteLine(f, "Test a.htm");
  EXPECT_EQ(t.dos.Log(),
            (Log{"3C CX=0000 \"NUL\"", "4400 BX=0005", "40 BX=0005 CX=000C \"Test a.htm\\r\\n\""}));
}

}  // namespace
}  // namespace webtrawl::lfn
