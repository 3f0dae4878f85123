#include "platform/posix_dos.h"
#include "platform/dos_layouts.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/dos_path.h"
#include "testing/string_sink.h"

namespace webtrawl::platform {
namespace {

// A temporary tree as the current directory, and a PosixDos to call.
class PosixDosTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A valid 8.3 name is its own alias, so the short form of the tree does not depend on
    // what other tests make and remove in /tmp at the same time.
    char pattern[] = "/tmp/wtXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    old_cwd_ = CurrentDirectory();
    ASSERT_EQ(::chdir(root_.c_str()), 0);
    File("index.htm", "<a href=x>");
    File("Page.html", "12345");
    Dir("sub");
    File("sub/b.htm", "b");
    Dir("Long Directory");
    File("Long Directory/long file name.html", "long");
    ASSERT_EQ(::mkfifo("fifo", 0644), 0);
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
    std::filesystem::remove_all(root_);
  }

  void File(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }
  void Dir(const std::string& name) { ASSERT_EQ(::mkdir(name.c_str(), 0755), 0); }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The root in DOS form, "C:\tmp\wt...".
  std::string DosRoot() const { return ToDos(root_); }

  // Calls INT 21h with AX and the name at DS:DX (and DS:SI).
  Regs Call(std::uint16_t ax, const std::string& name, Regs r = {}) {
    name_ = name;
    r.ax = static_cast<std::uint16_t>(ax);
    r.ds_dx = r.ds_si = name_.data();
    dos_.Int21(r);
    return r;
  }
  Regs Handle(std::uint16_t ax, std::uint16_t handle, Regs r = {}) {
    r.ax = static_cast<std::uint16_t>(ax);
    r.bx = handle;
    dos_.Int21(r);
    return r;
  }
  static std::uint16_t Error(const Regs& r) { return r.carry ? r.ax : 0; }

  // A long-name search (714Eh, mask 37h, DOS times) for `name` into `data`, its handle closed
  // again; the answer of the search.
  // The short name field of what 714Eh finds under `name`.
  std::string LongSearchAlias(const std::string& name) {
    unsigned char data[find_data::kSize] = {};
    EXPECT_FALSE(FindLongAndClose(name, data).carry) << name;
    return std::string(reinterpret_cast<const char*>(data + find_data::kShortName));
  }

  Regs FindLongAndClose(const std::string& name, unsigned char (&data)[find_data::kSize]) {
    Regs r;
    r.cx = 0x37;
    r.si = 1;
    r.es_di = data;
    r = Call(0x714E, name, r);
    if (!r.carry) {
      EXPECT_EQ(Error(Handle(0x71A1, r.ax)), 0);
    }
    return r;
  }

  // Opens with 3Dh (read) and closes again; the error code.
  std::uint16_t OpenError(const std::string& name, std::uint8_t access = 0) {
    Regs r = Call(static_cast<std::uint16_t>(0x3D00 | access), name);
    if (!r.carry) {
      EXPECT_EQ(Error(Handle(0x3E00, r.ax)), 0);
    }
    return Error(r);
  }

  std::string root_;
  std::string old_cwd_;
  std::string name_;
  testing::StringConsole console_;
  PosixDos dos_{console_, {}, "/usr/bin/webtrawl", {}};
};

