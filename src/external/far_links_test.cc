#include "external/far_links.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

#include "external/progress_line.h"

namespace webtrawl::external {
namespace {

// One target a distinct URL, every place kept in order with its page and line, the anchors
// wanted when any place has a fragment; what is never asked, and what the caller ignores,
// leaves no trace.
TEST(FarLinkTable, KeepsEveryPlaceOfEachDistinctUrl) {
  FarLinks links([](std::string_view url) { return url.find("skip") != std::string_view::npos; });
  links.Add("http://e.org/a", "index.htm", 1);
  links.Add("mailto:me@e.org", "index.htm", 2);
  links.Add("HTTP://E.ORG/a#part", "index.htm", 3);
  links.Add("http://e.org/skip", "index.htm", 4);
  links.Add("https://f.org/", "b.htm", 1);
  links.Add("http://e.org/a", "b.htm", 7);
  ASSERT_EQ(links.targets().size(), 2u);
  EXPECT_EQ(links.targets()[0].url.url, "http://e.org/a");
  EXPECT_TRUE(links.targets()[0].wants_anchors);
  EXPECT_FALSE(links.targets()[1].wants_anchors);
  EXPECT_EQ(links.pages(), (std::vector<std::string>{"index.htm", "b.htm"}));
  std::string places;
  for (const FarLinks::Place& p : links.places()) {
    places += std::to_string(p.target) + " " + links.pages()[p.page] + ":" +
              std::to_string(p.line) + " " + p.written + "\n";
  }
  EXPECT_EQ(places,
            "0 index.htm:1 http://e.org/a\n0 index.htm:3 HTTP://E.ORG/a#part\n"
            "1 b.htm:1 https://f.org/\n0 b.htm:7 http://e.org/a\n");
}

// The progress line is shown, rewritten in place and wiped at the end on a terminal, and never
// written elsewhere.
TEST(ProgressLine, OnATerminalOnly) {
  int master = -1;
  int slave = -1;
  if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) GTEST_SKIP() << "no pty here";
  const FetchProgress p{.done = 3, .total = 10, .hosts = 1, .broken = 2, .waiting = 1};
  {
    ProgressLine line(slave);
    line.Show(p);
    line.Show({.done = 10, .total = 10, .hosts = 0, .broken = 2, .waiting = 0});
  }
  // A terminal hands on what was written in pieces: read until nothing more comes.
  char buffer[512];
  std::string shown;
  for (pollfd in{master, POLLIN, 0}; ::poll(&in, 1, 200) > 0;) {
    const ssize_t n = ::read(master, buffer, sizeof buffer);
    if (n <= 0) break;
    shown.append(buffer, static_cast<std::size_t>(n));
  }
  EXPECT_EQ(shown,
            "\rfar URLs 3/10 checked, 1 host, 2 broken, 1 waiting to retry\033[K"
            "\rfar URLs 10/10 checked, 0 hosts, 2 broken, 0 waiting to retry\033[K\r\033[K");
  ::close(master);
  ::close(slave);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  {
    ProgressLine line(pipe_fds[1]);
    line.Show(p);
  }
  ::close(pipe_fds[1]);
  EXPECT_EQ(::read(pipe_fds[0], buffer, sizeof buffer), 0);
  ::close(pipe_fds[0]);
}

}  // namespace
}  // namespace webtrawl::external
