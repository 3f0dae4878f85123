// Pages nobody would write: binary files and NUL bytes named .htm, a line of 50 MiB, a tag and a
// comment of 10 MiB, a folder of 100,000 pages linked into one chain. Each is read to its end (or
// stopped where a tag is too wide) in bounded memory, and the run ends with status 0.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

using HostileInput = Site;

// Bytes of every value, the same on every machine (the engine's output is fixed by the standard).
std::string Junk(std::size_t size, unsigned seed) {
  std::mt19937 bits(seed);
  std::string junk(size, '\0');
  for (char& c : junk) c = static_cast<char>(bits() & 0xFF);
  return junk;
}

// NUL bytes are text like any other: the anchor after a mebibyte of them is found, and the line
// count goes on across them.
TEST_F(HostileInput, FilesOfNulBytesAreReadThrough) {
  File("index.htm", "<a href=\"zeros.htm#end\">\n<a href=\"nul.htm\">\n");
  File("zeros.htm", std::string(1 << 20, '\0') + "\n<a name=\"end\"><a href=\"gone.htm\">");
  File("nul.htm", std::string(100000, '\0'));
  EXPECT_EQ(Run({"/Jlist.txt"}), Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                                      " LinkSeek   2,   2; zeros.htm\n"
                                      "@ zeros.htm    2 \"gone.htm\": file not found <cr>"
                                      " LinkSeek   3,   2; nul.htm\n") +
                                     Tail({.files = 3,
                                           .anchors = 1,
                                           .cites = 3,
                                           .name_missing = 1,
                                           .name_found = 2,
                                           .anchor_found = 1}));
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest zeros.htm\nTest nul.htm\n"));
}

// Random bytes draw whatever problem lines their chance tags make, but the run reads the file to
// its end, finds the anchor there and goes on to the next page.
TEST_F(HostileInput, BinaryFilesAreReadToTheirEnd) {
  File("index.htm", "<a href=\"junk.htm#end\">\n<a href=\"after.htm#a\">\n");
  File("junk.htm", Junk(1 << 20, 1) + ">\n<a name=\"end\">");
  File("after.htm", "<a name=\"a\">");
  const std::string report = Run({"/Jlist.txt", "/V2"});
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(stderr_, "");
  const std::string start = Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n");
  EXPECT_EQ(report.substr(0, start.size()), start);
  EXPECT_NE(report.find(Crlf(" LinkSeek   3,   2; after.htm\n Summary:    3 files tested ;")),
            std::string::npos);
  EXPECT_NE(report.find(Crlf("  Relative citations:      anchors - missing 0, found 2 ;\n")),
            std::string::npos);
  EXPECT_EQ(report.substr(report.size() - kDone.size()), kDone);
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\nTest junk.htm\nTest after.htm\n"));
}

// One line of 50 MiB: read in blocks like any file, every tag on line 1, the link in its middle
// and the anchor at its end found.
TEST_F(HostileInput, ALineOf50MiB) {
  std::string line;
  line.reserve(51u << 20);
  while (line.size() < (25u << 20)) line += "<b>" + std::string(61, 'x');
  line += "<a href=\"gone.htm\">";
  while (line.size() < (50u << 20)) line += "<i>" + std::string(61, 'y');
  line += "<a name=\"end\">";
  File("big.htm", line);
  File("index.htm", "<a href=\"big.htm#end\">");
  EXPECT_EQ(Run({}), Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                          " LinkSeek   2,   2; big.htm\n"
                          "@ big.htm    1 \"gone.htm\": file not found <cr>") +
                         Tail({.files = 2,
                               .anchors = 1,
                               .cites = 2,
                               .name_missing = 1,
                               .name_found = 1,
                               .anchor_found = 1}));
  EXPECT_EQ(exit_code_, 0);
}

// A tag of 10 MiB is too wide for the slide and ends the run at once, with every list line
// written before it kept; a comment of 10 MiB is skipped, and the link after it is checked.
TEST_F(HostileInput, ATagOrACommentOf10MiB) {
  const std::string wide(10u << 20, 'y');
  File("index.htm", "<a href=\"tag.htm\">\n");
  File("tag.htm", "<p>\n<a title=\"" + wide + "\">\n<a href=\"gone.htm\">");
  EXPECT_EQ(Run({"/Jlist.txt"}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                 "\n*** File tag.htm Line 2 Problem; < ... > too wide for buffer slide?\n"));
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(Read("list.txt"), Crlf("Test index.htm\n"));

  File("comment.htm", "<p>\n<!-- " + wide + " -->\n<a href=\"gone.htm\">");
  EXPECT_EQ(Run({"comment.htm"}), Crlf("Doing comment.htm\n LinkSeek   1,   1; comment.htm\n"
                                       "@ comment.htm    3 \"gone.htm\": file not found <cr>") +
                                      Tail({.cites = 1, .name_missing = 1}));
  EXPECT_EQ(exit_code_, 0);
}

// 100,000 pages in one folder, each linked from the index and each linking the next: the walk
// goes 100,000 levels down the chain from the first link, and the 99,999 links after it find
// pages already read. Every page is listed once, in the order it was reached.
TEST_F(HostileInput, AFolderOf100000PagesInOneChain) {
  constexpr int kPages = 100000;
  // In memory where it can be (each page takes a page of memory there, 400 MiB in all): a disk
  // makes and erases so many files several times slower than the run reads them.
  const std::string folder = "pages";
  if (const std::string why = MountMemoryDisk(folder, 1u << 30); !why.empty()) Dir(folder);
  std::string index;
  for (int i = 0; i < kPages; ++i) {
    const std::string name = "f" + std::to_string(i) + ".htm";
    index += "<a href=\"" + name + "#e\">\n";
    const std::string next =
        i + 1 < kPages ? "<a href=\"f" + std::to_string(i + 1) + ".htm#e\">" : "";
    // Written with one call each: the stream and the folder check of File() would make the
    // set-up take longer than the run.
    const std::string page = "<a name=\"e\">" + next;
    const int fd =
        ::open((root_ + "/" + folder + "/" + name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, page.data(), page.size()), static_cast<ssize_t>(page.size()));
    ::close(fd);
  }
  File(folder + "/index.htm", index);
  std::string expected = Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n");
  std::string list = Crlf("Test index.htm\n");
  for (int i = 0; i < kPages; ++i) {
    char line[64];
    std::snprintf(line, sizeof line, " LinkSeek%4d,%4d; f%d.htm\r\n", i + 2, i + 2, i);
    expected += line;
    list += "Test f" + std::to_string(i) + ".htm\r\n";
  }
  expected += Tail({.files = kPages + 1,
                    .anchors = kPages,
                    .cites = 2 * kPages - 1,
                    .name_found = kPages,
                    .anchor_found = 2 * kPages - 1});
  const std::string report = Run({"/Jlist.txt", "/D200000", "/F200000"}, "", {.directory = folder});
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(stderr_, "");
  EXPECT_EQ(report.size(), expected.size());
  EXPECT_TRUE(report == expected) << "the report differs; its last 600 bytes:\n"
                                  << report.substr(report.size() -
                                                   std::min<std::size_t>(report.size(), 600));
  EXPECT_TRUE(Read(folder + "/list.txt") == list);
}

}  // namespace
}  // namespace webtrawl::e2e
