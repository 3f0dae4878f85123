// Trees nobody audited: pages named like DOS devices, special files where pages or the list file
// are expected, and names written with separators at their end. Each gives a clear report,
// nothing is destroyed and nothing waits.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class HostileTree : public Site {
 protected:
  // What stands under `name` in the site, its link not followed.
  std::string KindOf(const std::string& name) const {
    struct stat st;
    if (::lstat((root_ + "/" + name).c_str(), &st) != 0) return "missing";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISDIR(st.st_mode)) return "dir";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISSOCK(st.st_mode)) return "socket";
    if (S_ISCHR(st.st_mode)) return "device";
    return "file";
  }
  void Link(const std::string& target, const std::string& name) {
    ASSERT_EQ(::symlink(target.c_str(), (root_ + "/" + name).c_str()), 0);
  }
  static std::string Refused(const std::string& list) {
    return Crlf("Doing index.htm\n** List file \"" + list + "\": file access denied\n") + Help();
  }
};

// Only the list-file name "NUL" is a device: pages called con, nul or aux are read like any other,
// with no wait on standard input and no empty read.
TEST_F(HostileTree, PagesNamedLikeDevicesAreRead) {
  File(
      "index.htm",
      "<a href=\"con.htm#c\">\n<a href=\"nul.htm#n\">\n<a href=\"aux.htm#a\">\n<a href=\"con#x\">");
  File("con.htm", "<a name=\"c\">");
  File("nul.htm", "<a name=\"n\">");
  File("aux.htm", "<a name=\"a\">");
  File("con", "<a name=\"x\">");
  EXPECT_EQ(Run({}, "a line that nothing may read\n"), Crlf("Doing index.htm\n"
                                                            " LinkSeek   1,   1; index.htm\n"
                                                            " LinkSeek   2,   2; con.htm\n"
                                                            " LinkSeek   3,   2; nul.htm\n"
                                                            " LinkSeek   4,   2; aux.htm\n") +
                                                           Tail({.files = 4,
                                                                 .anchors = 3,
                                                                 .cites = 4,
                                                                 .name_found = 4,
                                                                 .anchor_found = 3,
                                                                 .anchor_untested = 1,
                                                                 .not_htm = 1}));
}

// A link names a file, never the null device, whatever its case or folder: "NUL" in a page is
// a file of that name, found when it is there and reported missing when it is not, and a folder
// "NUL/" is looked for as a folder.
TEST_F(HostileTree, LinksNamedNulNameFiles) {
  File("index.htm",
       "<a href=\"NUL\">\n<a href=\"nul#x\">\n<a href=\"sub/NUL\">\n<a href=\"NUL/\">\n"
       "<a href=\"nUl.htm\">\n");
  Dir("sub");
  EXPECT_EQ(Run({"/V1", "/C0"}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                 "@ index.htm    1 \"NUL\": file not found\n"
                 "@ index.htm    2 \"nul#x\": file not found\n"
                 "@ index.htm    3 \"sub/NUL\": file not found\n"
                 "@ index.htm    4 \"NUL/\": file not found\n"
                 "@ index.htm    5 \"nUl.htm\": file not found\n") +
                Tail({.cites = 5, .dir_missing = 1, .name_missing = 4, .upper = "?"}));
}

TEST_F(HostileTree, LinksNamedNulFindTheirFiles) {
  POSIX_ONLY("a Windows folder cannot hold a file named NUL");
  File("index.htm",
       "<a href=\"NUL\">\n<a href=\"nul#x\">\n<a href=\"sub/NUL\">\n<a href=\"NUL/\">\n"
       "<a href=\"nul\">\n<a href=\"sub/nul.htm#n\">\n");
  File("NUL", "<a href=\"never-read.htm\">");
  File("sub/NUL", "");
  File("sub/nul.htm", "<a name=\"n\">\n<a href=\"../NUL\">\n<a href=\"NUL#y\">\n");
  EXPECT_EQ(Run({"/V1", "/C0"}), Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                                      "@ index.htm    2 \"nul#x\": file not found\n"
                                      "@ index.htm    4 \"NUL/\": non-directory found\n"
                                      "@ index.htm    5 \"nul\": already not found\n"
                                      " LinkSeek   2,   2; sub/nul.htm\n") +
                                     Tail({.files = 2,
                                           .anchors = 1,
                                           .cites = 8,
                                           .dir_missing = 1,
                                           .name_missing = 1,
                                           .name_found = 3,
                                           .anchor_found = 1,
                                           .anchor_untested = 1,
                                           .not_htm = 2,
                                           .upper = "?"}));
}