TEST_F(PosixDosTest, OpenErrorNumbers) {
  struct Case {
    std::string name;
    std::uint16_t error;
  } cases[] = {
      {"index.htm", 0},
      {"sub\\b.htm", 0},
      {"sub/b.htm", 0},
      {"c:index.htm", 0},
      {"C:" + root_ + "/sub\\b.htm", 0},
      {DosRoot() + "\\index.htm", 0},
      {"INDEX.HTM", 2},  // names are matched as the file system matches them
      {"missing.htm", 2},
      {"sub\\missing.htm", 2},
      {"nodir\\missing.htm", 3},
      {"index.htm\\x", 3},
      {"D:\\index.htm", 3},
      {"d:index.htm", 3},
      {"sub", 5},
      {"fifo", 5},
      {"/dev/null", 5},
      {"", 2},
      {std::string(255, 'x'), 2},
      {std::string(256, 'x'), 3},
      {"\x80\xFF\xE9.htm", 2},
      // Only "NUL" itself is a device; every other name is looked up as a file.
      {"nul", 0},
      {"NUL", 0},
      {"nUl", 0},
      {"CON.htm", 2},
      {"con", 2},
      {"NUL.", 2},
      {"C:NUL", 2},
      {"nul.lst", 2},
      {"sub\\NUL", 2},
      {"sub\\Nul.txt", 2},
      {"nodir\\NUL", 3},
      // A name is taken whole, separators at its end included.
      {"sub\\", 5},
      {"sub//", 5},
      {"index.htm\\", 3},
      {"index.htm/", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(OpenError(c.name), c.error);
    Regs r;
    r.bx = 0x20;  // read, deny write
    r.dx = 0x01;  // open an existing file
    r = Call(0x716C, c.name, r);
    EXPECT_EQ(Error(r), c.error);
    if (!r.carry) Handle(0x3E00, r.ax);
  }
}

TEST_F(PosixDosTest, HandlesStartAtFiveAndAreReused) {
  Regs a = Call(0x3D00, "index.htm"), b = Call(0x3D00, "Page.html");
  EXPECT_EQ(a.ax, 5);
  EXPECT_EQ(b.ax, 6);
  EXPECT_EQ(Error(Handle(0x3E00, 5)), 0);
  EXPECT_EQ(Error(Handle(0x3E00, 5)), 6);
  EXPECT_EQ(Call(0x3D00, "index.htm").ax, 5);
  for (int bad : {3, 4, 7, 0xFFFF}) {
    SCOPED_TRACE(bad);
    std::uint16_t h = static_cast<std::uint16_t>(bad);
    EXPECT_EQ(Error(Handle(0x3E00, h)), 6);
    EXPECT_EQ(Error(Handle(0x3F00, h)), 6);
    EXPECT_EQ(Error(Handle(0x4400, h)), 6);
    EXPECT_EQ(Error(Handle(0x4200, h)), 6);
    EXPECT_EQ(Error(Handle(0x5700, h)), 6);
  }
  // Bytes to move and no buffer: refused before the system is asked, on a file or the console.
  for (std::uint16_t h : {std::uint16_t{1}, a.ax}) {
    SCOPED_TRACE(h);
    Regs move;
    move.cx = 4;
    EXPECT_EQ(Error(Handle(0x3F00, h, move)), 5);
    EXPECT_EQ(Error(Handle(0x4000, h, move)), 5);
  }
}

TEST_F(PosixDosTest, CreateWriteSeekRead) {
  Regs r = Call(0x3C00, "new.txt");
  ASSERT_FALSE(r.carry);
  std::uint16_t h = r.ax;
  char text[] = "hello world";
  Regs w;
  w.cx = 11;
  w.ds_dx = text;
  EXPECT_EQ(Handle(0x4000, h, w).ax, 11);
  Regs s;  // seek to offset 6 from the start
  s.dx = 6;
  s = Handle(0x4200, h, s);
  EXPECT_EQ(s.ax, 6);
  char buffer[16] = {};
  Regs rd;
  rd.cx = sizeof buffer;
  rd.ds_dx = buffer;
  EXPECT_EQ(Handle(0x3F00, h, rd).ax, 5);
  EXPECT_STREQ(buffer, "world");
  s = {};  // from the current place (11), CX:DX is signed: FFFF:FFFBh is 5 back
  s.cx = 0xFFFF;
  s.dx = 0xFFFB;
  s = Handle(0x4201, h, s);
  EXPECT_EQ((s.dx << 16) | s.ax, 6);
  s = {};  // from the start it is not: 8000:0000h is 2 GiB on
  s.cx = 0x8000;
  s = Handle(0x4200, h, s);
  EXPECT_FALSE(s.carry);
  EXPECT_EQ(s.dx, 0x8000);
  EXPECT_EQ(s.ax, 0);
  s = {};
  s.dx = 5;
  Handle(0x4200, h, s);
  w.cx = 0;  // a write of nothing cuts the file here
  EXPECT_FALSE(Handle(0x4000, h, w).carry);
  s = Handle(0x4202, h, Regs{});
  EXPECT_EQ((s.dx << 16) | s.ax, 5);
  EXPECT_EQ(Error(Handle(0x4203, h)), 1);
  EXPECT_FALSE(Handle(0x3E00, h).carry);
  EXPECT_EQ(std::filesystem::file_size("new.txt"), 5u);
  // Read-only access refuses writes, and a read-only file refuses write access.
  r = Call(0x3D00, "new.txt");
  w.cx = 1;
  EXPECT_EQ(Error(Handle(0x4000, r.ax, w)), 5);
  Handle(0x3E00, r.ax);
  ASSERT_EQ(::chmod("new.txt", 0444), 0);
  EXPECT_EQ(OpenError("new.txt", 1), 5);
  EXPECT_EQ(OpenError("new.txt", 2), 5);
  EXPECT_EQ(OpenError("new.txt", 0), 0);
  EXPECT_EQ(Error(Call(0x3C00, "new.txt")), 5);
  EXPECT_EQ(OpenError("new.txt", 3), 0x0C);
  EXPECT_EQ(Error(Call(0x3C00, "sub")), 5);
  EXPECT_EQ(Error(Call(0x3C00, "nodir\\x")), 3);
}

TEST_F(PosixDosTest, ExtendedOpenActions) {
  struct Case {
    const char* name;
    std::uint16_t action;
    std::uint16_t error;
    std::uint16_t taken;  // CX on success
  } cases[] = {
      {"index.htm", 0x10, 0x50, 0}, {"fresh.txt", 0x10, 0, 2}, {"index.htm", 0x01, 0, 1},
      {"Page.html", 0x12, 0, 3},    {"gone.txt", 0x01, 2, 0},  {"made.txt", 0x11, 0, 2},
      {"index.htm", 0x00, 1, 0},    {"nul", 0x10, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.action));
    Regs r;
    r.bx = 0x0022;
    r.dx = c.action;
    r = Call(0x716C, c.name, r);
    EXPECT_EQ(Error(r), c.error);
    if (!r.carry) {
      EXPECT_EQ(r.cx, c.taken);
      Handle(0x3E00, r.ax);
    }
  }
  EXPECT_EQ(std::filesystem::file_size("Page.html"), 0u);
  EXPECT_TRUE(std::filesystem::exists("fresh.txt"));
}

TEST_F(PosixDosTest, NullDeviceAndStandardHandles) {
  Regs nul = Call(0x3D02, "Nul");
  ASSERT_FALSE(nul.carry);
  char text[] = "swallowed";
  Regs w;
  w.cx = 9;
  w.ds_dx = text;
  EXPECT_EQ(Handle(0x4000, nul.ax, w).ax, 9);
  char buffer[4];
  Regs rd;
  rd.cx = 4;
  rd.ds_dx = buffer;
  Regs got = Handle(0x3F00, nul.ax, rd);
  EXPECT_FALSE(got.carry);
  EXPECT_EQ(got.ax, 0);
  EXPECT_EQ(Handle(0x4400, nul.ax).dx, 0x8084);
  EXPECT_FALSE(std::filesystem::exists("Nul"));

  char hello[] = "to the console ";
  w.cx = 15;
  w.ds_dx = hello;
  Handle(0x4000, 1, w);
  Handle(0x4000, 2, w);
  EXPECT_EQ(console_.Captured(), "to the console to the console ");
  for (int h : {0, 1, 2}) {
    SCOPED_TRACE(h);
    EXPECT_EQ(Handle(0x4400, static_cast<std::uint16_t>(h)).dx, 0x80D3);
  }
  Regs file = Call(0x3D00, "index.htm");
  EXPECT_EQ(Handle(0x4400, file.ax).dx, 0x0002);
}

// Names that DOS would take for devices are files here: a site can hold them and have them read.
TEST_F(PosixDosTest, DeviceLikeNamesAreFiles) {
  for (const char* name : {"con", "CON.htm", "nul.htm", "aux.htm", "NUL.", "nul.lst", "sub\\NUL",
                           "C:NUL", "prn", "com1.htm"}) {
    SCOPED_TRACE(name);
    Regs r = Call(0x3C00, name);
    ASSERT_FALSE(r.carry);
    std::string text = std::string("page ") + name;
    Regs w;
    w.cx = static_cast<std::uint16_t>(text.size());
    w.ds_dx = text.data();
    EXPECT_EQ(Handle(0x4000, r.ax, w).ax, text.size());
    EXPECT_EQ(Handle(0x4400, r.ax).dx, 0x0002);
    Handle(0x3E00, r.ax);

    r = Call(0x3D00, name);
    ASSERT_FALSE(r.carry);
    char buffer[64] = {};
    Regs rd;
    rd.cx = sizeof buffer;
    rd.ds_dx = buffer;
    EXPECT_EQ(Handle(0x3F00, r.ax, rd).ax, text.size());
    EXPECT_EQ(std::string(buffer), text);
    Handle(0x3E00, r.ax);

    unsigned char data[318] = {};
    Regs f;
    f.cx = 0x37;
    f.es_di = data;
    f = Call(0x714E, name, f);
    ASSERT_FALSE(f.carry);
    EXPECT_EQ(data[0x20], text.size());  // the file's size, where a device has none
    Handle(0x71A1, f.ax);
  }
  EXPECT_EQ(Read("sub/NUL"), "page sub\\NUL");
  EXPECT_EQ(Read("NUL"), "page C:NUL");
  // With a file "NUL" in the directory, the name "NUL" is still the device.
  Regs nul = Call(0x3D00, "NUL");
  EXPECT_EQ(Handle(0x4400, nul.ax).dx, 0x8084);
}

