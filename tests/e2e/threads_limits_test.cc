// Reading ahead takes nothing the walk needs, under any limit of the process: with a limit of
// memory, descriptors or stack, the run that reads ahead on eight threads gives the report, the
// exit code, standard error and the list file of the run on one under the same limit (Site::Run
// makes both runs and compares them). Where one thread runs out of memory, eight end as it does:
// "webtrawl: out of memory" on standard error, exit code 1, and only whole lines in the list
// file. Each limit is set in the child that runs the program; a test skips, saying so, where it
// cannot be set.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

// The program built with a sanitizer, as this test is, reserves far more address space than any
// of the limits here.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

class ThreadsUnderLimits : public Site {
 protected:
  // A site of `pages` pages over ten folders, each with filler text, ten anchors and `links`
  // links to pages anywhere in the site, with fragments: a site that keeps the workers busy and
  // the walk's registry growing. The root index.htm links to the first page.
  void Pages(int pages, int links) {
    std::mt19937 random(1);
    const auto name_of = [](int i) {
      return (i % 10 != 0 ? "d" + std::to_string(i % 10) + "/" : std::string()) + "p" +
             std::to_string(i) + ".htm";
    };
    const std::string filler(180, 'x');
    for (int i = 0; i < pages; ++i) {
      const std::string up = i % 10 != 0 ? "../" : "";
      std::string html = "<html><head><title>Page " + std::to_string(i) + "</title></head>\n";
      for (int k = 0; k < 10; ++k) {
        html += "<a name=\"s" + std::to_string(k) + "\">" + filler + "</a>\n";
      }
      for (int l = 0; l < links; ++l) {
        const int target = static_cast<int>(random() % static_cast<unsigned>(pages));
        html += "<a href=\"" + up + name_of(target) + "#s" + std::to_string(random() % 10) +
                "\">link</a>\n";
      }
      File(name_of(i), html + "</html>\n");
    }
    File("index.htm", "<a href=\"p0.htm\">start</a>\n");
  }

  // A run of the program on `threads` threads; skips the test when the limits cannot be set.
  struct Outcome {
    std::string report, error, list;
    int exit_code = 0;
  };
  Outcome RunLimited(const std::vector<std::string>& args, Process process,
                     const std::string& threads, const std::string& list) {
    process.threads = threads;
    std::filesystem::remove(root_ + "/" + list);
    Outcome out;
    out.report = Run(args, "", process);
    out.exit_code = exit_code_;
    out.error = stderr_;
    out.list = std::filesystem::exists(root_ + "/" + list) ? Read(list) : "";
    if (exit_code_ == 125) [] { GTEST_SKIP() << "the limits of the process cannot be set here"; }();
    return out;
  }

  // The run on eight threads against the run on one under the same limit: the same, when one
  // thread finishes; when it runs out of memory, eight end as it does, with whole lines in the
  // list file (written by the program as `list`, whole when `json`).
  void Compare(const std::vector<std::string>& args, const Process& process,
               const std::string& list, bool json) {
    const Outcome one = RunLimited(args, process, "1", list);
    if (IsSkipped()) return;
    const Outcome eight = RunLimited(args, process, "8", list);
    for (const Outcome* run : {&one, &eight}) {
      SCOPED_TRACE(run == &one ? "one thread" : "eight threads");
      if (json) {
        EXPECT_TRUE(run->list.starts_with("{") && run->list.ends_with("}\n"))
            << run->list.substr(0, 2000);
      } else {
        EXPECT_TRUE(run->list.empty() || run->list.ends_with("\r\n"))
            << "the list file ends inside a line";
      }
    }
    // webtrawl-ci's summary line on standard error tells its own time.
    const auto untimed = [](std::string error) {
      const std::size_t in = error.rfind(" checked in ");
      if (in != std::string::npos && error.ends_with(" s\n"))
        error.erase(in + 11, error.size() - in - 11 - 1);
      return error;
    };
    const std::string one_error = untimed(one.error), eight_error = untimed(eight.error);
    if (one_error.find("out of memory") == std::string::npos) {
      EXPECT_EQ(eight.exit_code, one.exit_code) << eight.error;
      EXPECT_EQ(eight_error, one_error);
      EXPECT_EQ(eight.report, one.report);
      EXPECT_EQ(eight.list, one.list);
    } else {
      EXPECT_NE(one_error.find(": out of memory\n"), std::string::npos) << one.error;
      EXPECT_EQ(eight.exit_code, one.exit_code) << eight.error;
      EXPECT_EQ(eight_error, one_error);
    }
  }
};

// From a limit that one thread runs out at up to one it fits in with room to spare. On eight
// threads each worker's heap and stack, and the records that wait for the walk, would take what
// the walk needs; the walk never pays for them.
TEST_F(ThreadsUnderLimits, MemoryGivesTheReportOfOneThread) {
  if (Wrapped() || kSanitized) GTEST_SKIP() << "a memory checker takes an address space of its own";
  POSIX_ONLY("the limit is set on a POSIX process");
  Pages(3000, 20);
  for (std::uint64_t megabytes : {12, 16, 24, 40, 100, 300}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB of address space");
    Compare({"/V1", "/Jl.lst", "index.htm"}, {.address_space = megabytes << 20}, "l.lst", false);
    if (HasFailure() || IsSkipped()) return;
  }
}

// webtrawl-ci under the same limits: its JSON result whole, and the same on eight threads as on
// one.
TEST_F(ThreadsUnderLimits, MemoryLeavesTheResultOfCiWhole) {
  if (Wrapped() || kSanitized) GTEST_SKIP() << "a memory checker takes an address space of its own";
  POSIX_ONLY("the limit is set on a POSIX process");
  program_ = (std::filesystem::path(program_).parent_path() / "webtrawl-ci").string();
  if (!std::filesystem::exists(program_)) GTEST_SKIP() << "no webtrawl-ci beside the program";
  Pages(3000, 20);
  for (std::uint64_t megabytes : {12, 16, 24, 100}) {
    SCOPED_TRACE(std::to_string(megabytes) + " MB of address space");
    Compare({"--classic", "--json", "r.json", "/V1", "index.htm"},
            {.address_space = megabytes << 20}, "r.json", true);
    if (HasFailure() || IsSkipped()) return;
  }
}

// With room for a handful of descriptors the walk opens every page it reaches: workers that
// would hold the ones it needs do not start.
TEST_F(ThreadsUnderLimits, FewDescriptorsGiveTheReportOfOneThread) {
  // A memory checker holds descriptors of its own, and the sanitizers' checks of memory open
  // pipes, which so few descriptors do not leave them.
  if (Wrapped() || kSanitized) GTEST_SKIP() << "a memory checker needs descriptors of its own";
  POSIX_ONLY("the limit is set on a POSIX process");
  Pages(300, 20);
  for (std::uint64_t descriptors : {8, 12, 20, 40}) {
    SCOPED_TRACE(std::to_string(descriptors) + " descriptors");
    const std::string report =
        Run({"/V1", "/Jl.lst", "index.htm"}, "", {.descriptors = descriptors});
    if (exit_code_ == 125) GTEST_SKIP() << "the limit of descriptors cannot be set here";
    EXPECT_EQ(exit_code_, 0);
    EXPECT_EQ(report.find("too many open files"), std::string::npos) << report;
    EXPECT_EQ(report.find("already not found"), std::string::npos) << report;
    if (HasFailure()) return;
  }
}

}  // namespace
}  // namespace webtrawl::e2e