// A list file is made only where a regular file can be emptied or a new one made: whatever else
// stands under its name is refused and left as it was.
TEST_F(HostileTree, AListFileNeverReplacesASpecialEntry) {
  File("index.htm", "<a name=\"top\">");
  File("notes.txt", "notes kept\n");
  ASSERT_EQ(::mkfifo((root_ + "/fifo.lst").c_str(), 0644), 0);
  Link("notes.txt", "link.lst");
  Link("nowhere.txt", "dangling.lst");
  Dir("dir.lst");
  File("dir.lst/inside.txt", "inside");
  const struct {
    const char* list;
    const char* kind;
  } cases[] = {
      {"fifo.lst", "fifo"},
      {"dangling.lst", "link"},
      {"dir.lst", "dir"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.list);
    EXPECT_EQ(Run({std::string("/J") + c.list}), Refused(c.list));
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(KindOf(c.list), c.kind);
  }
  EXPECT_EQ(KindOf("nowhere.txt"), "missing");
  EXPECT_EQ(Read("dir.lst/inside.txt"), "inside");
  // A link to a regular file is followed: the file it leads to is emptied in place and takes the
  // list, and the link stays a link.
  EXPECT_EQ(Run({"/Jlink.lst"}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n") + Tail({.anchors = 1}));
  EXPECT_EQ(KindOf("link.lst"), "link");
  EXPECT_EQ(Read("notes.txt"), "Test index.htm\r\n");
}

TEST_F(HostileTree, AListFileNeverReplacesADeviceNode) {
  // A node with the null device's numbers, so that nothing can harm a device if it is opened.
  if (::mknod((root_ + "/device.lst").c_str(), S_IFCHR | 0600, makedev(1, 3)) != 0) {
    GTEST_SKIP() << "no device node can be made here (making one needs root)";
  }
  File("index.htm", "<a name=\"top\">");
  EXPECT_EQ(Run({"/Jdevice.lst"}), Refused("device.lst"));
  EXPECT_EQ(KindOf("device.lst"), "device");
}

// A regular list file is emptied and written; "NUL" in any case is the null device, and a file
// next to it named "nul.lst" or "NUL." is an ordinary list file.
TEST_F(HostileTree, AListFileIsARegularFileOrTheNullDevice) {
  File("index.htm", "<a name=\"top\">");
  const std::string report =
      Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n") + Tail({.anchors = 1});
  for (const char* list : {"old.lst", "nul.lst", "NUL.", "Con"}) {
    SCOPED_TRACE(list);
    File(list, "an old list that is longer than the new one\n");
    // The same file holds the list: it was emptied in place, not replaced. (A second name would
    // have the list file refused.)
    struct stat before, after;
    ASSERT_EQ(::stat((root_ + "/" + list).c_str(), &before), 0);
    EXPECT_EQ(Run({std::string("/J") + list}), report);
    EXPECT_EQ(Read(list), "Test index.htm\r\n");
    ASSERT_EQ(::stat((root_ + "/" + list).c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
  }
  for (const char* list : {"NUL", "nul", "nUL"}) {
    SCOPED_TRACE(list);
    EXPECT_EQ(Run({std::string("/J") + list}), report);
    EXPECT_EQ(KindOf(list), "missing");
  }
}

// A name ending in a separator names the directory before it; a page so written is no directory.
TEST_F(HostileTree, NamesEndingInASeparatorFindTheDirectory) {
  Dir("sub");
  File("page.htm", "<a name=\"p\">");
  File("index.htm",
       "<a href=\"sub\\\">\n<a href=\"sub//\">\n<a href=\"%43%3a\\\">\n"
       "<a href=\"page.htm/\">\n<a href=\"page.htm\\\\\">\n<a href=\"nosub//\">");
  const std::string report =
      Crlf(
          "Doing index.htm\n"
          "@ index.htm    1 \"sub\\\" has \"\\\" <cr>"
          "@ index.htm    3 \"%43%3a\\\" has \"\\\" <cr>"
          "@ index.htm    5 \"page.htm\\\\\" has \"\\\" <cr>"
          " LinkSeek   1,   1; index.htm\n"
          "@ index.htm    1 \"sub\\\": directory found <cr>"
          "@ index.htm    3 \"C:\\\": directory found <cr>"
          "@ index.htm    4 \"page.htm/\": non-directory found <cr>"
          "@ index.htm    5 \"page.htm\\\\\": path not found <cr>"
          "@ index.htm    6 \"nosub//\": path not found <cr>") +
      Tail({.cites = 6, .dir_missing = 2, .dir_found = 1, .name_missing = 3, .backslash = 3});
  EXPECT_EQ(Run({}), report);
  // As a root, "sub//" is the directory that is there, as "sub/" is, and the run goes on.
  EXPECT_EQ(Run({"sub//"}), "Doing sub//\r\n" + report);
  EXPECT_EQ(exit_code_, 0);
}

// Pages that are no regular files are reported as not accessible, at once: a FIFO without a
// writer is not waited on, a socket is not connected to.
TEST_F(HostileTree, SpecialFilesNamedAsPagesAreReportedWithoutWaiting) {
  ASSERT_EQ(::mkfifo((root_ + "/fifo.htm").c_str(), 0644), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un at = {};
  at.sun_family = AF_UNIX;
  const std::string path = root_ + "/sock.htm";
  ASSERT_LT(path.size(), sizeof at.sun_path);
  std::strcpy(at.sun_path, path.c_str());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&at), sizeof at), 0);
  ASSERT_EQ(::listen(sock, 1), 0);
  File("index.htm", "<a href=\"fifo.htm#a\">\n<a href=\"sock.htm\">\n<a href=\"page.htm\">");
  File("page.htm", "");
  EXPECT_EQ(Run({}), Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                          "@ index.htm    1 \"fifo.htm#a\": file access denied <cr>"
                          "@ index.htm    2 \"sock.htm\": file access denied <cr>"
                          " LinkSeek   2,   2; page.htm\n") +
                         Tail({.files = 2, .cites = 3, .name_missing = 2, .name_found = 1}));
  ::close(sock);
  EXPECT_EQ(KindOf("fifo.htm"), "fifo");
  EXPECT_EQ(KindOf("sock.htm"), "socket");
}

// A device named as a page is not opened: one with the numbers of the zero device would give
// bytes without end. A symbolic link to the system's own zero device is refused the same way.
TEST_F(HostileTree, DevicesNamedAsPagesAreNotOpened) {
  Link("/dev/zero", "link.htm");
  File("index.htm", "<a href=\"link.htm\">\n<a href=\"zero.htm\">\n");
  // Making a device node needs root; without it the second link names nothing.
  const std::string zero =
      ::mknod((root_ + "/zero.htm").c_str(), S_IFCHR | 0600, makedev(1, 5)) == 0
          ? "file access denied"
          : "file not found";
  EXPECT_EQ(Run({}, "", {.seconds = 20}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                 "@ index.htm    1 \"link.htm\": file access denied <cr>"
                 "@ index.htm    2 \"zero.htm\": " +
                 zero + " <cr>") +
                Tail({.cites = 2, .name_missing = 2}));
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(Run({"zero.htm"}, "", {.seconds = 20}),
            Crlf("Doing zero.htm\n " + zero + " <cr>** Some error \"zero.htm\".\n") + Help());
  EXPECT_EQ(exit_code_, 0);
}

}  // namespace
}  // namespace webtrawl::e2e
