// The dispatch that every back end shares, run against a back end that only records which of its
// handlers the registers reached, and with what.
#include "platform/dos_back_end.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/dos_errors.h"

namespace webtrawl::platform {
namespace {

// Each handler leaves its name in `called`, followed by any arguments the dispatch worked out from
// the registers. The handlers stay protected, so a test reaches them only through Int21.
class Recorder : public DosBackEnd {
 public:
  // The tail holds a space and quotes to show that it comes back unaltered. Both variables go in
  // before EndEnvironment, which closes the block with the program's path.
  Recorder() {
    SetCommandTail("a \"b c\"");
    AddVariable("PATH=C:\\BIN");
    AddVariable("A=1");
    EndEnvironment("C:\\W\\WEBTRAWL.EXE");
  }

  // The last handler reached; Call empties it first, so "" afterwards means that no handler ran.
  std::string called;
  // How often AnswerSearch ran its fill, which it does only once a handle has been taken.
  int fills = 0;

 protected:
  void SelectDrive(Regs&) override { called = "SelectDrive"; }
  void CurrentDrive(Regs&) override { called = "CurrentDrive"; }
  void Open(Regs& r, const void* name, int access, int action, std::uint16_t attributes) override {
    // Tells by address which register pair the name came from: 3Ch and 3Dh pass DS:DX, 716Ch
    // passes DS:SI.
    const char* from = name == r.ds_dx ? "dx" : name == r.ds_si ? "si" : "?";
    called = std::string("Open ") + from + " " + std::to_string(access) + " " +
             std::to_string(action) + " " + std::to_string(attributes);
  }
  void Close(Regs&) override { called = "Close"; }
  void Read(Regs&) override { called = "Read"; }
  void Write(Regs&) override { called = "Write"; }
  void Seek(Regs&) override { called = "Seek"; }
  void DeviceInfo(Regs&) override { called = "DeviceInfo"; }
  void HandleTime(Regs&) override { called = "HandleTime"; }
  void HandleInfo(Regs&) override { called = "HandleInfo"; }
  void FileTimeConvert(Regs&) override { called = "FileTimeConvert"; }
  void Erase(Regs&) override { called = "Erase"; }
  void Rename(Regs&) override { called = "Rename"; }
  void Directory(Regs&, int op) override { called = "Directory " + std::to_string(op); }
  void CurrentDir(Regs&, bool long_form) override {
    called = long_form ? "CurrentDir long" : "CurrentDir short";
  }
  void Attributes(Regs&, int op) override { called = "Attributes " + std::to_string(op); }
  void FindShort(Regs&) override { called = "FindShort"; }
  void FindLong(Regs& r) override {
    called = "FindLong";
    // Goes through the real AnswerSearch, so the handle in AX and the zero in CX come from the
    // shared code and not from this class.
    AnswerSearch(r, [&] { ++fills; });
  }
  void PathForm(Regs&) override { called = "PathForm"; }
};

// Two separate arrays, because Open tells the pairs apart by pointer and not by text.
char name_dx[] = "A", name_si[] = "B";

// Runs one INT 21h call and returns the registers as the call left them. ES:DI stays null.
Regs Call(Recorder& dos, std::uint16_t ax, std::uint16_t bx = 0, std::uint16_t cx = 0,
          std::uint16_t dx = 0) {
  Regs r;
  r.ax = ax;
  r.bx = bx;
  r.cx = cx;
  r.dx = dx;
  r.ds_dx = name_dx;
  r.ds_si = name_si;
  dos.called.clear();
  dos.Int21(r);
  return r;
}

// Covers sub-function numbers on both sides of the valid ones, such as 4302h, 7143h with BL = 2 or
// 5, and 7160h with CL = 3.
TEST(DosBackEnd, RegistersReachTheirHandler) {
  struct Case {
    std::uint16_t ax, bx, cx, dx;
    const char* handler;  // "" for a service that does not exist
  };
  // Handler numbers are decimal: Directory 57 is op 39h. 3Ch opens with access 2 and action 18,
  // which is create (10h) plus truncate (02h), and CX = 21h arrives as 33. 3Dh keeps the low three
  // bits of AL, so 42h gives access 2, 08h gives 0 and 06h goes through as 6 for the back end to
  // judge; its attributes are 0 whatever CX holds. 716Ch takes the access from BX the same way
  // (2042h gives 2) and hands on DX = 11h as action 17.
  const Case cases[] = {
      {0x0E00, 0, 0, 2, "SelectDrive"},
      {0x1900, 0, 0, 0, "CurrentDrive"},
      {0x3900, 0, 0, 0, "Directory 57"},
      {0x3A00, 0, 0, 0, "Directory 58"},
      {0x3B00, 0, 0, 0, "Directory 59"},
      {0x3C00, 0, 0x21, 0, "Open dx 2 18 33"},
      {0x3D42, 0, 0x21, 0, "Open dx 2 1 0"},
      {0x3D08, 0, 0, 0, "Open dx 0 1 0"},
      {0x3D06, 0, 0, 0, "Open dx 6 1 0"},
      {0x3E00, 5, 0, 0, "Close"},
      {0x3F00, 5, 0, 0, "Read"},
      {0x4000, 5, 0, 0, "Write"},
      {0x4100, 0, 0, 0, "Erase"},
      {0x4202, 5, 0, 0, "Seek"},
      {0x4300, 0, 0, 0, "Attributes 0"},
      {0x4301, 0, 0, 0, "Attributes 1"},
      {0x4302, 0, 0, 0, ""},
      {0x4400, 5, 0, 0, "DeviceInfo"},
      {0x4401, 5, 0, 0, ""},
      {0x4700, 0, 0, 0, "CurrentDir short"},
      {0x4E00, 0, 0, 0, "FindShort"},
      {0x5600, 0, 0, 0, "Rename"},
      {0x5700, 5, 0, 0, "HandleTime"},
      {0x5701, 5, 0, 0, "HandleTime"},
      {0x5702, 5, 0, 0, ""},
      {0x7139, 0, 0, 0, "Directory 57"},
      {0x713A, 0, 0, 0, "Directory 58"},
      {0x713B, 0, 0, 0, "Directory 59"},
      {0x7141, 0, 0, 0, "Erase"},
      {0x7143, 0, 0, 0, "Attributes 0"},
      {0x7143, 1, 0, 0, "Attributes 1"},
      {0x7143, 2, 0, 0, ""},
      {0x7143, 3, 0, 0, "Attributes 3"},
      {0x7143, 4, 0, 0, "Attributes 4"},
      {0x7143, 5, 0, 0, ""},
      {0x7147, 0, 0, 0, "CurrentDir long"},
      {0x714E, 0, 0, 0, "FindLong"},
      {0x7156, 0, 0, 0, "Rename"},
      {0x7160, 0, 0x0000, 0, "PathForm"},
      {0x7160, 0, 0x0002, 0, "PathForm"},
      {0x7160, 0, 0x0003, 0, ""},
      {0x716C, 0x2042, 0x20, 0x11, "Open si 2 17 32"},
      {0x716C, 0x0001, 0x00, 0x10, "Open si 1 16 0"},
      {0x71A6, 5, 0, 0, "HandleInfo"},
      {0x71A7, 0, 0, 0, "FileTimeConvert"},
      {0x71A7, 1, 0, 0, "FileTimeConvert"},
      {0x71A7, 2, 0, 0, ""},
      {0x7100, 0, 0, 0, ""},
      {0x714F, 0, 0, 0, ""},
      {0x1A00, 0, 0, 0, ""},
      {0x4C00, 0, 0, 0, ""},
  };
  Recorder dos;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << std::hex << "AX=" << c.ax << " BX=" << c.bx << " CX=" << c.cx);
    const Regs r = Call(dos, c.ax, c.bx, c.cx, c.dx);
    EXPECT_EQ(dos.called, c.handler);
    // Only refused services have their registers checked, since most recording handlers leave them
    // as they were.
    if (*c.handler == '\0') {
      EXPECT_TRUE(r.carry);
      EXPECT_EQ(r.ax, kUnsupported);
    }
  }
}

