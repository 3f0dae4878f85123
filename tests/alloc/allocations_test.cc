// How many allocations a run makes while it scans and verifies a file, counted by replacing the
// global operator new in this binary alone. A file of many links must cost no more allocations
// than a file of few, beyond the few that grow a list: the steady state of the scan and the walk
// allocates nothing per tag and nothing per link, whatever the link comes to (found, a missing
// anchor, a missing file).
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>

#include "common/console.h"
#include "common/run_context.h"
#include "lfn/file_layer.h"
#include "platform/dos_path.h"
#include "platform/posix_dos.h"
#include "verify/checker.h"

namespace {
std::atomic<std::size_t> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
  return operator new(size);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}

namespace webtrawl {
namespace {

// A report that goes nowhere, so that only the run's own allocations are counted.
class NullSink final : public ConsoleSink {
 public:
  bool Write(std::string_view) override { return true; }
  bool Flush() override { return true; }
  std::string Fault() const override { return ""; }
  bool ReadLine() override { return false; }
  [[noreturn]] void Exit(int, std::string_view) override { std::abort(); }
};

void NoHelp(RunContext&) {
  std::abort();
}

class Allocations : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/wtallocXXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    old_cwd_ = platform::CurrentDirectory();
    ASSERT_EQ(::chdir(root_.c_str()), 0);
    for (int i = 0; i < 16; ++i) {
      std::ofstream("p" + std::to_string(i) + ".htm")
          << "<html><body><h2 id=\"s\">x</h2><a name=\"s\">s</a><a "
             "name=\"t\">t</a></body></html>\n";
    }
  }
  void TearDown() override {
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
    std::filesystem::remove_all(root_);
  }

  // The allocations of a whole run over index.htm, written with `links` links, each as `link`
  // makes the i-th, between paragraphs and tags that hold no checked value; in the HTML5 mode
  // with the attributes after others, long ids, and a srcset of two more links besides.
  template <typename Link>
  std::size_t RunOver(std::size_t links, Link link, bool html5) {
    {
      std::ofstream index("index.htm");
      index << "<html><head><title>many links</title></head><body>\n";
      for (std::size_t i = 0; i < links; ++i) {
        if (html5) {
          index << "<p class=\"text\" id=\"paragraph-with-a-long-id-" << i % 8
                << "\">lorem <b>ipsum</b> &amp; dolor</p><a class='c' href=" << link(i)
                << ">link</a><img alt=\"\" srcset=\"p" << i % 16 << ".htm#s 1x, " << link(i)
                << " 2x\"><div title=\"&lt;a href=&quot;x&quot;&gt;\" id=\"n" << i % 8
                << "\"></div>\n";
          continue;
        }
        index << "<p class=\"text\">lorem <b>ipsum</b> dolor</p><a href=\"" << link(i)
              << "\">link</a><a name=\"n" << i % 8 << "\">\n";
      }
      index << "</body></html>\n";
    }
    NullSink sink;
    Console console(sink);
    platform::PosixDos dos(console, {}, "/usr/bin/webtrawl", {"HOME=/root"});
    lfn::FileLayer files(dos, console);
    files.SelectBackEnd();
    files.FileOpenMode = 0;
    RunContext run(console);
    run.options.Volubility = 1;
    run.options.Check83 = kMiss;
    run.options.CheckUpperCase = kMiss;
    run.options.CheckAlreadyNotFound = kShow;
    run.options.Html5Mode = html5;
    verify::Checker checker(run, files, NoHelp);
    const std::size_t before = allocations.load();
    checker.RootPass("index.htm");
    const std::size_t made = allocations.load() - before;
    EXPECT_EQ(run.stats.RelativeCitesSeen, html5 ? 3 * links : links);
    return made;
  }

  std::string root_;
  std::string old_cwd_;
};

// Ten times the links, and the allocations grow by no more than the lists' growth: far less
// than one a hundred links, where one a link or one a tag would be thousands.
TEST_F(Allocations, DoNotGrowWithTheLinksOfAFile) {
  struct Case {
    const char* what;
    std::string (*link)(std::size_t);
  } cases[] = {
      {"found, with the anchor",
       [](std::size_t i) { return "./p" + std::to_string(i % 16) + ".htm#s"; }},
      {"a long name, climbing",
       [](std::size_t i) {
         return "../" + std::filesystem::current_path().filename().string() + "/p" +
                std::to_string(i % 16) + ".htm#t";
       }},
      {"the anchor missing",
       [](std::size_t i) { return "p" + std::to_string(i % 16) + ".htm#missing-anchor-name"; }},
      {"the file missing",
       [](std::size_t i) { return "gone/q" + std::to_string(i % 16) + ".htm#s"; }},
      {"in the same file", [](std::size_t i) { return "#n" + std::to_string(i % 8); }},
  };
  constexpr std::size_t kFew = 2000;
  constexpr std::size_t kMany = 20000;
  for (const bool html5 : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (html5 ? ", HTML5 mode" : ""));
      const std::size_t few = RunOver(kFew, c.link, html5);
      const std::size_t many = RunOver(kMany, c.link, html5);
      EXPECT_LT(many, few + (kMany - kFew) / 100)
          << few << " allocations for " << kFew << " links, " << many << " for " << kMany;
    }
  }
}

}  // namespace
}  // namespace webtrawl
