// Reading ahead on worker threads changes nothing a user sees: on a few hundred small random
// sites (links with and without fragments, anchors, BASE tags, missing files, folders, pictures
// and text files, long and upper-case names, a tag too wide now and then), with random options
// and several roots with options between them, the run on eight threads gives the report, the
// exit code and the list file of the run on one, byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

// The sites come in a few shards of seeds, so that they run side by side.
class Threads : public Site, public ::testing::WithParamInterface<unsigned> {};
constexpr unsigned kSeedsAShard = 50;

const std::vector<std::string> kPages = {
    "index.htm",      "a.htm",       "b.html", "sub/c.htm",           "sub/d.htm",
    "sub/deep/e.htm", "other/f.htm", "Up.HTM", "long_name_page.html", "other/g.shtml",
};
// Targets of links besides the pages: things that are not pages, folders, and names not there.
const std::vector<std::string> kOthers = {
    "pic.png", "notes.txt", "sub/", "sub", "missing.htm", "sub/missing.htm", "a.htm/", "other/",
};
const std::vector<std::string> kFragments = {"", "", "#top", "#x", "#y", "#missing", "#X"};
const std::vector<std::string> kAnchors = {"top", "x", "y", "X", "top"};
const std::vector<std::string> kBases = {
    "http://h/d/", "http://h/", "http://h/d/sub/", "http://h/d/other/", "http://z/", "nodir",
};

struct Random {
  explicit Random(unsigned seed) : engine(seed) {}
  std::size_t Below(std::size_t n) {
    return std::uniform_int_distribution<std::size_t>(0, n - 1)(engine);
  }
  bool OneIn(std::size_t n) { return Below(n) == 0; }
  template <typename T>
  const T& Pick(const std::vector<T>& from) {
    return from[Below(from.size())];
  }
  std::mt19937 engine;
};

// `target` as a link from the page `from`: from its own folder, climbing when it must, or from
// the top with a leading "/", now and then with "./" or a detour through a folder.
std::string LinkTo(Random& r, const std::string& from, const std::string& target) {
  std::string link;
  const std::size_t depth = std::count(from.begin(), from.end(), '/');
  switch (r.Below(5)) {
    case 0:
      link = "/" + target;
      break;
    case 1:
      link = "./" + target;
      break;
    case 2:
      link = "sub/../" + target;
      break;
    default:
      link = target;
  }
  if (link[0] != '/') {
    for (std::size_t i = 0; i < depth; ++i) link = "../" + link;
  }
  return link;
}

std::string Page(Random& r, const std::string& name) {
  std::string html;
  const std::size_t tags = r.Below(9);
  for (std::size_t i = 0; i < tags; ++i) {
    switch (r.Below(10)) {
      case 0:
      case 1:
      case 2:
        html += "<a href=\"" + LinkTo(r, name, r.Pick(kPages)) + r.Pick(kFragments) + "\">";
        break;
      case 3:
        html += "<a href=\"" + LinkTo(r, name, r.Pick(kOthers)) + r.Pick(kFragments) + "\">";
        break;
      case 4:
      case 5:
        html += "<a name=\"" + r.Pick(kAnchors) + "\">";
        break;
      case 6:
        html += "<base href=\"" + r.Pick(kBases) + "\">";
        break;
      case 7:
        html += "<img src=" + LinkTo(r, name, "pic.png") + ">";
        break;
      case 8:
        html += "<a href=\"" + r.Pick(kFragments) + "\"><a href=\"http://h/d/a.htm\">";
        break;
      default:
        html += "<a href=\"" + LinkTo(r, name, r.Pick(kPages)) + "\">text</a>";
    }
    html += r.OneIn(2) ? "\n" : " ";
  }
  if (r.OneIn(40)) html += "<p " + std::string(9000, 'w') + ">";
  return html;
}

std::vector<std::string> Arguments(Random& r) {
  std::vector<std::string> args = {"/Jlist.txt"};
  const std::size_t roots = 1 + r.Below(3);
  for (std::size_t i = 0; i < roots; ++i) {
    if (r.OneIn(2)) args.push_back("/V" + std::to_string(r.Below(6)));
    if (r.OneIn(4)) args.push_back("/D" + std::to_string(r.Below(4)));
    if (r.OneIn(4)) args.push_back("/F" + std::to_string(r.Below(6)));
    if (r.OneIn(3)) args.push_back("/Bhttp://h/d/");
    if (r.OneIn(4)) args.push_back("/U" + std::to_string(r.Below(3)));
    if (r.OneIn(4)) args.push_back("/L" + std::to_string(r.Below(3)));
    if (r.OneIn(4)) args.push_back("/C" + std::to_string(r.Below(3)));
    if (r.OneIn(6)) args.push_back("/P");
    args.push_back(r.OneIn(8) ? "missing.htm" : r.Pick(kPages));
  }
  return args;
}

