// Names nobody would choose for a page: blanks, quotes, "%" and "#", bytes 128 to 255, and
// components of 255 characters. Each reaches the file system whole, written plainly or escaped,
// and is one page under every spelling.
#include <gtest/gtest.h>

#include <stdlib.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

using HostileNames = Site;

std::string Bytes(int from, int to) {
  std::string bytes;
  for (int b = from; b <= to; ++b) bytes += static_cast<char>(b);
  return bytes;
}

// In lower case, which the upper-case check passes.
std::string Escaped(const std::string& bytes) {
  std::string out;
  for (unsigned char b : bytes) {
    char escape[4];
    std::snprintf(escape, sizeof escape, "%%%02x", b);
    out += escape;
  }
  return out;
}

// Every page is read once, under the name it was first reached by, and every other spelling of
// it finds that page and its anchor. A "%23" is decoded before the fragment is split off, so it
// cannot name a page with "#" in its name.
TEST_F(HostileNames, OddCharactersAreOnePageUnderEverySpelling) {
  POSIX_ONLY("a Windows file name cannot hold a double quote");
  const std::string low = Bytes(128, 191), high = Bytes(192, 255);
  File("my page.htm", "<a name=\"b\">");
  File("q\"uote.htm", "<a name=\"q\">");
  File("ap'os.htm", "<a name=\"s\">");
  File("100%.htm", "<a name=\"p\">");
  File("a#b.htm", "<a name=\"h\">");
  File(low + ".htm", "<a name=\"l\">");
  File(high + ".htm", "<a name=\"h\">");
  File("index.htm",
       "<a href=\"my page.htm#b\">\n<a href=\"my%20page.htm#b\">\n"
       "<a href='q\"uote.htm#q'>\n<a href=\"q%22uote.htm#q\">\n"
       "<a href=\"ap'os.htm#s\">\n<a href=\"100%.htm#p\">\n<a href=\"100%25.htm#p\">\n"
       "<a href=\"a%23b.htm\">\n<a href=\"" +
           low + ".htm#l\">\n<a href=\"" + high + ".htm#h\">\n<a href=\"" + Escaped(high) +
           ".htm#h\">\n");
  EXPECT_EQ(Run({"/Jlist.txt", "/L0"}), Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                                             " LinkSeek   2,   2; my page.htm\n"
                                             " LinkSeek   3,   2; q\"uote.htm\n"
                                             " LinkSeek   4,   2; ap'os.htm\n"
                                             " LinkSeek   5,   2; 100%.htm\n"
                                             "@ index.htm    8 \"a#b.htm\": file not found <cr>"
                                             " LinkSeek   6,   2; " +
                                             low + ".htm\n LinkSeek   7,   2; " + high + ".htm\n") +
                                            Tail({.files = 7,
                                                  .anchors = 6,
                                                  .cites = 11,
                                                  .name_missing = 1,
                                                  .name_found = 6,
                                                  .anchor_found = 10,
                                                  .over83 = "?"}));
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest my page.htm\nTest q\"uote.htm\n"
                                   "Test ap'os.htm\nTest 100%.htm\nTest " +
                                   low + ".htm\nTest " + high + ".htm\n"));
}

// A folder name of 255 characters, the most one component can hold, is used whole from the
// command line down to the links of its pages; one of 256 is refused by the system as a path it
// cannot find.
TEST_F(HostileNames, ComponentsOf255Characters) {
  const std::string folder(255, 'd');
  File(folder + "/index.htm", "<a href=\"page.htm#a\">\n<a href=\"../top.htm\">\n");
  File(folder + "/page.htm", "<a name=\"a\">");
  File("top.htm", "");
  EXPECT_EQ(Run({"/Jlist.txt", "/L0", folder + "/index.htm"}),
            Crlf("Doing " + folder + "/index.htm\n LinkSeek   1,   1; " + folder +
                 "/index.htm\n LinkSeek   2,   2; " + folder +
                 "/page.htm\n LinkSeek   3,   2; top.htm\n") +
                Tail({.files = 3,
                      .anchors = 1,
                      .cites = 2,
                      .name_found = 2,
                      .anchor_found = 1,
                      .over83 = "?"}));
  EXPECT_EQ(Read("list.txt"),
            Crlf("Test " + folder + "/index.htm\nTest " + folder + "/page.htm\nTest top.htm\n"));
  const std::string too_long = std::string(256, 'd') + "/index.htm";
  EXPECT_EQ(Run({too_long}), Crlf("Doing " + too_long + "\n path not found <cr>** Some error \"" +
                                  too_long + "\".\n") +
                                 Help());
  EXPECT_EQ(exit_code_, 0);
}

