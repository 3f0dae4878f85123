// Where the system says no: pages and folders the user may not read, list files in folders the
// user may not write, and a disk that is full. These run as a user for whom permissions bite (not
// root), or on a disk made small for the test, and are skipped with the reason where neither can
// be had. Each refusal is reported, nothing waits, and nothing already there is lost.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class HostileAccess : public Site {
 protected:
  void Mode(const std::string& name, mode_t mode) {
    ASSERT_EQ(::chmod((root_ + "/" + name).c_str(), mode), 0);
  }
  static std::string Refused(const std::string& list) {
    return Crlf("Doing index.htm\n** List file \"" + list + "\": file access denied\n") + Help();
  }
};

// A page that may not be read is reported like one that cannot be opened, as a link and as a
// root; a folder that may not be read is found, and nothing in it is.
TEST_F(HostileAccess, UnreadablePagesAndFolders) {
  POSIX_ONLY("permissions are POSIX modes, and the run is made as the user \"nobody\"");
  if (const std::string why = UnprivilegedProblem(); !why.empty()) GTEST_SKIP() << why;
  File("secret.htm", "<a name=\"s\">");
  File("locked/in.htm", "<a name=\"i\">");
  File("index.htm",
       "<a href=\"secret.htm#s\">\n<a href=\"locked/in.htm#i\">\n<a href=\"locked/\">\n"
       "<a href=\"locked/x/\">\n");
  Mode("secret.htm", 0);
  Mode("locked", 0);
  EXPECT_EQ(Run({}, "", {.unprivileged = true}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                 "@ index.htm    1 \"secret.htm#s\": file access denied <cr>"
                 "@ index.htm    2 \"locked/in.htm#i\": file access denied <cr>"
                 "@ index.htm    4 \"locked/x/\": file access denied <cr>") +
                Tail({.cites = 4, .dir_missing = 1, .dir_found = 1, .name_missing = 2}));
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(
      Run({"secret.htm"}, "", {.unprivileged = true}),
      Crlf("Doing secret.htm\n file access denied <cr>** Some error \"secret.htm\".\n") + Help());
  EXPECT_EQ(exit_code_, 0);
}

// A list file in a folder the user may not write is refused before anything else happens, and a
// list file that is there and may not be written keeps what it holds.
TEST_F(HostileAccess, AListFileWhereTheUserMayNotWrite) {
  POSIX_ONLY("permissions are POSIX modes, and the run is made as the user \"nobody\"");
  if (const std::string why = UnprivilegedProblem(); !why.empty()) GTEST_SKIP() << why;
  File("index.htm", "<a name=\"top\">");
  File("ro/old.lst", "an old list\n");
  Mode("ro/old.lst", 0444);
  Mode("ro", 0555);
  for (const char* list : {"ro/list.txt", "ro/old.lst"}) {
    SCOPED_TRACE(list);
    EXPECT_EQ(Run({std::string("/J") + list}, "", {.unprivileged = true}), Refused(list));
    EXPECT_EQ(exit_code_, 0);
  }
  EXPECT_NE(::access((root_ + "/ro/list.txt").c_str(), F_OK), 0);
  EXPECT_EQ(Read("ro/old.lst"), "an old list\n");
}

// A list file on a full disk: the write that finds no room comes back short, as DOS gives it, and
// is reported as the list file's error with the help screen; the report before it stands.
TEST_F(HostileAccess, AListFileOnAFullDisk) {
  if (const std::string why = MountMemoryDisk("disk", 64 << 10); !why.empty()) {
    GTEST_SKIP() << why;
  }
  const int filler = ::open((root_ + "/disk/filler").c_str(), O_WRONLY | O_CREAT, 0644);
  ASSERT_GE(filler, 0);
  const std::string block(4096, 'f');
  while (::write(filler, block.data(), block.size()) > 0) {
  }
  ::close(filler);
  File("index.htm", "<a href=\"a.htm\">");
  File("a.htm", "<p>");
  EXPECT_EQ(Run({"/Jdisk/list.txt"}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n LinkSeek   2,   2; a.htm\n"
                 "** List file \"disk/list.txt\": Error #101\n") +
                Help());
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(Read("disk/list.txt"), "");
}

}  // namespace
}  // namespace webtrawl::e2e
