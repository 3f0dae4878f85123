// The file a worker reads is the file the services would open under the same name, and its
// identity is the one the services give of it: both are asked here of the same tree.
#include "platform/file_identity.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/dos_layouts.h"
#include "testing/string_sink.h"
#if defined(_WIN32)
#include "platform/win32_dos.h"
#else
#include "platform/posix_dos.h"
#endif

namespace webtrawl::platform {
namespace {

namespace fs = std::filesystem;

class FileIdentityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = fs::current_path();
    std::random_device random;
    for (root_.clear(); root_.empty();) {
      const fs::path candidate = fs::temp_directory_path() / ("wt_rof_" + std::to_string(random()));
      if (fs::create_directory(candidate)) root_ = candidate;
    }
    fs::current_path(root_);
    fs::create_directory("sub");
  }
  void TearDown() override {
    fs::current_path(old_);
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }
  static void File(const std::string& name, const std::string& text) {
    std::ofstream(name, std::ios::binary) << text;
  }

  // The identity 71A6h gives of `name` opened through the services; false when they fail it.
  bool ServicesIdentity(const std::string& name, FileIdentity& id) {
    std::string held = name;
    Regs r;
    r.ax = 0x716C;
    r.bx = 0x20;  // read, deny write
    r.dx = 0x01;  // open an existing file
    r.ds_si = held.data();
    dos_.Int21(r);
    if (r.carry) return false;
    const std::uint16_t handle = r.ax;
    std::array<unsigned char, file_info::kSize> info{};
    r = {};
    r.ax = 0x71A6;
    r.bx = handle;
    r.ds_dx = info.data();
    dos_.Int21(r);
    const bool ok = !r.carry;
    r = {};
    r.ax = 0x3E00;
    r.bx = handle;
    dos_.Int21(r);
    id.volume = Get32(info.data() + file_info::kVolumeSerial);
    id.index = std::uint64_t{Get32(info.data() + file_info::kIndexHigh)} << 32 |
               Get32(info.data() + file_info::kIndexLow);
    id.size = std::uint64_t{Get32(info.data() + file_info::kSizeHigh)} << 32 |
              Get32(info.data() + file_info::kSizeLow);
    id.last_write = Get64(info.data() + file_info::kLastWriteTime);
    return ok;
  }

  fs::path old_, root_;
  testing::StringConsole console_;
#if defined(_WIN32)
  Win32Dos dos_{console_, L"webtrawl.exe", L"\0", L"C:\\webtrawl.exe"};
#else
  PosixDos dos_{console_, {}, "/usr/bin/webtrawl", {}};
#endif
};

bool Same(const FileIdentity& a, const FileIdentity& b) {
  return a.volume == b.volume && a.index == b.index && a.size == b.size &&
         a.last_write == b.last_write;
}

// What the walk compares: the identity a name gives is the one the services give of the file
// they open under the same name; another file, or the same after a write that changes its size,
// has another.
TEST_F(FileIdentityTest, IsTheOneTheServicesGive) {
  File("a.htm", "<a href=\"b.htm\">");
  File("sub/b.htm", "<p>b</p>");
  for (const char* name : {"a.htm", "sub\\b.htm"}) {
    SCOPED_TRACE(name);
    FileIdentity by_services, by_name;
    ASSERT_TRUE(ServicesIdentity(name, by_services));
    ASSERT_TRUE(IdentifyName(name, by_name));
    EXPECT_TRUE(Same(by_name, by_services));
    EXPECT_EQ(by_name.size, fs::file_size(fs::path(name[0] == 'a' ? "a.htm" : "sub/b.htm")));
    EXPECT_NE(by_name.index, 0u);
  }
  FileIdentity a, b;
  ASSERT_TRUE(IdentifyName("a.htm", a));
  ASSERT_TRUE(IdentifyName("sub/b.htm", b));
  EXPECT_FALSE(a.volume == b.volume && a.index == b.index);
  File("a.htm", "<a href=\"b.htm\"> and more");
  FileIdentity after;
  ASSERT_TRUE(IdentifyName("a.htm", after));
  EXPECT_EQ(after.index, a.index);
  EXPECT_NE(after.size, a.size);
  // A directory has an identity by its name; nothing, the null device and no name have none.
  FileIdentity folder;
  EXPECT_TRUE(IdentifyName("sub", folder));
  FileIdentity none;
  EXPECT_FALSE(IdentifyName("missing.htm", none));
  EXPECT_FALSE(IdentifyName("NUL", none));
  EXPECT_FALSE(IdentifyName("", none));
}

}  // namespace
}  // namespace webtrawl::platform
