// What the Win32 services answer where Windows itself decides: the short names its file system
// holds, names found in any case, and real drive letters. The answers are compared with what the
// Win32 API says of the same tree, not with names written out here, since the short names a file
// system makes are its own.
#include "platform/win32_dos.h"

#include <windows.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/dos_errors.h"
#include "platform/dos_layouts.h"
#include "testing/string_sink.h"

namespace webtrawl::platform {
namespace {

std::string Narrow(const std::wstring& wide) {
  std::string narrow;
  for (wchar_t c : wide) narrow += static_cast<char>(c);  // the names here are ASCII
  return narrow;
}

// The Win32 API's own short form of `path`, and its last part.
std::wstring ShortPath(const std::wstring& path) {
  std::array<wchar_t, MAX_PATH + 1> buffer{};
  const DWORD n = ::GetShortPathNameW(path.c_str(), buffer.data(), MAX_PATH + 1);
  EXPECT_GT(n, 0u);
  return std::wstring(buffer.data(), n);
}
std::string ShortLeaf(const std::wstring& path) {
  const std::wstring form = ShortPath(path);
  return Narrow(form.substr(form.find_last_of(L'\\') + 1));
}

// A fresh directory that is the current one while it lives; declared before the services, so that
// it goes only once they have closed every file.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    namespace fs = std::filesystem;
    old_cwd_ = fs::current_path();
    for (int n = 0; root_.empty(); ++n) {
      const fs::path candidate =
          fs::temp_directory_path() /
          ("wt" + std::to_string(::GetCurrentProcessId()) + "w" + std::to_string(n));
      if (fs::create_directory(candidate)) root_ = candidate;
    }
    fs::current_path(root_);
  }
  ~ScratchDirectory() {
    std::filesystem::current_path(old_cwd_);
    std::error_code ignored;
    std::filesystem::remove_all(root_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;
  const std::filesystem::path& root() const { return root_; }

 private:
  std::filesystem::path root_, old_cwd_;
};

class Win32DosTest : public ::testing::Test {
 protected:
  Win32DosTest() {
    File("Long Page Name.html", "long");
    File("Index.htm", "<a href=x>");
    std::filesystem::create_directory("Sub Folder");
    File("Sub Folder/Other Long Name.htm", "other");
  }

  static void File(const std::string& name, const std::string& content) {
    std::ofstream(name, std::ios::binary) << content;
  }
  std::wstring Full(const std::wstring& name) const { return (scratch_.root() / name).wstring(); }

  Regs Call(std::uint16_t ax, std::string name = {}, Regs r = {}) {
    name_ = std::move(name);
    r.ax = ax;
    r.ds_dx = r.ds_si = name_.data();
    dos_.Int21(r);
    return r;
  }
  static std::uint16_t Error(const Regs& r) { return r.carry ? r.ax : 0; }
  void Close(std::uint16_t handle) {
    Regs r;
    r.ax = 0x3E00;
    r.bx = handle;
    dos_.Int21(r);
    EXPECT_FALSE(r.carry);
  }

  // 714Eh with DOS times: the long and short name it found, or empty names with the error.
  struct Found {
    std::uint16_t error = 0;
    std::string long_name, short_name;
  };
  Found LongFind(const std::string& name) {
    std::array<unsigned char, find_data::kSize> data{};
    Regs r;
    r.set_cl(0x37);
    r.si = 1;
    r.es_di = data.data();
    r = Call(0x714E, name, r);
    if (r.carry) return {r.ax, {}, {}};
    Regs close;
    close.ax = 0x71A1;
    close.bx = r.ax;
    dos_.Int21(close);
    return {0, TextAt(data.data() + find_data::kLongName, find_data::kLongNameField),
            TextAt(data.data() + find_data::kShortName, find_data::kShortNameField)};
  }
  // 4Eh: the 8.3 name it found.
  std::string ShortFind(const std::string& name) {
    std::array<unsigned char, dta::kSize> area{};
    Regs r;
    r.cx = 0x37;
    r.es_di = area.data();
    r = Call(0x4E00, name, r);
    if (r.carry) return "error " + std::to_string(r.ax);
    return TextAt(area.data() + dta::kName, dta::kNameLength + 1);
  }
  // 7160h with `form` in CL.
  std::string PathForm(const std::string& name, std::uint8_t form) {
    std::array<char, kPathBuffer> buffer{};
    Regs r;
    r.set_cl(form);
    r.es_di = buffer.data();
    r = Call(0x7160, name, r);
    if (r.carry) return "error " + std::to_string(r.ax);
    return buffer.data();
  }

  ScratchDirectory scratch_;
  std::string name_;
  testing::StringConsole console_;
  Win32Dos dos_{console_, L"webtrawl.exe", L"\0", L"C:\\webtrawl.exe"};
};

// A long name's short name is the one the file system holds for it, whichever service gives it,
// and the file opens under it; an 8.3 name in another case is its own short name upper-cased.
TEST_F(Win32DosTest, ShortNamesAreTheFileSystems) {
  struct Case {
    std::string name;
    std::wstring path;
  } cases[] = {
      {"Long Page Name.html", L"Long Page Name.html"},
      {"Sub Folder\\Other Long Name.htm", L"Sub Folder\\Other Long Name.htm"},
      {"Sub Folder", L"Sub Folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string expected = ShortLeaf(Full(c.path));
    ASSERT_FALSE(expected.empty());
    const Found found = LongFind(c.name);
    ASSERT_EQ(found.error, 0);
    EXPECT_EQ(found.short_name, expected);
    EXPECT_EQ(ShortFind(c.name), expected);
    EXPECT_EQ(PathForm(c.name, 1), Narrow(ShortPath(Full(c.path))));
  }
  const std::string via_short =
      ShortLeaf(Full(L"Sub Folder")) + "\\" + ShortLeaf(Full(L"Sub Folder\\Other Long Name.htm"));
  Regs open = Call(0x3D00, via_short);
  ASSERT_FALSE(open.carry) << via_short;
  Close(open.ax);
  EXPECT_EQ(LongFind("index.htm").short_name, "INDEX.HTM");
}

// Every spelling of a name finds the one entry, which answers with the spelling it has on disk;
// patterns match in any case too.
TEST_F(Win32DosTest, NamesMatchInAnyCase) {
  struct Case {
    const char* name;
    const char* long_name;
  } cases[] = {
      {"index.htm", "Index.htm"},
      {"INDEX.HTM", "Index.htm"},
      {"iNdEx.HtM", "Index.htm"},
      {"IND*.HTM", "Index.htm"},
      {"sub folder\\OTHER long NAME.HTM", "Other Long Name.htm"},
      {"SUB FOLDER\\o*", "Other Long Name.htm"},
      {"long page name.HTML", "Long Page Name.html"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Found found = LongFind(c.name);
    ASSERT_EQ(found.error, 0);
    EXPECT_EQ(found.long_name, c.long_name);
  }
  const Regs open = Call(0x3D00, "INDEX.HTM");
  ASSERT_FALSE(open.carry);
  std::string buffer(20, '\0');
  Regs read;
  read.ax = 0x3F00;
  read.bx = open.ax;
  read.cx = 20;
  read.ds_dx = buffer.data();
  dos_.Int21(read);
  ASSERT_FALSE(read.carry);
  EXPECT_EQ(buffer.substr(0, read.ax), "<a href=x>");
  Close(open.ax);
  EXPECT_EQ(LongFind("index.html").error, kFileNotFound);
}

// The current drive is the real one the current directory is on; selecting a drive that is not
// there changes nothing, and a name on it is a path not found.
TEST_F(Win32DosTest, DrivesAreTheSystemsOwn) {
  const std::wstring cwd = std::filesystem::current_path().wstring();
  ASSERT_GE(cwd.size(), 2u);
  ASSERT_EQ(cwd[1], L':');
  const auto here = static_cast<std::uint8_t>((cwd[0] & ~0x20) - L'A');
  const DWORD drives = ::GetLogicalDrives();
  int missing = -1;
  for (int d = 25; d >= 3 && missing < 0; --d) {
    if ((drives & (1u << d)) == 0) missing = d;
  }
  ASSERT_GE(missing, 0);

  EXPECT_EQ(Call(0x1900).al(), here);
  Regs select;
  select.set_dl(static_cast<std::uint8_t>(missing));
  select = Call(0x0E00, {}, select);
  EXPECT_EQ(select.al(), 26);
  EXPECT_EQ(Call(0x1900).al(), here);

  const std::string other = std::string(1, static_cast<char>('A' + missing)) + ":\\index.htm";
  EXPECT_EQ(Error(Call(0x3D00, other)), kPathNotFound);
  EXPECT_EQ(LongFind(other).error, kPathNotFound);
  const std::string same = std::string(1, static_cast<char>('a' + here)) + ":index.htm";
  EXPECT_EQ(LongFind(same).long_name, "Index.htm");
  EXPECT_EQ(PathForm("index.htm", 0), Narrow(Full(L"index.htm")));

  // Last, since the directory the drive comes back to is the one Windows keeps for it.
  for (int d = 0; d < 26; ++d) {
    if (d == here || (drives & (1u << d)) == 0) continue;
    SCOPED_TRACE(d);
    select.set_dl(static_cast<std::uint8_t>(d));
    Call(0x0E00, {}, select);
    EXPECT_EQ(Call(0x1900).al(), d);
    select.set_dl(here);
    Call(0x0E00, {}, select);
    EXPECT_EQ(Call(0x1900).al(), here);
    break;
  }
}

}  // namespace
}  // namespace webtrawl::platform
