/*
 * Tests reading and setting attributes and time stamps through FileLayer, in long and short form,
 * on a scripted DOS. Answers are queued for a service before the call that takes them; the tests
 * then check the value returned, LastDosError and the logged registers. The time-stamp tests open
 * the file first, since reading a stamp works on the handle, and clear the log so that only the
 * stamp calls are compared.
 */
#include <gtest/gtest.h>

#include "lfn/file_layer.h"
#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using Log = std::vector<std::string>;
using webtrawl::testing::Answer;
using webtrawl::testing::Fail;
using webtrawl::testing::ScriptedLayer;

// An answer that sets only CX, the register in which the attribute services return their result.
Answer Cx(std::uint16_t cx) {
  Answer a;
  a.cx = cx;
  return a;
}

TEST(Attributes, GetAndSetByName) {
  {
    ScriptedLayer t(true);
    BinaryFile f;
    t.layer.AssignBinary(f, "a.htm");
    std::uint16_t attributes = 7;
    t.dos.Queue(0x7143, Cx(0x21));
    t.layer.GetAttributes(f, attributes);
    EXPECT_EQ(attributes, 0x21);
    EXPECT_EQ(t.layer.LastDosError(), 0);
    t.dos.Queue(0x7143, Fail(2));
    // `attributes` still holds 21h from the call before, so the 0 expected below proves that a
    // failure clears it.
    t.layer.GetAttributes(f, attributes);
    EXPECT_EQ(attributes, 0);
    EXPECT_EQ(t.layer.LastDosError(), 2);
    t.layer.SetAttributes(f, 0x01);
    EXPECT_EQ(t.layer.LastDosError(), 0);
    t.dos.Queue(0x7143, Fail(5));
    t.layer.SetAttributes(f, 0x20);
    EXPECT_EQ(t.layer.LastDosError(), 5);
    EXPECT_EQ(
        t.dos.Log(),
        (Log{"7143 BL=00 CX=0000 DI=0000 \"a.htm\"", "7143 BL=00 CX=0000 DI=0000 \"a.htm\"",
             "7143 BL=01 CX=0001 DI=0000 \"a.htm\"", "7143 BL=01 CX=0020 DI=0000 \"a.htm\""}));
  }
  {
    ScriptedLayer t(false);
    TextFile f;
    t.layer.AssignText(f, "b.txt");
    std::uint16_t attributes = 0;
    t.layer.GetAttributes(f, attributes);
    EXPECT_EQ(attributes, 0x20);
    t.dos.Queue(0x4301, Fail(5));
    t.layer.SetAttributes(f, 0x01);
    EXPECT_EQ(t.layer.LastDosError(), 5);
    EXPECT_EQ(t.dos.Log(), (Log{"4300 \"b.txt\"", "4301 CX=0001 \"b.txt\""}));
  }
}

TEST(TimeStamp, LongFormConvertsTheLastWriteTimeOfTheInformation) {
  ScriptedLayer t(true);
  BinaryFile f;
  t.layer.AssignBinary(f, "a.htm");
  t.layer.OpenBinary(f, 1);
  t.dos.ClearLog();
  std::string info(52, '\0');
  // Puts 11h, 22h and so on to 88h into the eight bytes of the last-write time at offset 14h. The
  // log of 71A7h must show the same eight, partly as characters: 22h is a quote and 33h is "3".
  for (int i = 0; i < 8; ++i) info[0x14 + i] = static_cast<char>(0x11 * (i + 1));
  Answer info_answer;
  info_answer.out = info;
  t.dos.Queue(0x71A6, info_answer);
  Answer converted;
  converted.cx = 0x2345;  // time
  converted.dx = 0x2B61;  // date
  t.dos.Queue(0x71A7, converted);
  std::uint32_t time = 1;
  t.layer.GetTimeStamp(f, time);
  EXPECT_EQ(time, 0x2B612345u);
  EXPECT_EQ(t.layer.LastDosError(), 0);
  EXPECT_EQ(t.dos.Log(), (Log{"71A6 BX=0005", "71A7 BL=00 \"\\x11\\\"3DUfw\\x88\""}));

  // The first failure ends the call.
  t.dos.ClearLog();
  t.dos.Queue(0x71A6, Fail(6));
  t.layer.GetTimeStamp(f, time);
  EXPECT_EQ(time, 0u);
  EXPECT_EQ(t.layer.LastDosError(), 6);
  // This time 71A6h succeeds and the conversion fails. Error 1 is an ordinary failure, so no
  // classic 5700h follows in the list of services.
  t.dos.Queue(0x71A7, Fail(1));
  t.layer.GetTimeStamp(f, time);
  EXPECT_EQ(t.layer.LastDosError(), 1);
  EXPECT_EQ(t.Services(), (Log{"71A6", "71A6", "71A7"}));

  // Set by name, the date in DI; the file need not be open.
  t.layer.CloseBinary(f);
  t.dos.ClearLog();
  t.layer.SetTimeStamp(f, 0x2B612345);
  EXPECT_EQ(t.dos.Log(), Log{"7143 BL=03 CX=2345 DI=2B61 \"a.htm\""});
  t.dos.Queue(0x7143, Fail(2));
  t.layer.SetTimeStamp(f, 0);
  EXPECT_EQ(t.layer.LastDosError(), 2);
}

TEST(TimeStamp, ShortFormWorksOnTheHandle) {
  ScriptedLayer t(false);
  TextFile f;
  t.layer.AssignText(f, "a.txt");
  t.layer.Rewrite(f);
  t.dos.ClearLog();
  Answer stamp;
  // The date goes to the high half: DX=0021h and CX=0001h make 00210001h.
  stamp.cx = 0x0001;
  stamp.dx = 0x0021;
  t.dos.Queue(0x5700, stamp);
  std::uint32_t time = 0;
  t.layer.GetTimeStamp(f, time);
  EXPECT_EQ(time, 0x00210001u);
  t.layer.SetTimeStamp(f, 0x2B612345);
  t.dos.Queue(0x5700, Fail(6));
  t.layer.GetTimeStamp(f, time);
  EXPECT_EQ(time, 0u);
  EXPECT_EQ(t.layer.LastDosError(), 6);
  EXPECT_EQ(t.dos.Log(), (Log{"5700 BX=0005", "5701 BX=0005 CX=2345 DX=2B61", "5700 BX=0005"}));
}

}  // namespace
}  // namespace webtrawl::lfn