// The kinds of entry a tree can hold under a name, each under its own.
class PosixDosEntriesTest : public PosixDosTest {
 protected:
  void SetUp() override {
    PosixDosTest::SetUp();
    File("plain.txt", "old text");
    File("target.txt", "target text");
    ASSERT_EQ(::symlink("target.txt", "link.txt"), 0);
    ASSERT_EQ(::symlink("nowhere.txt", "dangling.txt"), 0);
    Dir("dir.txt");
    ASSERT_EQ(::mkfifo("fifo.txt", 0666), 0);
    socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un at = {};
    at.sun_family = AF_UNIX;
    std::strcpy(at.sun_path, "sock.txt");
    ASSERT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
    // A node with the numbers of the null device: harmless if it were ever opened.
    has_device_ = ::mknod("device.txt", S_IFCHR | 0600, makedev(1, 3)) == 0;
  }
  void TearDown() override {
    ::close(socket_);
    PosixDosTest::TearDown();
  }

  // The special entries, the device node only where it could be made.
  std::vector<std::string> Specials() const {
    std::vector<std::string> names = {"dangling.txt", "dir.txt", "fifo.txt", "sock.txt"};
    if (has_device_) names.push_back("device.txt");
    return names;
  }

  // What stands under `name`, its link not followed.
  static std::string KindOf(const std::string& name) {
    struct stat st;
    if (::lstat(name.c_str(), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISDIR(st.st_mode)) return "dir";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISSOCK(st.st_mode)) return "socket";
    if (S_ISCHR(st.st_mode)) return "device";
    return "file of " + std::to_string(st.st_size);
  }

  int socket_ = -1;
  bool has_device_ = false;
};

TEST_F(PosixDosEntriesTest, CreatingEmptiesARegularFileInPlaceAndTouchesNothingElse) {
  struct Service {
    const char* what;
    std::uint16_t ax;
    std::uint16_t action;           // DX of 716Ch
    std::uint16_t plain, dangling;  // the error for a regular file and for a dangling link
  } services[] = {
      {"3Ch", 0x3C00, 0, 0, 5},
      {"716Ch create or truncate", 0x716C, 0x12, 0, 5},
      {"716Ch truncate", 0x716C, 0x02, 0, 2},
      {"716Ch open or create", 0x716C, 0x11, 0, 5},
      {"716Ch create new", 0x716C, 0x10, 0x50, 0x50},
  };
  for (const Service& service : services) {
    SCOPED_TRACE(service.what);
    File("plain.txt", "old text");
    File("target.txt", "target text");
    struct stat before;
    ASSERT_EQ(::stat("plain.txt", &before), 0);
    auto create = [&](const std::string& name) {
      Regs r;
      r.bx = 0x0001;  // write
      r.dx = service.action;
      r = Call(service.ax, name, r);
      if (!r.carry) Handle(0x3E00, r.ax);
      return Error(r);
    };
    const bool cuts = service.action != 0x11 && service.action != 0x10;
    const std::string emptied = cuts ? "file of 0" : "file of 8";
    EXPECT_EQ(create("plain.txt"), service.plain);
    EXPECT_EQ(KindOf("plain.txt"), service.plain == 0 ? emptied : "file of 8");
    struct stat after;
    ASSERT_EQ(::stat("plain.txt", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);  // the same file, not a new one under its name

    EXPECT_EQ(create("link.txt"), service.plain);
    EXPECT_EQ(KindOf("link.txt"), "link");
    EXPECT_EQ(KindOf("target.txt"), service.plain == 0 && cuts ? "file of 0" : "file of 11");

    EXPECT_EQ(create("dangling.txt"), service.dangling);
    EXPECT_EQ(KindOf("nowhere.txt"), "missing");  // the link's target is not made
    for (const std::string& name : Specials()) {
      SCOPED_TRACE(name);
      const std::string kind = KindOf(name);
      if (name != "dangling.txt") {
        EXPECT_EQ(create(name), 5);
      }
      EXPECT_EQ(KindOf(name), kind);
    }
  }
}

// With a page test, the creates that empty a file refuse one whose name or link leads to a page,
// or one with a second name, and leave it as it was; opening it without emptying it still works.
TEST_F(PosixDosEntriesTest, CreatingNeverEmptiesAPageOrAFileWithASecondName) {
  dos_.set_page_test([](std::string_view name) { return name.ends_with(".htm"); });
  ASSERT_EQ(::symlink("index.htm", "tested.lst"), 0);
  File("other.htm", "other");
  ASSERT_EQ(::link("other.htm", "hard.lst"), 0);
  ASSERT_EQ(::link("plain.txt", "plain.lst"), 0);
  const struct {
    const char* what;
    std::uint16_t ax;
    std::uint16_t action;  // DX of 716Ch
    std::uint16_t refused;
  } services[] = {
      {"3Ch", 0x3C00, 0, 5},
      {"716Ch create or truncate", 0x716C, 0x12, 5},
      {"716Ch truncate", 0x716C, 0x02, 5},
      {"716Ch open", 0x716C, 0x01, 0},
  };
  for (const auto& service : services) {
    SCOPED_TRACE(service.what);
    for (const char* name : {"tested.lst", "hard.lst", "plain.lst", "sub/b.htm"}) {
      SCOPED_TRACE(name);
      Regs r;
      r.bx = 0x0001;  // write
      r.dx = service.action;
      r = Call(service.ax, name, r);
      if (!r.carry) Handle(0x3E00, r.ax);
      EXPECT_EQ(Error(r), service.refused);
    }
    EXPECT_EQ(Read("index.htm"), "<a href=x>");
    EXPECT_EQ(Read("other.htm"), "other");
    EXPECT_EQ(Read("plain.txt"), "old text");
    EXPECT_EQ(Read("sub/b.htm"), "b");
  }
  // A file of one name that is no page, through a link or not, is still emptied.
  Regs r;
  r = Call(0x3C00, "link.txt", r);
  ASSERT_FALSE(r.carry);
  Handle(0x3E00, r.ax);
  EXPECT_EQ(Read("target.txt"), "");
}

TEST_F(PosixDosEntriesTest, OnlyARegularFileIsErased) {
  for (int service : {0x4100, 0x7141}) {
    SCOPED_TRACE(service);
    const auto ax = static_cast<std::uint16_t>(service);
    File("plain.txt", "old text");
    for (const std::string& name : Specials()) {
      SCOPED_TRACE(name);
      const std::string kind = KindOf(name);
      EXPECT_EQ(Error(Call(ax, name)), 5);
      EXPECT_EQ(KindOf(name), kind);
    }
    EXPECT_EQ(Error(Call(ax, "link.txt")), 5);
    EXPECT_EQ(KindOf("link.txt"), "link");
    EXPECT_EQ(KindOf("target.txt"), "file of 11");
    EXPECT_EQ(Error(Call(ax, "plain.txt")), 0);
    EXPECT_EQ(KindOf("plain.txt"), "missing");
    EXPECT_EQ(Error(Call(ax, "plain.txt\\")), 3);
    EXPECT_EQ(Error(Call(ax, "target.txt\\")), 3);
  }
}

// Reading opens a regular file (through a link too) and nothing else, at once: a FIFO without a
// writer would otherwise wait for one.
TEST_F(PosixDosEntriesTest, OnlyRegularFilesOpenForReading) {
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    const auto access = static_cast<std::uint8_t>(mode);
    EXPECT_EQ(OpenError("plain.txt", access), 0);
    EXPECT_EQ(OpenError("link.txt", access), 0);
    EXPECT_EQ(OpenError("dangling.txt", access), 2);
    for (const std::string& name : Specials()) {
      if (name == "dangling.txt") continue;
      SCOPED_TRACE(name);
      EXPECT_EQ(OpenError(name, access), 5);
      Regs r;
      r.bx = access;
      r.dx = 0x01;
      EXPECT_EQ(Error(Call(0x716C, name, r)), 5);
    }
  }
  Regs r = Call(0x3D00, "link.txt");
  char buffer[32] = {};
  Regs rd;
  rd.cx = sizeof buffer;
  rd.ds_dx = buffer;
  EXPECT_EQ(Handle(0x3F00, r.ax, rd).ax, 11);
  EXPECT_STREQ(buffer, "target text");
}

