/*
 * Drives the scripted DOS with register sets and checks the registers, buffers and log lines that
 * come back. The cases cover the order in which answers are chosen, block reads and captured
 * writes, and the length limit of path conversion. Each case starts from a new instance, so no
 * queue, handle or log carries over.
 */
#include "testing/scripted_dos.h"

#include <gtest/gtest.h>

namespace webtrawl::testing {
namespace {

using platform::Regs;

Regs Call21(ScriptedDos& dos, std::uint16_t ax, void* ds_dx = nullptr) {
  Regs r;
  r.ax = ax;
  r.ds_dx = ds_dx;
  dos.Int21(r);
  return r;
}

TEST(ScriptedDos, AnswersFromTheQueueThenTheDefaultThenBuiltIn) {
  ScriptedDos dos;
  dos.Queue(0x3D, Fail(5));
  dos.SetDefault(0x41, Fail(2));
  char name[] = "a.htm";
  Regs r = Call21(dos, 0x3D00, name);
  // Carry tells this 5, an error code, from the 5 below, a handle.
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, 5);
  EXPECT_EQ(Call21(dos, 0x3D00, name).ax, 5);  // the queue is used up: the next handle
  EXPECT_EQ(Call21(dos, 0x4100, name).ax, 2);
  EXPECT_EQ(Call21(dos, 0x4100, name).ax, 2);
  r = Call21(dos, 0x7177);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, platform::kUnsupported);
  EXPECT_EQ(dos.Log(), (std::vector<std::string>{"3D AL=00 \"a.htm\"", "3D AL=00 \"a.htm\"",
                                                 "41 \"a.htm\"", "41 \"a.htm\"",
                                                 "7177 BX=0000 CX=0000 DX=0000 SI=0000 DI=0000"}));
}

TEST(ScriptedDos, FeedsContentInBlocksAndCapturesWrites) {
  ScriptedDos dos;
  dos.SetContent(5, "abcdefg");
  char buf[4];
  std::string got;
  // Seven bytes through a four-byte buffer come as 4, 3 and 0; the count of 0 ends the loop, so n
  // must start nonzero.
  for (std::uint16_t n = 1; n != 0;) {
    Regs r;
    r.ax = 0x3F00;
    r.bx = 5;
    r.cx = sizeof buf;
    r.ds_dx = buf;
    dos.Int21(r);
    n = r.ax;
    got.append(buf, n);
  }
  EXPECT_EQ(got, "abcdefg");
  char text[] = "hi\r\n";
  Regs w;
  w.ax = 0x4000;
  w.bx = 1;
  w.cx = 4;
  w.ds_dx = text;
  dos.Int21(w);
  EXPECT_EQ(w.ax, 4);
  EXPECT_EQ(dos.Written(1), "hi\r\n");
  EXPECT_EQ(dos.Log().back(), "40 BX=0001 CX=0004 \"hi\\r\\n\"");
}

// As on the platform, 7160h answers into 261 bytes: a path that does not fit fails with 3.
TEST(ScriptedDos, PathConversionFitsItsAnswerBuffer) {
  // 260 characters and the closing zero just fill 261 bytes; 261 is the first length refused.
  for (std::size_t length : {260u, 261u, 400u}) {
    SCOPED_TRACE(length);
    ScriptedDos dos;
    std::string path(length, 'p');
    // The fill shows whether a refused call wrote anything to the buffer.
    std::string out(261, '\xAA');
    Regs r;
    r.ax = 0x7160;
    r.ds_si = path.data();
    r.es_di = out.data();
    dos.Int21(r);
    EXPECT_EQ(r.carry, length > 260);
    if (r.carry) {
      EXPECT_EQ(r.ax, 3);
      EXPECT_EQ(out, std::string(261, '\xAA'));
    } else {
      EXPECT_EQ(std::string(out.c_str()), path);
    }
  }
}

}  // namespace
}  // namespace webtrawl::testing
