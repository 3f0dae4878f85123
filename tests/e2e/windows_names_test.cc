// What the Windows program does by design where the POSIX one cannot: names found in any case,
// and drives that are real drive letters.
#include <string>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class WindowsNames : public Site {};

// The checker still reports the spelling and keeps each spelling as its own name; the file
// system finds the one file under every spelling, its anchors too.
TEST_F(WindowsNames, LinksFindTheirFilesInAnyCase) {
  WINDOWS_ONLY("names are matched in any case on Windows alone");
  File("index.htm", "<a href=\"A.HTM\">\n<a href=\"Sub/Page.htm#x\">\n<a href=\"a.htm\">");
  File("a.htm", "");
  File("sub/page.htm", "<a name=\"x\">");
  EXPECT_EQ(Run({"/V1"}), Crlf("Doing index.htm\n"
                               "@ index.htm    1 \"A.HTM\" not lower case\n"
                               "@ index.htm    2 \"Sub/Page.htm#x\" not lower case\n"
                               " LinkSeek   1,   1; index.htm\n"
                               " LinkSeek   2,   2; A.HTM\n"
                               " LinkSeek   3,   2; Sub/Page.htm\n"
                               " LinkSeek   4,   2; a.htm\n") +
                              Tail({.files = 4,
                                    .anchors = 1,
                                    .cites = 3,
                                    .name_found = 3,
                                    .anchor_found = 1,
                                    .upper = "2"}));
}

// A root named with the drive the site is on (wine's Z:, the whole POSIX tree) and its full path
// is read, and its links are found beside it; a drive that is not there is a path not found.
TEST_F(WindowsNames, RootsOnRealDrives) {
  WINDOWS_ONLY("drive letters other than C: exist on Windows alone");
  File("index.htm", "<a href=\"b.htm\">");
  File("b.htm", "");
  std::string root = "Z:" + root_ + "/index.htm";
  for (char& c : root) {
    if (c == '/') c = '\\';
  }
  EXPECT_EQ(Run({"/V1", root}), Crlf("Doing " + root + "\n LinkSeek   1,   1; " + root +
                                     "\n LinkSeek   2,   2; b.htm\n") +
                                    Tail({.files = 2, .cites = 1, .name_found = 1}));
  EXPECT_EQ(Run({"Q:\\index.htm"}), Crlf("Doing Q:\\index.htm\n path not found <cr>** Some error "
                                         "\"Q:\\index.htm\".\n") +
                                        Help());
}

}  // namespace
}  // namespace webtrawl::e2e