// The open after a probe of the same name takes the probe's look at it, but what it opened
// decides: a name that became a FIFO or read-only after the probe is refused, and a name probed
// before some other call is looked at again.
TEST_F(PosixDosEntriesTest, WhatAnOpenAfterAProbeOpenedDecides) {
  auto probe = [&](const std::string& name) {
    unsigned char data[find_data::kSize];
    EXPECT_FALSE(FindLongAndClose(name, data).carry) << name;
  };
  auto open = [&](const std::string& name, std::uint16_t access) {
    Regs r;
    r.bx = access;
    r.dx = 0x01;
    r = Call(0x716C, name, r);
    if (!r.carry) {
      EXPECT_EQ(Error(Handle(0x3E00, r.ax)), 0);
    }
    return Error(r);
  };
  probe("plain.txt");
  ASSERT_EQ(::unlink("plain.txt"), 0);
  ASSERT_EQ(::mkfifo("plain.txt", 0666), 0);
  EXPECT_EQ(open("plain.txt", 0), 5);  // at once: the FIFO is not waited on

  probe("target.txt");
  ASSERT_EQ(::chmod("target.txt", 0444), 0);
  EXPECT_EQ(open("target.txt", 1), 5);
  EXPECT_EQ(Read("target.txt"), "target text");

  probe("sub/b.htm");
  EXPECT_EQ(Error(Call(0x4300, "index.htm")), 0);
  ASSERT_EQ(::unlink("sub/b.htm"), 0);
  ASSERT_EQ(::mkdir("sub/b.htm", 0755), 0);
  EXPECT_EQ(open("sub/b.htm", 0), 5);
  EXPECT_EQ(open("index.htm", 0), 0);
}

// A file open for reading only that gave fewer bytes than asked is at its end until a seek:
// the next block read costs no system call. One open for writing too is always read again.
TEST_F(PosixDosTest, AReadOnlyFileStaysAtItsEndUntilASeek) {
  for (int access : {0, 2}) {
    SCOPED_TRACE(access);
    File("grow.htm", "12345");
    const std::uint16_t handle = Call(static_cast<std::uint16_t>(0x3D00 | access), "grow.htm").ax;
    char buffer[16] = {};
    auto read = [&] {
      Regs r;
      r.cx = sizeof buffer;
      r.ds_dx = buffer;
      r = Handle(0x3F00, handle, r);
      EXPECT_FALSE(r.carry);
      return std::string(buffer, r.ax);
    };
    EXPECT_EQ(read(), "12345");
    std::ofstream("grow.htm", std::ios::app) << "678";
    EXPECT_EQ(read(), access == 0 ? "" : "678");
    Regs seek;
    seek.dx = 5;
    EXPECT_FALSE(Handle(0x4200, handle, seek).carry);
    EXPECT_EQ(read(), "678");
    EXPECT_EQ(read(), "");
    EXPECT_EQ(Error(Handle(0x3E00, handle)), 0);
  }
}

// A read that fails below is an error with its code, not an end of the file.
TEST_F(PosixDosTest, AFailedReadAnswersItsCode) {
  // /proc/self/mem is a regular file whose first page is not mapped: reading it fails with EIO.
  ASSERT_EQ(::symlink("/proc/self/mem", "mem.htm"), 0);
  Regs r = Call(0x3D00, "mem.htm");
  if (r.carry) GTEST_SKIP() << "/proc/self/mem cannot be opened here";
  char buffer[16];
  Regs rd;
  rd.cx = sizeof buffer;
  rd.ds_dx = buffer;
  rd.ax = 0x1234;
  rd = Handle(0x3F00, r.ax, rd);
  EXPECT_TRUE(rd.carry);
  EXPECT_EQ(rd.ax, 5);
  Handle(0x3E00, r.ax);
}