// The version, the Windows check, the command tail and the environment are answered by the base
// class, with no handler involved.
TEST(DosBackEnd, AnswersThatNeedNoSystem) {
  Recorder dos;
  Regs r = Call(dos, 0x3000);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.al(), 7);
  EXPECT_EQ(r.ah(), 10);
  EXPECT_EQ(dos.called, "");

  // A fresh block drops what the last answer left, and Int2F is called directly because Call goes
  // to Int21.
  r = Regs();
  r.ax = 0x160A;
  dos.Int2F(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bx, 0x0400);
  r = Regs();
  r.ax = 0x1600;
  dos.Int2F(r);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kUnsupported);

  EXPECT_EQ(dos.CommandTail(), "a \"b c\"");
  // The length is given because the text holds zeros, at which a plain C string would end: 12 + 4
  // bytes of variables, 1 for the empty string, 2 for the count and 18 for the path make 37.
  EXPECT_EQ(dos.EnvironmentBlock(),
            std::string("PATH=C:\\BIN\0A=1\0\0\1\0C:\\W\\WEBTRAWL.EXE\0", 37));
}

TEST(DosBackEnd, SearchHandlesAreTheLowestFreeFrom100h) {
  Recorder dos;
  for (int expected : {0x100, 0x101, 0x102}) {
    // CX goes in as FFFFh so that the zero checked below must come from the answer.
    const Regs r = Call(dos, 0x714E, 0, 0xFFFF);
    EXPECT_FALSE(r.carry);
    EXPECT_EQ(r.ax, expected);
    EXPECT_EQ(r.cx, 0);
  }
  EXPECT_EQ(dos.fills, 3);
  // Closing frees the handle without reaching a handler; closing it a second time is an error, as
  // it is no longer taken.
  Regs r = Call(dos, 0x71A1, 0x101);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(dos.called, "");
  r = Call(dos, 0x71A1, 0x101);
  EXPECT_TRUE(r.carry);
  EXPECT_EQ(r.ax, kBadHandle);
  // The gap at 101h is filled first; 102h is still held, so the next search gets 103h.
  EXPECT_EQ(Call(dos, 0x714E).ax, 0x101);
  EXPECT_EQ(Call(dos, 0x714E).ax, 0x103);
  // Zero, the number just below the first handle and the one just above the highest taken so far.
  for (int never_taken : {0x000, 0x0FF, 0x104}) {
    r = Call(dos, 0x71A1, static_cast<std::uint16_t>(never_taken));
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, kBadHandle);
  }
}

}  // namespace
}  // namespace webtrawl::platform
