// The cases the long-name layer relies on, run against the platform's real back end (the POSIX
// emulation, or on Windows the Win32 services) and against the scripted fake given the same tree,
// so that the fake the layer's tests use answers as the real services do, and both back ends
// alike: the same registers, the same codes, the same record layouts.
#include "platform/dos_services.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include "common/console.h"
#include "platform/dos_errors.h"
#include "platform/dos_layouts.h"
#include "testing/scripted_dos.h"
#include "testing/string_sink.h"

#if defined(_WIN32)
#include <windows.h>

#include "platform/win32_dos.h"
#else
#include <unistd.h>

#include "platform/dos_path.h"
#include "platform/posix_dos.h"
#endif

namespace webtrawl::platform {
namespace {

#if defined(_WIN32)
// The Win32 services in a temporary directory that is the current directory while the test runs.
class RealBackend {
 public:
  RealBackend() {
    namespace fs = std::filesystem;
    old_cwd_ = fs::current_path();
    for (int n = 0; root_.empty(); ++n) {
      fs::path candidate =
          fs::temp_directory_path() /
          ("wt" + std::to_string(::GetCurrentProcessId()) + "_" + std::to_string(n));
      if (fs::create_directory(candidate)) root_ = candidate;
    }
    fs::current_path(root_);
  }
  ~RealBackend() {
    std::filesystem::current_path(old_cwd_);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root_)) {
      ::SetFileAttributesW(entry.path().c_str(), FILE_ATTRIBUTE_NORMAL);
    }
    std::filesystem::remove_all(root_);
  }
  void File(const std::string& name, const std::string& content, bool read_only = false) {
    std::ofstream(name, std::ios::binary) << content;
    if (read_only) {
      EXPECT_NE(::SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_READONLY), 0);
    }
  }
  void Dir(const std::string& name) { EXPECT_TRUE(std::filesystem::create_directory(name)); }
  DosServices& Dos() { return dos_; }

 private:
  std::filesystem::path root_, old_cwd_;
  testing::StringConsole console_;
  Win32Dos dos_{console_, L"webtrawl.exe", L"\0", L"C:\\webtrawl.exe"};
};
#else

// The emulation in a temporary directory that is the current directory while the test runs.
class RealBackend {
 public:
  RealBackend() {
    char pattern[] = "/tmp/wtXXXXXX";
    EXPECT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    old_cwd_ = CurrentDirectory();
    EXPECT_EQ(::chdir(root_.c_str()), 0);
  }
  ~RealBackend() {
    EXPECT_EQ(::chdir(old_cwd_.c_str()), 0);
    std::filesystem::remove_all(root_);
  }
  void File(const std::string& name, const std::string& content, bool read_only = false) {
    std::ofstream(name, std::ios::binary) << content;
    if (read_only) {
      EXPECT_EQ(::chmod(name.c_str(), 0444), 0);
    }
  }
  void Dir(const std::string& name) { EXPECT_EQ(::mkdir(name.c_str(), 0755), 0); }
  DosServices& Dos() { return dos_; }

 private:
  std::string root_, old_cwd_;
  testing::StringConsole console_;
  PosixDos dos_{console_, {}, "/usr/bin/webtrawl", {}};
};
#endif

// The fake as the layer's tests set it up for long names, with the tree added to it.
class ScriptedBackend {
 public:
  ScriptedBackend() { dos_.Windows(); }
  void File(const std::string& name, const std::string& content, bool read_only = false) {
    dos_.AddFile(name, content, read_only);
  }
  void Dir(const std::string& name) { dos_.AddDir(name); }
  DosServices& Dos() { return dos_; }

 private:
  testing::ScriptedDos dos_;
};

template <typename Backend>
class DosServicesTest : public ::testing::Test {
 protected:
  DosServicesTest() {
    backend_.File("index.htm", "<a href=x>");
    backend_.Dir("sub");
    backend_.File("sub/b.htm", "b", true);
  }

  Regs Call(std::uint16_t ax, std::string name = {}, Regs r = {}) {
    name_ = std::move(name);
    r.ax = ax;
    r.ds_dx = r.ds_si = name_.data();
    backend_.Dos().Int21(r);
    return r;
  }
  Regs Handle(std::uint16_t ax, std::uint16_t handle, Regs r = {}) {
    r.ax = ax;
    r.bx = handle;
    backend_.Dos().Int21(r);
    return r;
  }
  static std::uint16_t Error(const Regs& r) { return r.carry ? r.ax : 0; }

  // 3Fh for up to `count` bytes: what was read, or the error code's text.
  std::string Read(std::uint16_t handle, std::uint16_t count) {
    std::string buffer(count, '\0');
    Regs r;
    r.cx = count;
    r.ds_dx = buffer.data();
    r = Handle(0x3F00, handle, r);
    if (r.carry) return "error " + std::to_string(r.ax);
    return buffer.substr(0, r.ax);
  }

