// Runs on hostile ground: argument counts past 16 bits, standard handles closed, full or broken,
// memory that runs out, seek limits at the top of their range. Each run ends as it should, with
// nothing lost: a whole report and exit status 0, or one line on standard error and status 1
// with the list file closed whole.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class HostileRun : public Site {
 protected:
  void SetUp() override {
    Site::SetUp();
    File("index.htm", "<a href=\"a.htm\">a</a>");
    File("a.htm", "<p>a</p>");
  }
};

const std::string kTwoFiles = Crlf(
                                  "Doing index.htm\n LinkSeek   1,   1; index.htm\n"
                                  " LinkSeek   2,   2; a.htm\n") +
                              Tail({.files = 2, .cites = 1, .name_found = 1});
const std::string kTwoLines = Crlf("Test index.htm\nTest a.htm\n");

// Every argument is a root, in order, each run once: the count neither wraps back to the first
// argument (65,535) nor to 0 (65,536), and the "Done" line stands between every two roots.
TEST_F(HostileRun, ArgumentCountsPast16Bits) {
  POSIX_ONLY("a Windows command line holds at most 32,767 characters");
  for (std::size_t count : {40000u, 65535u, 65536u}) {
    SCOPED_TRACE(count);
    const std::vector<std::string> args(count, "a.htm");
    std::string expected = Crlf("Doing a.htm\n LinkSeek   1,   1; a.htm\n");
    for (std::size_t n = 2; n <= count; ++n) expected += Crlf("Done a.htm <cr>Doing a.htm\n");
    expected += Tail({});
    const std::string report = Run(args, "", {.seconds = 30, .file_size = 16u << 20});
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(stderr_, "");
    EXPECT_EQ(report.size(), expected.size());
    EXPECT_TRUE(report == expected)
        << "the report differs; its last 300 bytes:\n"
        << report.substr(report.size() - std::min<std::size_t>(report.size(), 300));
  }
}

// The report that cannot be written: the run ends with one line on standard error and status 1,
// and the list file holds every line written before the write failed. A page with problem lines
// enough to fill the report's buffer makes the write fail in the middle of the run, before that
// page is listed; a broken pipe ends the run the same way, without the line.
TEST_F(HostileRun, StandardOutputFullOrBroken) {
  std::string many;
  for (int n = 0; n < 3000; ++n) many += "<a href=\"X.htm\">\n";
  File("b.htm", many);
  const std::string kFull = "webtrawl: cannot write the report: No space left on device\n";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    Process process;
    std::string stderr_line;
  } cases[] = {
      {"full, at the end", {"/Jlist.txt"}, {.output = "/dev/full"}, kFull},
      {"full, in the middle", {"/Jlist.txt", "/V1", "more.htm"}, {.output = "/dev/full"}, kFull},
      {"full, standard error closed", {"/Jlist.txt"}, {.closed = {2}, .output = "/dev/full"}, ""},
      {"broken pipe, at the end", {"/Jlist.txt"}, {.broken_pipe = true}, ""},
      {"broken pipe, in the middle", {"/Jlist.txt", "/V1", "more.htm"}, {.broken_pipe = true}, ""},
  };
  File("more.htm", "<a href=\"index.htm\"></a><a href=\"b.htm\"></a>");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    File("list.txt", "old");
    EXPECT_EQ(Run(c.args, "", c.process), "");
    EXPECT_EQ(exit_code_, 1);
    EXPECT_EQ(stderr_, c.stderr_line);
    EXPECT_EQ(Read("list.txt"), c.args.size() == 1 ? kTwoLines
                                                   : Crlf("Test more.htm\nTest index.htm\n"
                                                          "Test a.htm\n"));
  }
}

// A closed standard handle is held by the null device: the list file cannot take standard output,
// and the report goes nowhere while the run ends as it would.
TEST_F(HostileRun, StandardOutputClosed) {
  const std::vector<std::vector<int>> closings = {{1}, {1, 2}, {0, 1, 2}};
  for (const std::vector<int>& closed : closings) {
    SCOPED_TRACE(::testing::Message() << closed.size() << " closed");
    EXPECT_EQ(Run({"/Jlist.txt"}, "", {.closed = closed}), "");
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(stderr_, "");
    EXPECT_EQ(Read("list.txt"), kTwoLines);
  }
}

// With standard input closed, no page can take it: a pause (the upper-case link, while the page is
// being read) returns at once instead of reading a line of the page, and the broken link on the
// line that the pause would have taken is reported.
TEST_F(HostileRun, StandardInputClosedDuringPauses) {
  std::string page = "<a href=\"Up.htm\">\n";
  page += std::string(16384 - page.size() - 4, ' ') + "<a href=\"missing.htm\">\n";
  File("index.htm", page);
  File("Up.htm", "<p>");
  EXPECT_EQ(Run({}, "", {.closed = {0}}),
            Crlf("Doing index.htm\n"
                 "@ index.htm    1 \"Up.htm\" not lower case <cr> LinkSeek   1,   1; index.htm\n"
                 " LinkSeek   2,   2; Up.htm\n"
                 "@ index.htm    2 \"missing.htm\": file not found <cr>") +
                Tail({.files = 2, .cites = 2, .name_missing = 1, .name_found = 1, .upper = "1"}));
  EXPECT_EQ(exit_code_, 0);
  EXPECT_EQ(stderr_, "");
}

// Memory that runs out ends the run with one line and status 1; the report as far as it went is
// written, and the list file holds the lines of the pages before, whole.
TEST_F(HostileRun, OutOfMemory) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves terabytes of address space, so no limit of it "
                  "(RLIMIT_AS) lets the program start";
#endif
  if (Wrapped()) GTEST_SKIP() << "a memory checker needs more address space than the limit leaves";
  File("index.htm", "<a href=\"a.htm\"></a><a href=\"b.htm\"></a>");
  std::string anchors;
  for (int n = 0; n < 400000; ++n) anchors += "<a name=\"a" + std::to_string(1000000 + n) + "\">";
  File("b.htm", anchors);
  EXPECT_EQ(Run({"/Jlist.txt", "/V1"}, "", {.address_space = 24u << 20}),
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n LinkSeek   2,   2; a.htm\n"));
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(stderr_, "webtrawl: out of memory\n");
  EXPECT_EQ(Read("list.txt"), kTwoLines);
}

TEST_F(HostileRun, SeekLimitsAtTheTopOfTheirRange) {
  const struct Case {
    std::vector<std::string> args;
    std::string expected;
  } cases[] = {
      {{"/D4294967295", "/F4294967295"}, kTwoFiles},
      {{"/D$FFFFFFFF", "/F+4294967295"}, kTwoFiles},
      {{"/D4294967296"}, ParamErrorLine("/D4294967296")},
      {{"/F4294967296"}, ParamErrorLine("/F4294967296")},
      {{"/D-4294967295"}, ParamErrorLine("/D-4294967295")},
      {{"/V4294967295"}, ParamErrorLine("/V4294967295")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    EXPECT_EQ(Run(c.args), c.expected);
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(stderr_, "");
  }
}

}  // namespace
}  // namespace webtrawl::e2e