// Names reach the file system whole: a path may be far longer than 255 characters, and only a
// component that the file system cannot take fails, as it fails it (3).
TEST_F(PosixDosTest, NamesAreUsedWhole) {
  const std::string a(200, 'a'), b(255, 'b'), page = std::string(250, 'p') + ".htm";
  const std::string dir = a + "\\" + b, path = dir + "\\" + page;
  EXPECT_EQ(Error(Call(0x7139, a)), 0);
  EXPECT_EQ(Error(Call(0x3900, dir)), 0);
  Regs r = Call(0x3C00, path);
  ASSERT_FALSE(r.carry);
  Handle(0x3E00, r.ax);
  EXPECT_TRUE(std::filesystem::is_regular_file(a + "/" + b + "/" + page));
  EXPECT_EQ(OpenError(path), 0);
  EXPECT_EQ(Call(0x4300, path).cx, 0x20);
  unsigned char data[318];
  Regs f;
  f.cx = 0x37;
  f.es_di = data;
  f = Call(0x714E, path, f);
  ASSERT_FALSE(f.carry);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(data + 0x2C)), page);
  Handle(0x71A1, f.ax);
  unsigned char dta[43];
  f.es_di = dta;
  EXPECT_FALSE(Call(0x4E00, dir + "\\*.htm", f).carry);
  EXPECT_FALSE(Call(0x4E00, path, f).carry);

  const std::string too_long(256, 'x');
  for (const std::string& name : {too_long, too_long + "\\x.htm", dir + "\\" + too_long,
                                  too_long + "\\", a + "\\" + too_long + "\\*"}) {
    SCOPED_TRACE(name.size());
    for (int ax :
         {0x3C00, 0x3D00, 0x4100, 0x4300, 0x4E00, 0x3900, 0x3B00, 0x7141, 0x714E, 0x716C}) {
      SCOPED_TRACE(ax);
      Regs call;
      call.cx = 0x37;
      call.dx = 0x12;
      call.es_di = data;
      EXPECT_EQ(Error(Call(static_cast<std::uint16_t>(ax), name, call)), 3);
    }
  }
  EXPECT_EQ(Error(Call(0x7141, path)), 0);
}

// A file whose name holds a control character (which POSIX allows) is not there for any service:
// it is not found, read, emptied, erased or renamed, and no folder is made or entered by such a
// name.
TEST_F(PosixDosTest, FilesNamedWithControlCharactersAreNotThere) {
  Dir("a\nb");
  for (const std::string& name : {std::string("a\nb.htm"), std::string("a\rb.htm"),
                                  std::string("sub/c\x1B.htm"), std::string("a\nb/x.htm")}) {
    SCOPED_TRACE(::testing::PrintToString(name));
    File(name, "kept");
    unsigned char data[find_data::kSize] = {};
    for (int ax : {0x3C00, 0x3D00, 0x4100, 0x4300, 0x4E00, 0x3900, 0x3A00, 0x3B00, 0x5600, 0x7141,
                   0x7143, 0x714E, 0x7156, 0x716C}) {
      SCOPED_TRACE(ax);
      Regs call;
      call.cx = 0x37;
      call.dx = 0x12;
      call.es_di = data;
      const std::string fresh = "fresh.txt";
      if (ax == 0x5600 || ax == 0x7156) call.es_di = const_cast<char*>(fresh.c_str());
      EXPECT_EQ(Error(Call(static_cast<std::uint16_t>(ax), name, call)), kFileNotFound);
    }
    EXPECT_EQ(Read(name), "kept");
    EXPECT_FALSE(std::filesystem::exists("fresh.txt"));
  }
  // Nor is a control character taken as the end of a name.
  EXPECT_EQ(Error(Call(0x3D00, std::string("index.htm\x01"))), kFileNotFound);
  EXPECT_EQ(Error(Call(0x3900, std::string("new\x01dir"))), kFileNotFound);
  EXPECT_FALSE(std::filesystem::exists("new\x01dir"));
}

TEST_F(PosixDosTest, EraseAndRename) {
  File("ro.txt", "");
  ASSERT_EQ(::chmod("ro.txt", 0444), 0);
  struct Case {
    std::uint16_t ax;
    const char* name;
    std::uint16_t error;
  } erases[] = {
      {0x4100, "index.htm", 0},  {0x4100, "index.htm", 2}, {0x7141, "sub\\b.htm", 0},
      {0x7141, "sub\\b.htm", 2}, {0x4100, "nodir\\x", 3},  {0x4100, "sub", 5},
      {0x4100, "ro.txt", 5},     {0x4100, "nul", 5},       {0x7141, "E:\\x", 3},
  };
  for (const Case& c : erases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Error(Call(c.ax, c.name)), c.error);
  }
  struct Rename {
    std::uint16_t ax;
    const char* from;
    const char* to;
    std::uint16_t error;
  } renames[] = {
      {0x5600, "Page.html", "sub\\renamed.htm", 0},
      {0x7156, "sub/renamed.htm", "back.htm", 0},
      {0x5600, "Page.html", "x.htm", 2},
      {0x7156, "nodir\\a", "x.htm", 3},
      {0x5600, "back.htm", "ro.txt", 0x50},
      {0x7156, "back.htm", "nodir\\x", 3},
      {0x5600, "back.htm", "D:\\x", 3},
      {0x7156, "Long Directory", "Short", 0},
  };
  for (const Rename& c : renames) {
    SCOPED_TRACE(std::string(c.from) + " " + c.to);
    std::string to = c.to;
    Regs r;
    r.es_di = to.data();
    EXPECT_EQ(Error(Call(c.ax, c.from, r)), c.error);
  }
  EXPECT_TRUE(std::filesystem::exists("back.htm"));
  EXPECT_TRUE(std::filesystem::exists("Short/long file name.html"));
}

