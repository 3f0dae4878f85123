// Trees nobody audited: pages named like DOS devices, special files where pages or the list file
// are expected, and names written with separators at their end. Each gives a clear report,
// nothing is destroyed and nothing waits.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

using HostileTree = Site;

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
                                                                 .nameFound = 4,
                                                                 .anchorFound = 3,
                                                                 .anchorUntested = 1,
                                                                 .notHtm = 1}));
}

}  // namespace
}  // namespace webtrawl::e2e