  // 714Eh with DOS times (SI = 1) into `data`.
  Regs LongFind(const std::string& name, std::uint8_t mask, std::uint8_t required = 0) {
    data_.fill(0xEE);
    Regs r;
    r.set_cl(mask);
    r.set_ch(required);
    r.si = 1;
    r.es_di = data_.data();
    return Call(0x714E, name, r);
  }
  // 4Eh into `area`.
  Regs ShortFind(const std::string& name, std::uint8_t mask) {
    area_.fill(0xEE);
    Regs r;
    r.cx = mask;
    r.es_di = area_.data();
    return Call(0x4E00, name, r);
  }

  Backend backend_;
  std::string name_;
  std::array<unsigned char, find_data::kSize> data_{};
  std::array<unsigned char, dta::kSize> area_{};
};

using Backends = ::testing::Types<RealBackend, ScriptedBackend>;
TYPED_TEST_SUITE(DosServicesTest, Backends);

TYPED_TEST(DosServicesTest, OffersLongNamesAndAnswersUnknownServicesWith7100) {
  Regs r;
  r.ax = 0x160A;
  this->backend_.Dos().Int2F(r);
  EXPECT_EQ(r.ax, 0);
  EXPECT_GE(static_cast<std::int16_t>(r.bx), 0x0395);
  for (std::uint16_t ax : std::initializer_list<std::uint16_t>{0x7199, 0x71FF, 0x6C00, 0xFF00}) {
    SCOPED_TRACE(ax);
    const Regs answer = this->Call(ax, "index.htm");
    EXPECT_TRUE(answer.carry);
    EXPECT_EQ(answer.ax, kUnsupported);
  }
}

TYPED_TEST(DosServicesTest, OpenReadCloseThroughAHandle) {
  const Regs open = this->Call(0x3D00, "index.htm");
  ASSERT_FALSE(open.carry);
  const std::uint16_t handle = open.ax;
  EXPECT_GE(handle, 5);
  EXPECT_EQ(this->Read(handle, 4), "<a h");
  EXPECT_EQ(this->Read(handle, 100), "ref=x>");
  EXPECT_EQ(this->Read(handle, 100), "");
  EXPECT_EQ(this->Error(this->Handle(0x3E00, handle)), 0);
  EXPECT_EQ(this->Error(this->Handle(0x3E00, handle)), kBadHandle);
}

TYPED_TEST(DosServicesTest, ExtendedOpenActions) {
  struct Case {
    const char* name;
    std::uint16_t action;
    std::uint16_t error;
    std::uint16_t taken;  // CX: 1 opened, 2 created, 3 truncated
    const char* content;
  } cases[] = {
      {"index.htm", 0x01, 0, 1, "<a href=x>"},
      {"new.htm", 0x12, 0, 2, ""},
      {"new.htm", 0x10, kFileExists, 0, nullptr},
      {"index.htm", 0x12, 0, 3, ""},
      {"missing.htm", 0x01, kFileNotFound, 0, nullptr},
      {"nodir\\x.htm", 0x12, kPathNotFound, 0, nullptr},
      {"sub", 0x01, kAccessDenied, 0, nullptr},
      {"sub", 0x12, kAccessDenied, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " action " + std::to_string(c.action));
    Regs r;
    r.bx = 0x0022;  // read and write, deny write
    r.dx = c.action;
    r = this->Call(0x716C, c.name, r);
    ASSERT_EQ(this->Error(r), c.error);
    if (c.error != 0) continue;
    EXPECT_EQ(r.cx, c.taken);
    EXPECT_EQ(this->Read(r.ax, 100), c.content);
    EXPECT_EQ(this->Error(this->Handle(0x3E00, r.ax)), 0);
  }
}

// A missing name is 2 when its directory exists, else 3, whichever service looks it up.
TYPED_TEST(DosServicesTest, MissingNamesAre2Or3) {
  struct Case {
    const char* name;
    std::uint16_t error;
  } cases[] = {
      {"nothere.htm", kFileNotFound},     {"sub\\nothere.htm", kFileNotFound},
      {"nodir\\x.htm", kPathNotFound},    {"index.htm\\x.htm", kPathNotFound},
      {"sub/nothere.htm", kFileNotFound}, {"nodir\\", kPathNotFound},
      {"index.htm\\", kPathNotFound},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(this->Error(this->ShortFind(c.name, 0x37)), c.error);
    EXPECT_EQ(this->Error(this->LongFind(c.name, 0x37)), c.error);
    if (std::string_view(c.name).back() == '\\') continue;  // a directory's name, not a file's
    EXPECT_EQ(this->Error(this->Call(0x3D00, c.name)), c.error);
    EXPECT_EQ(this->Error(this->Call(0x4300, c.name)), c.error);
  }
}