TEST_F(PosixDosTest, Directories) {
  EXPECT_EQ(Error(Call(0x3900, "made")), 0);
  EXPECT_EQ(Error(Call(0x7139, "made\\deeper")), 0);
  EXPECT_EQ(Error(Call(0x3900, "made")), 0x50);
  EXPECT_EQ(Error(Call(0x7139, "nodir\\x")), 3);
  EXPECT_EQ(Error(Call(0x3A00, "made")), 5);  // not empty
  EXPECT_EQ(Error(Call(0x3B00, "index.htm")), 3);
  EXPECT_EQ(Error(Call(0x3B00, "nodir\\x")), 3);
  EXPECT_EQ(Error(Call(0x3B00, "D:\\")), 3);

  EXPECT_EQ(Error(Call(0x713B, "made\\deeper")), 0);
  char buffer[300];
  Regs r;
  r.ds_si = buffer;
  r.ax = 0x7147;
  dos_.Int21(r);
  EXPECT_FALSE(r.carry);
  std::string expected = root_.substr(1) + "/made/deeper";
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(std::string(buffer), expected);
  r.ax = 0x4700;
  r.dx = 3;  // C:
  dos_.Int21(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(std::string(buffer).substr(std::string(buffer).size() - 12), "\\MADE\\DEEPER");
  r.dx = 4;  // D:
  r.ax = 0x4700;
  dos_.Int21(r);
  EXPECT_EQ(Error(r), 15);

  EXPECT_EQ(Error(Call(0x3B00, "C:..")), 0);
  EXPECT_EQ(Error(Call(0x713A, "deeper")), 0);
  EXPECT_EQ(Error(Call(0x3B00, DosRoot())), 0);
  EXPECT_EQ(Error(Call(0x3A00, "made")), 0);
  EXPECT_FALSE(std::filesystem::exists("made"));
}

TEST_F(PosixDosTest, DrivesAndVersions) {
  Regs r;
  r.ax = 0x0E00;
  r.dx = 3;  // D:
  dos_.Int21(r);
  EXPECT_FALSE(r.carry);
  r.ax = 0x1900;
  dos_.Int21(r);
  EXPECT_EQ(r.al(), 2);
  r.ax = 0x3000;
  dos_.Int21(r);
  EXPECT_EQ(r.al(), 7);
  EXPECT_EQ(r.ah(), 10);
  r = {};
  r.ax = 0x160A;
  dos_.Int2F(r);
  EXPECT_FALSE(r.carry);
  EXPECT_EQ(r.ax, 0);
  EXPECT_EQ(r.bx, 0x0400);
  for (int ax : {0x1234, 0x9900, 0x4401, 0x714F, 0x71FF, 0x6C00}) {
    SCOPED_TRACE(ax);
    r = {};
    r.ax = static_cast<std::uint16_t>(ax);
    dos_.Int21(r);
    EXPECT_TRUE(r.carry);
    EXPECT_EQ(r.ax, kUnsupported);
  }
  r = {};
  r.ax = 0x1600;
  dos_.Int2F(r);
  EXPECT_EQ(Error(r), kUnsupported);
}

TEST_F(PosixDosTest, Attributes) {
  struct Case {
    std::uint16_t ax;
    const char* name;
    std::uint16_t error;
    std::uint16_t attributes;
  } cases[] = {
      {0x4300, "index.htm", 0, 0x20}, {0x7143, "sub", 0, 0x10},   {0x4300, "nul", 0, 0x20},
      {0x7143, "missing", 2, 0},      {0x4300, "nodir\\x", 3, 0}, {0x7143, "fifo", 0, 0x20},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Regs r = Call(c.ax, c.name);
    EXPECT_EQ(Error(r), c.error);
    if (!r.carry) {
      EXPECT_EQ(r.cx, c.attributes);
    }
  }
  Regs set;
  set.cx = 0x21;
  EXPECT_EQ(Error(Call(0x4301, "index.htm", set)), 0);
  EXPECT_EQ(Call(0x4300, "index.htm").cx, 0x21);
  EXPECT_EQ(OpenError("index.htm", 2), 5);
  set.bx = 1;  // 7143h BL=1
  set.cx = 0x20;
  EXPECT_EQ(Error(Call(0x7143, "index.htm", set)), 0);
  EXPECT_EQ(Call(0x7143, "index.htm").cx, 0x20);
  EXPECT_EQ(OpenError("index.htm", 2), 0);
  set.cx = 0x10;
  EXPECT_EQ(Error(Call(0x7143, "index.htm", set)), 5);
}

TEST_F(PosixDosTest, TimeStampsRoundTrip) {
  const std::uint16_t date = ((2021 - 1980) << 9) | (6 << 5) | 15;  // 2021-06-15
  const std::uint16_t time = (13 << 11) | (45 << 5) | (30 / 2);     // 13:45:30
  Regs h = Call(0x3D02, "index.htm");
  Regs set;
  set.cx = time;
  set.dx = date;
  EXPECT_FALSE(Handle(0x5701, h.ax, set).carry);
  Regs got = Handle(0x5700, h.ax);
  EXPECT_EQ(got.cx, time);
  EXPECT_EQ(got.dx, date);

  // 71A6h then 71A7h give the same as 5700h.
  unsigned char info[52];
  Regs i;
  i.ds_dx = info;
  EXPECT_FALSE(Handle(0x71A6, h.ax, i).carry);
  EXPECT_EQ(info[0], 0x20);
  EXPECT_EQ(info[0x24], 10);  // size low
  Regs conv;
  conv.ax = 0x71A7;
  conv.ds_si = info + 0x14;
  dos_.Int21(conv);
  EXPECT_FALSE(conv.carry);
  EXPECT_EQ(conv.cx, time);
  EXPECT_EQ(conv.dx, date);
  // ... and BL=1 turns it back into the same file time.
  unsigned char back[8];
  conv.bx = 0x0001;
  conv.es_di = back;
  conv.ax = 0x71A7;
  dos_.Int21(conv);
  EXPECT_EQ(std::memcmp(back, info + 0x14, 8), 0);
  // The odd second and the hundredths travel in BH both ways.
  conv.bx = 0x9601;  // BH = 150: one second and a half past the two-second step
  conv.ax = 0x71A7;
  dos_.Int21(conv);
  ASSERT_FALSE(conv.carry);
  conv.bx = 0x0000;
  conv.ds_si = back;
  conv.ax = 0x71A7;
  dos_.Int21(conv);
  EXPECT_EQ(conv.bx >> 8, 150);
  EXPECT_EQ(conv.cx, time);
  EXPECT_EQ(conv.dx, date);
  Handle(0x3E00, h.ax);

  // By name: 7143h BL=3 sets, BL=4 gets.
  Regs by_name;
  by_name.bx = 3;
  by_name.cx = time;
  by_name.di = static_cast<std::uint16_t>(date + 1);
  EXPECT_FALSE(Call(0x7143, "sub\\b.htm", by_name).carry);
  by_name = {};
  by_name.bx = 4;
  by_name = Call(0x7143, "sub\\b.htm", by_name);
  EXPECT_EQ(by_name.cx, time);
  EXPECT_EQ(by_name.di, date + 1);
  by_name.bx = 3;
  EXPECT_EQ(Error(Call(0x7143, "sub\\gone.htm", by_name)), 2);
  EXPECT_EQ(Error(Handle(0x5700, 9)), 6);
}

TEST_F(PosixDosTest, LongFindFirst) {
  ASSERT_EQ(::chmod("sub/b.htm", 0444), 0);
  struct Case {
    const char* name;
    std::uint8_t mask;
    std::uint16_t error;
    const char* long_name;
    const char* short_name;
    std::uint8_t attributes;
  } cases[] = {
      {"index.htm", 0x37, 0, "index.htm", "INDEX.HTM", 0x20},
      {"Page.html", 0x37, 0, "Page.html", "PAGE~1.HTM", 0x20},
      {"*.html", 0x37, 0, "Page.html", "PAGE~1.HTM", 0x20},
      {"ind?x.*", 0x37, 0, "index.htm", "INDEX.HTM", 0x20},
      {"sub\\*.*", 0x37, 0, "b.htm", "B.HTM", 0x21},
      {"s*", 0x37, 0, "sub", "SUB", 0x10},
      {"sub", 0x37, 0, "sub", "SUB", 0x10},
      {"Long Directory\\long*", 0x37, 0, "long file name.html", "LONGFI~1.HTM", 0x20},
      // A name ending in a separator is the directory it names; a file so named is not found.
      {"C:\\", 0x37, 0, "\\", "\\", 0x10},
      {"C:/", 0x37, 0, "\\", "\\", 0x10},
      {"sub\\", 0x37, 0, "sub", "SUB", 0x10},
      {"sub/", 0x37, 0, "sub", "SUB", 0x10},
      {"sub//", 0x37, 0, "sub", "SUB", 0x10},
      {"Long Directory\\", 0x37, 0, "Long Directory", "LONGDI~1", 0x10},
      {"sub\\", 0x27, 2, "", "", 0},
      {"index.htm\\", 0x37, 3, "", "", 0},
      {"index.htm//", 0x37, 3, "", "", 0},
      {"missing\\", 0x37, 3, "", "", 0},
      {"sub", 0x27, 2, "", "", 0},
      {"s*", 0x27, 2, "", "", 0},
      {"*.HTML", 0x37, 2, "", "", 0},
      {"INDEX.HTM", 0x37, 2, "", "", 0},
      {"missing", 0x37, 2, "", "", 0},
      {"sub\\missing", 0x37, 2, "", "", 0},
      {"nodir\\x", 0x37, 3, "", "", 0},
      {"nodir\\*", 0x37, 3, "", "", 0},
      {"index.htm\\*", 0x37, 3, "", "", 0},
      {"D:\\*.*", 0x37, 3, "", "", 0},
      {"NUL", 0x37, 0, "NUL", "NUL", 0x20},
      {"nul", 0x37, 0, "NUL", "NUL", 0x20},
      {"sub\\NUL", 0x37, 2, "", "", 0},
      {"con", 0x37, 2, "", "", 0},
      {"", 0x37, 2, "", "", 0},
  };
  std::set<std::uint16_t> handles;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char data[318];
    Regs r;
    r.cx = c.mask;
    r.si = 1;
    r.es_di = data;
    r = Call(0x714E, c.name, r);
    EXPECT_EQ(Error(r), c.error);
    if (r.carry) continue;
    EXPECT_GE(r.ax, 5);
    EXPECT_TRUE(handles.insert(r.ax).second);
    EXPECT_EQ(data[0], c.attributes);
    EXPECT_STREQ(reinterpret_cast<char*>(data + 0x2C), c.long_name);
    EXPECT_STREQ(reinterpret_cast<char*>(data + 0x130), c.short_name);
  }
  for (std::uint16_t h : handles) EXPECT_EQ(Error(Handle(0x71A1, h)), 0);
  EXPECT_EQ(Error(Handle(0x71A1, *handles.begin())), 6);

  // Size and DOS time stamp of the entry.
  unsigned char data[318];
  Regs r;
  r.cx = 0x37;
  r.si = 1;
  r.es_di = data;
  r = Call(0x714E, "Page.html", r);
  EXPECT_EQ(data[0x20], 5);
  Regs h = Call(0x3D00, "Page.html");
  Regs stamp = Handle(0x5700, h.ax);
  EXPECT_EQ(data[0x14] | (data[0x15] << 8), stamp.cx);
  EXPECT_EQ(data[0x16] | (data[0x17] << 8), stamp.dx);
}