// A name that holds a control character, escaped in the link or not, names no file, as under
// DOS (and a fragment that holds one is shown escaped): a NUL does not cut the name short (so
// neither a page before it nor a file of another kind is taken for it), and no line feed or
// carriage return of a name reaches the report or the list file, at any volubility. Files of those
// names stand in the site (where the system can hold them), and so does a file that looks like a
// page and must not be read as one.
TEST_F(HostileNames, NamesWithControlCharactersNameNoFile) {
  File("site/index.htm",
       "<a href=\"a.htm%00zz.htm\">\n<a href=\"../secret.txt%00.htm\">\n"
       "<a href=\"b%0Ac.htm\">\n<a href=\"b%0dc.htm\">\n<a href=\"a.htm%00zz.htm#x\">\n"
       "<a href=\"d%01/a.htm\">\n<a href=\"a.htm\">\n<a href=\"a.htm#x%0Ay\">\n");
  File("site/a.htm", "<a name=\"x\">");
  File("secret.txt", "<a href=\"leaked.htm\">");
  if (!WindowsProgram()) {
    File("site/b\nc.htm", "<a href=\"lf.htm\">");
    File("site/b\rc.htm", "<a href=\"cr.htm\">");
  }
  Process in_site;
  in_site.directory = "site";
  EXPECT_EQ(Run({"/V1", "/L0", "/C0", "/Jlist.txt"}, "", in_site),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                 "@ index.htm    1 \"a.htm%00zz.htm\": file not found\n"
                 "@ index.htm    2 \"../secret.txt%00.htm\": file not found\n"
                 "@ index.htm    3 \"b%0Ac.htm\": file not found\n"
                 "@ index.htm    4 \"b%0Dc.htm\": file not found\n"
                 "@ index.htm    5 \"a.htm%00zz.htm#x\": already not found\n"
                 "@ index.htm    6 \"d%01/a.htm\": file not found\n"
                 " LinkSeek   2,   2; a.htm\n"
                 "@ index.htm    8 \"a.htm#x%0Ay\": NAME not found\n") +
                Tail({.files = 2,
                      .anchors = 1,
                      .cites = 8,
                      .name_missing = 5,
                      .name_found = 1,
                      .anchor_missing = 1,
                      .over83 = "?",
                      .upper = "?"}));
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(Read("site/list.txt"), Crlf("Test index.htm\nTest a.htm\n"));
  // Every trace shows the names with the same escapes; the lines end where the report ends them.
  for (const char* volubility : {"/V2", "/V4", "/V5"}) {
    SCOPED_TRACE(volubility);
    std::string report = Run({volubility, "/Jlist.txt"}, std::string(20, '\n'), in_site);
    EXPECT_NE(report.find("b%0Ac.htm"), std::string::npos);
    for (std::size_t at; (at = report.find("\r\n")) != std::string::npos;) report.erase(at, 2);
    for (const char c : report) {
      ASSERT_GE(static_cast<unsigned char>(c), 0x20) << ::testing::PrintToString(report);
    }
    EXPECT_EQ(Read("site/list.txt"), Crlf("Test index.htm\nTest a.htm\n"));
  }
}

// The tables that names and anchors fill are keyed anew for each run: the report, the list file
// and the exit code are the same under two keys given and under the one a run picks itself. The
// site has repeated targets and fragments, missing files, a page of many anchors with repeats
// among them, and unused anchors.
TEST_F(HostileNames, NoReportDependsOnTheHashKey) {
  std::string index;
  for (int i = 0; i < 60; ++i) {
    index += "<a href=\"p" + std::to_string(i % 25) + ".htm#a" + std::to_string(i % 9) + "\">\n";
  }
  index += "<a href=\"gone.htm\">\n<a href=\"gone.htm#x\">\n<a href=\"sub/longname1.htm\">\n";
  for (int i = 0; i < 30; ++i) index += "<a name=\"n" + std::to_string(i % 20) + "\">\n";
  index += "<a href=\"#n3\">\n<a href=\"#n25\">\n";
  File("index.htm", index);
  for (int i = 0; i < 25; i += 2) {
    std::string page;
    for (int a = 0; a < 8; ++a) page += "<a name=\"a" + std::to_string(a) + "\">\n";
    File("p" + std::to_string(i) + ".htm", page);
  }
  File("sub/longname1.htm", "<a name=\"unused\">");
  const std::vector<std::string> args = {"/V2", "/U1", "/L0", "/Jlist.txt"};
  std::vector<std::string> reports, lists;
  for (const char* key :
       {"0123456789abcdef0123456789abcdef", "fedcba9876543210fedcba9876543210", ""}) {
    SCOPED_TRACE(key);
    if (*key != '\0') {
      ::setenv("WEBTRAWL_HASH_KEY", key, 1);
    } else {
      ::unsetenv("WEBTRAWL_HASH_KEY");
    }
    reports.push_back(Run(args, std::string(200, '\n')));
    EXPECT_EQ(exit_code_, 0);
    lists.push_back(Read("list.txt"));
  }
  ::unsetenv("WEBTRAWL_HASH_KEY");
  EXPECT_NE(reports[0].find("\"n0\" repeated"), std::string::npos) << reports[0];
  EXPECT_NE(reports[0].find("\"gone.htm#x\": already not found"), std::string::npos);
  EXPECT_NE(reports[0].find("\"p1.htm#a1\": file not found"), std::string::npos);
  EXPECT_NE(reports[0].find("\"#n25\": NAME not found"), std::string::npos);
  EXPECT_NE(reports[0].find("; sub/longname1.htm"), std::string::npos);
  EXPECT_NE(lists[0].find("Test sub/longname1.htm"), std::string::npos);
  EXPECT_EQ(reports[1], reports[0]);
  EXPECT_EQ(reports[2], reports[0]);
  EXPECT_EQ(lists[1], lists[0]);
  EXPECT_EQ(lists[2], lists[0]);
}

}  // namespace
}  // namespace webtrawl::e2e
