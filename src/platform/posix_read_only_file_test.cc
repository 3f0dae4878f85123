#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_path.h"
#include "platform/read_only_file.h"

namespace webtrawl::platform {
namespace {

namespace fs = std::filesystem;

// Special files are looked at and never opened: a FIFO with no writer would make the open wait,
// a device might act. Names are the emulation's: "C:\x" is "/x", and a hard or symbolic link is
// the file it leads to.
TEST(PosixReadOnlyFile, RefusesSpecialFilesAndMapsNamesAsTheEmulation) {
  const fs::path old = fs::current_path();
  const fs::path root = fs::temp_directory_path() / ("wt_rof_posix_" + std::to_string(::getpid()));
  fs::remove_all(root);
  fs::create_directories(root);
  fs::current_path(root);
  std::ofstream("page.htm") << "<p>";
  std::ofstream("nul.htm") << "<p>";
  ASSERT_EQ(::mkfifo("fifo.htm", 0600), 0);
  fs::create_symlink("page.htm", "link.htm");
  fs::create_symlink("fifo.htm", "fifo_link.htm");
  fs::create_hard_link("page.htm", "hard.htm");
  const std::string absolute = ToDos(root.string() + "/page.htm");
  struct Case {
    std::string name;
    bool opens;
  } cases[] = {
      {"fifo.htm", false},  {"fifo_link.htm", false}, {"/dev/null", false},
      {"/dev/zero", false}, {"link.htm", true},       {"hard.htm", true},
      {absolute, true},     {"c:page.htm", true},     {"D:page.htm", false},
  };
  ReadOnlyFile page;
  ASSERT_TRUE(page.Open("page.htm"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ReadOnlyFile file;
    EXPECT_EQ(file.Open(c.name), c.opens);
    if (c.opens) {
      EXPECT_EQ(file.identity().index, page.identity().index);
      EXPECT_EQ(file.identity().volume, page.identity().volume);
    }
  }
  // Only "NUL" itself is the null device: "nul.htm" is a page like any other.
  ReadOnlyFile nul;
  EXPECT_TRUE(nul.Open("nul.htm"));
  // The descriptor goes with the file, and is not handed to a program the run starts.
  page.Close();
  {
    ReadOnlyFile file;
    ASSERT_TRUE(file.Open("page.htm"));
    int fd = -1;
    for (int n = 0; n < 1024 && fd < 0; ++n) {
      struct stat st;
      if (::fstat(n, &st) == 0 && st.st_ino == file.identity().index && n > 2 &&
          static_cast<std::uint32_t>(st.st_dev) == file.identity().volume) {
        fd = n;
      }
    }
    ASSERT_GE(fd, 0);
    EXPECT_NE(::fcntl(fd, F_GETFD) & FD_CLOEXEC, 0);
    file.Close();
    EXPECT_EQ(::fcntl(fd, F_GETFD), -1);
  }
  fs::current_path(old);
  fs::remove_all(root);
}

}  // namespace
}  // namespace webtrawl::platform