// The listings behind the aliases are kept between searches; a new entry must still be seen.
TEST_F(PosixDosTest, NewFileInAListedDirectoryGetsItsAlias) {
  timespec old[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, "Long Directory", old, 0), 0);
  EXPECT_EQ(LongSearchAlias("Long Directory\\long file name.html"), "LONGFI~1.HTM");
  EXPECT_EQ(LongSearchAlias("Long Directory\\long file name.html"), "LONGFI~1.HTM");
  File("Long Directory/long file a.html", "a");
  EXPECT_EQ(LongSearchAlias("Long Directory\\long file a.html"), "LONGFI~1.HTM");
  EXPECT_EQ(LongSearchAlias("Long Directory\\long file name.html"), "LONGFI~2.HTM");
}

// Without aliases a long search gives a name that is not 8.3 no short name, and an 8.3 name
// still its own.
TEST_F(PosixDosTest, LongSearchWithoutAliases) {
  dos_.set_long_search_aliases(false);
  EXPECT_EQ(LongSearchAlias("Long Directory\\long file name.html"), "");
  EXPECT_EQ(LongSearchAlias("index.htm"), "INDEX.HTM");
  dos_.set_long_search_aliases(true);
  EXPECT_EQ(LongSearchAlias("Long Directory\\long file name.html"), "LONGFI~1.HTM");
}