// A name that holds a control character names no file, whatever stands beside it and whichever
// service is asked: it is not found, and nothing is made under it.
TYPED_TEST(DosServicesTest, NamesWithControlCharactersNameNoFile) {
  for (const char* name : {"index.htm\n", "index.htm\r", "\tindex.htm", "sub\\b\x01.htm",
                           "sub\x1F\\b.htm", "nodir\x7F\\x\x02.htm"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(name)));
    EXPECT_EQ(this->Error(this->Call(0x3D00, name)), kFileNotFound);
    EXPECT_EQ(this->Error(this->Call(0x4300, name)), kFileNotFound);
    EXPECT_EQ(this->Error(this->LongFind(name, 0x37)), kFileNotFound);
    EXPECT_EQ(this->Error(this->ShortFind(name, 0x37)), kFileNotFound);
    Regs create;
    create.bx = 0x0022;
    create.dx = 0x12;
    EXPECT_EQ(this->Error(this->Call(0x716C, name, create)), kFileNotFound);
    EXPECT_EQ(this->Error(this->Call(0x3C00, name)), kFileNotFound);
    EXPECT_EQ(this->Error(this->Call(0x3D00, name)), kFileNotFound);
  }
  // A byte of 127 or more is no control character.
  EXPECT_EQ(this->Error(this->Call(0x3D00, "index.htm\x7F")), kFileNotFound);
  EXPECT_EQ(this->Error(this->Call(0x3D00, "nodir\x7F\\x.htm")), kPathNotFound);
}

TYPED_TEST(DosServicesTest, AttributesOfFilesAndDirectories) {
  struct Case {
    const char* name;
    std::uint16_t attributes;
  } cases[] = {{"index.htm", 0x20}, {"sub", 0x10}, {"sub\\b.htm", 0x21}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Regs r = this->Call(0x4300, c.name);
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(r.cx, c.attributes);
    Regs query;
    query.set_bl(0);
    r = this->Call(0x7143, c.name, query);
    ASSERT_FALSE(r.carry);
    EXPECT_EQ(r.cx, c.attributes);
  }
}

// Names without wildcards are looked up whole, patterns matched in their directory; both
// searches fill their records at the same offsets, filtered by the mask alike.
TYPED_TEST(DosServicesTest, FindFirstFillsItsRecords) {
  struct Case {
    const char* name;
    std::uint8_t mask;
    std::uint16_t error;
    const char* long_name;
    const char* short_name;
    std::uint8_t attributes;
    std::uint32_t size;
  } cases[] = {
      {"index.htm", 0x37, 0, "index.htm", "INDEX.HTM", 0x20, 10},
      {"sub\\b.htm", 0x37, 0, "b.htm", "B.HTM", 0x21, 1},
      {"sub/b.htm", 0x37, 0, "b.htm", "B.HTM", 0x21, 1},
      {"sub", 0x37, 0, "sub", "SUB", 0x10, 0},  // size not compared
      {"sub\\", 0x37, 0, "sub", "SUB", 0x10, 0},
      {"*.htm", 0x37, 0, "index.htm", "INDEX.HTM", 0x20, 10},
      {"sub\\*.*", 0x37, 0, "b.htm", "B.HTM", 0x21, 1},
      {"sub\\?.htm", 0x37, 0, "b.htm", "B.HTM", 0x21, 1},
      {"sub", 0x27, kFileNotFound, nullptr, nullptr, 0, 0},  // a directory needs 10h
      {"index.htm", 0x08, kFileNotFound, nullptr, nullptr, 0, 0},
      {"sub\\*.xyz", 0x37, kFileNotFound, nullptr, nullptr, 0, 0},
      {"nodir\\*.htm", 0x37, kPathNotFound, nullptr, nullptr, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " mask " + std::to_string(c.mask));
    const Regs found = this->LongFind(c.name, c.mask);
    ASSERT_EQ(this->Error(found), c.error);
    if (c.error == 0) {
      const auto& data = this->data_;
      EXPECT_GE(found.ax, 0x100);
      EXPECT_EQ(data[find_data::kAttributes], c.attributes);
      // A directory's size is the file system's own (4096 on many), so only files are compared.
      if (c.attributes != 0x10) {
        EXPECT_EQ(Get32(data.data() + find_data::kSizeLow), c.size);
      }
      EXPECT_EQ(TextAt(data.data() + find_data::kLongName, find_data::kLongNameField), c.long_name);
      EXPECT_EQ(TextAt(data.data() + find_data::kShortName, find_data::kShortNameField),
                c.short_name);
      EXPECT_EQ(this->Error(this->Handle(0x71A1, found.ax)), 0);
      EXPECT_EQ(this->Error(this->Handle(0x71A1, found.ax)), kBadHandle);
    }
    ASSERT_EQ(this->Error(this->ShortFind(c.name, c.mask)), c.error);
    if (c.error == 0) {
      const auto& area = this->area_;
      EXPECT_EQ(area[dta::kAttribute], c.attributes);
      if (c.attributes != 0x10) {
        EXPECT_EQ(Get32(area.data() + dta::kFileSize), c.size);
      }
      EXPECT_EQ(TextAt(area.data() + dta::kName, dta::kNameLength + 1), c.short_name);
    }
  }
}

}  // namespace
}  // namespace webtrawl::platform