TEST_P(Threads, RandomSitesGiveTheSameRunOnEightThreadsAsOnOne) {
  if (Wrapped()) GTEST_SKIP() << "hundreds of runs under a memory checker take too long";
  const unsigned first = 1 + GetParam() * kSeedsAShard;
  for (unsigned seed = first; seed < first + kSeedsAShard; ++seed) {
    SCOPED_TRACE("site " + std::to_string(seed));
    Random r(seed);
    for (const std::string& page : kPages) {
      if (!r.OneIn(6)) File(page, Page(r, page));
    }
    File("pic.png", "<a href=\"nothing.htm\">");
    File("notes.txt", "");
    Dir("other");
    const std::vector<std::string> args = Arguments(r);
    const std::string one = Run(args, "", {.threads = "1"});
    const int one_exit = exit_code_;
    const std::string one_list = Read("list.txt");
    const std::string eight = Run(args, "", {.threads = "8"});
    EXPECT_EQ(eight, one);
    EXPECT_EQ(exit_code_, one_exit);
    EXPECT_EQ(Read("list.txt"), one_list);
    if (::testing::Test::HasFailure()) break;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
  }
}

// The workers read ahead what the links of a page name, before the walk knows whether it will
// read it. A page beyond the count or depth limit, or a name that is not HTML, is then read by no
// one as far as the run shows: its problems, its links and a tag too wide that would end the run
// show nowhere, on one thread or eight (Run compares the two).
TEST_F(Threads, WhatTheWalkNeverReadsShowsNowhere) {
  const std::string unread = "<a href=\"GONE.htm\"><a href=x.htm#LOST><p " + std::string(9000, 'w');
  std::string index = "<a href=\"a.htm\">\n";
  for (int i = 0; i < 40; ++i) {
    const std::string name = "p" + std::to_string(i) + ".htm";
    File(name, unread);
    index += "<a href=\"" + name + "\">\n";
  }
  index += "<a href=\"notes.txt\">\n";
  File("index.htm", index);
  File("a.htm", "<a href=\"deep.htm\">");
  File("deep.htm", unread);
  File("notes.txt", unread);
  const std::vector<std::string> cases[] = {
      {"/F2"}, {"/F2", "/V4"}, {"/D2", "/F2"}, {"/D1"}, {"/D1", "a.htm"}, {"/D2", "/F1", "a.htm"},
  };
  for (int round = 0; round < 5; ++round) {
    for (const std::vector<std::string>& args : cases) {
      std::string trace;
      for (const std::string& arg : args) trace += arg + " ";
      SCOPED_TRACE(trace);
      std::vector<std::string> with_list = args;
      with_list.push_back("/Jlist.txt");
      const std::string report = Run(with_list);
      for (const char* shown : {"GONE", "LOST", "too wide"}) {
        EXPECT_EQ(report.find(shown), std::string::npos) << shown << " in\n" << report;
      }
      EXPECT_EQ(Read("list.txt").find("p1.htm"), std::string::npos);
    }
  }
}

// A file the run writes changes as the walk goes on: here the list file is a link to the last
// page, and each line written to it is a link. The walk reads that page as it stands when the
// walk reaches it, never as a worker read it before; the run on eight threads is the run on one
// (Run compares them), every time.
TEST_F(Threads, APageTheRunWritesIsReadAsTheWalkFindsIt) {
  POSIX_ONLY("the list file is a symbolic link");
  std::string index;
  for (int i = 0; i < 60; ++i) {
    const std::string name = "p" + std::to_string(i) + ".htm";
    File(name, "");
    index += "<a href=\"" + name + "\">\n";
  }
  File("index.htm", index + "<a href=\"z.htm\">\n");
  File("z.htm", "");
  std::filesystem::create_symlink("z.htm", root_ + "/list.txt");
  for (int round = 0; round < 5; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Run({"/V1", "/L0", "/C0", "/K<A HREF=q.htm>", "/Jlist.txt", "index.htm"});
    if (HasFailure()) break;
  }
}

// A chain of pages, each linking to the next and back to the one before, with a fragment each
// way and a missing page now and then: nothing can be read ahead, so the walk, waiting for nearly
// every page, goes on by itself for long stretches and looks again; whatever the workers had
// read or begun by then, the run on eight threads is the run on one.
TEST_F(Threads, AChainOfPagesGivesTheRunOfOneThread) {
  constexpr int kChain = 3000;
  for (int i = 0; i < kChain; ++i) {
    std::string page = "<h2 id=\"s\">" + std::to_string(i) + "</h2>\n";
    if (i + 1 < kChain) page += "<a href=\"p" + std::to_string(i + 1) + ".htm#s\">next</a>\n";
    if (i > 0) page += "<a href=\"p" + std::to_string(i - 1) + ".htm#t\">back</a>\n";
    if (i % 97 == 0) page += "<a href=\"gone" + std::to_string(i) + ".htm\">gone</a>\n";
    File("p" + std::to_string(i) + ".htm", page);
  }
  const std::string report = Run({"/V1", "/L0", "/C0", "/Jlist.txt", "p0.htm"});
  EXPECT_NE(report.find("gone2910.htm"), std::string::npos) << report.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(Seeds, Threads, ::testing::Range(0u, 6u));

}  // namespace
}  // namespace webtrawl::e2e
