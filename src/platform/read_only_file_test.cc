// The file a worker reads is the file the services would open under the same name, and its
// identity is the one the services give of it: both are asked here of the same tree.
#include "platform/read_only_file.h"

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

class ReadOnlyFileTest : public ::testing::Test {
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

// Read in blocks of 16 KiB, one system read each: a short block is the last, and a file of whole
// blocks ends with an empty read.
TEST_F(ReadOnlyFileTest, ReadsTheFileInBlocks) {
  constexpr std::size_t kBlock = 16384;
  struct Case {
    std::size_t size;
    std::vector<std::ptrdiff_t> reads;  // up to and including the first short one
  } cases[] = {
      {0, {0}},
      {5, {5}},
      {kBlock - 1, {kBlock - 1}},
      {kBlock, {kBlock, 0}},
      {2 * kBlock + 5, {kBlock, kBlock, 5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes");
    std::string text(c.size, 'x');
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>('a' + i % 23);
    File("sub/page.htm", text);
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open("sub\\page.htm"));
    EXPECT_TRUE(file.is_open());
    std::string read;
    std::vector<std::ptrdiff_t> reads;
    std::vector<char> block(kBlock);
    for (;;) {
      const std::ptrdiff_t n = file.Read(block.data(), kBlock);
      reads.push_back(n);
      if (n <= 0) break;
      read.append(block.data(), static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < kBlock) break;
    }
    EXPECT_EQ(reads, c.reads);
    EXPECT_EQ(read, text);
    file.Close();
    EXPECT_FALSE(file.is_open());
    EXPECT_EQ(file.Read(block.data(), kBlock), -1);
  }
}

// Only what the services would open as a regular file is opened; everything else is refused with
// nothing open, and so is every name that names no file by its form.
TEST_F(ReadOnlyFileTest, OpensOnlyARegularFileUnderAName) {
  File("index.htm", "<p>");
  File("sub/b.htm", "<p>");
  struct Case {
    std::string name;
    bool opens;
  } cases[] = {
      {"index.htm", true},
      {"sub\\b.htm", true},
      {"sub/b.htm", true},
      {"sub/../index.htm", true},
      {"missing.htm", false},
      {"sub", false},
      {"sub\\", false},
      {"sub/b.htm/", false},
      {"", false},
      {"NUL", false},
      {"nul", false},
      {"index.htm\n", false},
      {"ind\x01"
       "ex.htm",
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("\"" + c.name + "\"");
    ReadOnlyFile file;
    EXPECT_EQ(file.Open(c.name), c.opens);
    EXPECT_EQ(file.is_open(), c.opens);
    FileIdentity by_services;
    const bool services_open = ServicesIdentity(c.name, by_services);
    // The null device the services open; no worker reads it.
    if (c.name != "NUL" && c.name != "nul") {
      EXPECT_EQ(services_open, c.opens);
    }
  }
  // A file open before is closed by the next open, whichever way that goes.
  ReadOnlyFile file;
  ASSERT_TRUE(file.Open("index.htm"));
  EXPECT_FALSE(file.Open("missing.htm"));
  EXPECT_FALSE(file.is_open());
}

// What the walk compares: the identity of the file read is the one the services give of the file
// they open under the same name, and the one its name gives; another file, or the same after a
// write that changes its size, has another.
TEST_F(ReadOnlyFileTest, IdentityIsTheOneTheServicesGive) {
  File("a.htm", "<a href=\"b.htm\">");
  File("sub/b.htm", "<p>b</p>");
  for (const char* name : {"a.htm", "sub\\b.htm"}) {
    SCOPED_TRACE(name);
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open(name));
    FileIdentity by_services, by_name;
    ASSERT_TRUE(ServicesIdentity(name, by_services));
    ASSERT_TRUE(IdentifyName(name, by_name));
    EXPECT_TRUE(Same(file.identity(), by_services));
    EXPECT_TRUE(Same(by_name, by_services));
    EXPECT_EQ(file.identity().size,
              fs::file_size(fs::path(name[0] == 'a' ? "a.htm" : "sub/b.htm")));
    EXPECT_NE(file.identity().index, 0u);
  }
  ReadOnlyFile a, b;
  ASSERT_TRUE(a.Open("a.htm"));
  ASSERT_TRUE(b.Open("sub/b.htm"));
  EXPECT_FALSE(a.identity().volume == b.identity().volume &&
               a.identity().index == b.identity().index);
  const FileIdentity before = a.identity();
  a.Close();
  File("a.htm", "<a href=\"b.htm\"> and more");
  ASSERT_TRUE(a.Open("a.htm"));
  EXPECT_EQ(a.identity().index, before.index);
  EXPECT_NE(a.identity().size, before.size);
  // A directory has an identity by its name, but is not opened.
  FileIdentity folder;
  EXPECT_TRUE(IdentifyName("sub", folder));
  FileIdentity none;
  EXPECT_FALSE(IdentifyName("missing.htm", none));
  EXPECT_FALSE(IdentifyName("NUL", none));
  EXPECT_FALSE(IdentifyName("", none));
}

}  // namespace
}  // namespace webtrawl::platform