TEST_F(PosixDosTest, ShortFindFirst) {
  struct Case {
    const char* name;
    std::uint16_t mask;
    std::uint16_t error;
    const char* short_name;
  } cases[] = {
      {"index.htm", 0x37, 0, "INDEX.HTM"},
      {"INDEX.HTM", 0x37, 0, "INDEX.HTM"},
      {"i*.*", 0x37, 0, "INDEX.HTM"},
      {"page~?.htm", 0x37, 0, "PAGE~1.HTM"},
      {"Page.html", 0x37, 0, "PAGE~1.HTM"},
      {"s*", 0x37, 0, "SUB"},
      {"s*", 0x27, 2, ""},
      {"f*", 0x37, 0, "FIFO"},
      {"LONGDI~1\\*.HTM", 0x37, 0, "LONGFI~1.HTM"},
      {"Long Directory\\longfi~1.htm", 0x37, 0, "LONGFI~1.HTM"},
      {"long directory\\*.*", 0x37, 3, ""},
      {"SUB\\B.HTM", 0x37, 0, "B.HTM"},
      {"sub\\zz*.*", 0x37, 2, ""},
      {"sub\\", 0x37, 0, "SUB"},
      {"SUB//", 0x37, 0, "SUB"},
      {"longdi~1\\", 0x37, 0, "LONGDI~1"},
      {"C:\\", 0x37, 0, "\\"},
      {"sub\\", 0x27, 2, ""},
      {"index.htm\\", 0x37, 3, ""},
      {"missing\\", 0x37, 3, ""},
      {"sub\\..", 0x37, 0, ".."},
      {"sub\\missing.htm", 0x37, 2, ""},
      {"nodir\\missing.htm", 0x37, 3, ""},
      {"nodir\\*.*", 0x37, 3, ""},
      {"A:\\*.*", 0x37, 3, ""},
      {"con", 0x37, 2, ""},
      {"NUL", 0x37, 0, "NUL"},
      {"sub\\NUL", 0x37, 2, ""},
      {"", 0x37, 2, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    unsigned char dta[43 + 8];
    std::memset(dta, 0xAA, sizeof dta);
    Regs r;
    r.cx = c.mask;
    r.es_di = dta;
    r = Call(0x4E00, c.name, r);
    EXPECT_EQ(Error(r), c.error);
    EXPECT_EQ(dta[43], 0xAA);  // nothing written past the 43 bytes
    if (!r.carry) {
      EXPECT_STREQ(reinterpret_cast<char*>(dta + 30), c.short_name);
    }
  }
}

TEST_F(PosixDosTest, PathFormsGiveEachOtherBack) {
  auto form = [this](std::uint8_t cl, const std::string& path, std::uint16_t* error = nullptr) {
    char out[261] = {};
    Regs r;
    r.cx = cl;
    r.es_di = out;
    r = Call(0x7160, path, r);
    if (error != nullptr) *error = Error(r);
    return std::string(out);
  };
  const std::string full = DosRoot() + "\\Long Directory\\long file name.html";
  EXPECT_EQ(form(0, "sub\\..\\Long Directory/long file name.html"), full);
  std::string short_form = form(1, full);
  EXPECT_EQ(short_form.substr(short_form.size() - 22), "\\LONGDI~1\\LONGFI~1.HTM");
  EXPECT_EQ(short_form.find_first_of("abcdefghijklmnopqrstuvwxyz "), std::string::npos);
  EXPECT_EQ(form(2, short_form), full);
  EXPECT_EQ(form(2, "longdi~1\\longfi~1.htm"), full);
  EXPECT_EQ(form(1, form(2, short_form)), short_form);
  EXPECT_EQ(form(2, "C:\\"), "C:\\");
  EXPECT_EQ(form(1, "nul"), form(1, DosRoot()) + "\\NUL");

  struct Case {
    std::uint8_t cl;
    const char* path;
    std::uint16_t error;
  } errors[] = {
      {1, "missing.htm", 2},
      {2, "nodir\\x.htm", 3},
      {2, "index.htm\\x", 3},
      {0, "D:\\x", 3},
      {1, "", 2},
      {0, "nodir\\x.htm", 0},
      {1, "sub\\NUL", 2},
  };
  for (const Case& c : errors) {
    SCOPED_TRACE(c.path);
    std::uint16_t error = 0;
    form(c.cl, c.path, &error);
    EXPECT_EQ(error, c.error);
  }
}

TEST_F(PosixDosTest, BadNamesAndNullPointersFailWithoutHarm) {
  // An embedded zero ends the name, as it would under DOS.
  EXPECT_EQ(OpenError(std::string("index.htm\0junk", 14)), 0);
  // High bytes and the longest component are ordinary names.
  const std::string high = "\x80\xE9\xFF.htm";
  const std::string longest(255, 'n');
  for (const std::string& name : {high, longest}) {
    Regs r = Call(0x3C00, name);
    ASSERT_FALSE(r.carry);
    Handle(0x3E00, r.ax);
    EXPECT_EQ(OpenError(name), 0);
    unsigned char data[318];
    Regs f;
    f.cx = 0x37;
    f.es_di = data;
    EXPECT_FALSE(Call(0x714E, name, f).carry);
    unsigned char dta[43];
    f.es_di = dta;
    EXPECT_FALSE(Call(0x4E00, name, f).carry);
  }
  for (int ax :
       {0x3900, 0x3A00, 0x3B00, 0x3C00, 0x3D00, 0x4100, 0x4300, 0x4301, 0x4700, 0x4E00, 0x5600,
        0x7139, 0x713A, 0x713B, 0x7141, 0x7143, 0x7147, 0x714E, 0x7156, 0x7160, 0x716C, 0x71A7}) {
    SCOPED_TRACE(ax);
    Regs r;
    r.ax = static_cast<std::uint16_t>(ax);
    r.cx = 1;
    r.dx = 1;
    dos_.Int21(r);
    EXPECT_TRUE(r.carry);
  }
  for (int ax : {0x3F00, 0x4000, 0x71A6}) {
    SCOPED_TRACE(ax);
    Regs r;
    r.cx = 1;
    EXPECT_TRUE(Handle(static_cast<std::uint16_t>(ax), Call(0x3D02, "index.htm").ax, r).carry);
  }
}

TEST(PosixDosBlockTest, CommandTailAndEnvironment) {
  testing::StringConsole console;
  PosixDos dos(console, {"/V3", "My Documents\\index.htm", "a\tb", "x"}, "/usr/bin/webtrawl",
               {"PATH=/bin", "HOME=/root"});
  EXPECT_EQ(dos.CommandTail(), "/V3 \"My Documents\\index.htm\" a\tb x");
  EXPECT_EQ(dos.EnvironmentBlock(),
            std::string("PATH=/bin\0HOME=/root\0\0\1\0C:\\usr\\bin\\webtrawl\0", 44));
  PosixDos none(console, {}, "/webtrawl", {});
  EXPECT_EQ(none.CommandTail(), "");
  EXPECT_EQ(none.EnvironmentBlock(), std::string("\0\1\0C:\\webtrawl\0", 15));
}

}  // namespace
}  // namespace webtrawl::platform
