// The webtrawl-ci that the tests of tests/ci run: WEBTRAWL_E2E_CI_PROGRAM when set (the Windows
// build, run under the wrapper that WEBTRAWL_E2E_WRAPPER names, beside WEBTRAWL_E2E_PROGRAM for
// the checker), else the one built here.
#ifndef WEBTRAWL_TESTS_CI_CI_PROGRAM_H_
#define WEBTRAWL_TESTS_CI_CI_PROGRAM_H_

#include <cstdlib>
#include <regex>
#include <string>
#include <vector>

#include "tests/e2e/site.h"

namespace webtrawl::e2e {

inline std::string CiProgramUnderTest() {
  const char* program = std::getenv("WEBTRAWL_E2E_CI_PROGRAM");
  return program != nullptr && *program != '\0' ? program : WEBTRAWL_CI_BINARY;
}

// Takes the summary line that ends every run of webtrawl-ci ("N broken links (K targets) in F
// files; M files checked in T s") off the end of `stderr_text` and returns it, or returns empty
// and leaves `stderr_text` as it is when its last line is not one.
inline std::string TakeSummary(std::string& stderr_text) {
  static const std::regex kSummary(
      "[0-9]+ broken links \\([0-9]+ targets\\) in [0-9]+ files; [0-9]+ files checked in "
      "[0-9]+\\.[0-9][0-9] s\n");
  const std::size_t last =
      stderr_text.rfind('\n', stderr_text.size() >= 2 ? stderr_text.size() - 2 : 0);
  const std::size_t begin = last == std::string::npos ? 0 : last + 1;
  if (!std::regex_match(stderr_text.substr(begin), kSummary)) return "";
  std::string summary = stderr_text.substr(begin);
  stderr_text.erase(begin);
  return summary;
}

// A site that webtrawl-ci is run on.
class CiSite : public Site {
 protected:
  // Runs webtrawl-ci with `args` reading ahead on eight threads and again on one; the two must
  // agree but for the time in the summary line. Returns standard output; the summary line goes
  // from standard error to summary_. With `process.threads` given, runs once on those.
  std::string CiAsGiven(const std::vector<std::string>& args, const Process& process = {}) {
    program_ = CiProgramUnderTest();
    if (!process.threads.empty()) {
      std::string out = Run(args, "", process);
      summary_ = TakeSummary(stderr_);
      return out;
    }
    Process eight = process, one = process;
    eight.threads = "8";
    one.threads = "1";
    const std::string out_eight = CiAsGiven(args, eight);
    const int exit_eight = exit_code_;
    const std::string stderr_eight = stderr_, summary_eight = summary_;
    const std::string out = CiAsGiven(args, one);
    EXPECT_EQ(out_eight, out) << "standard output read ahead on eight threads differs";
    EXPECT_EQ(exit_eight, exit_code_) << "the exit code read ahead on eight threads differs";
    EXPECT_EQ(stderr_eight, stderr_) << "standard error read ahead on eight threads differs";
    const auto counts = [](const std::string& line) { return line.substr(0, line.rfind(" in ")); };
    EXPECT_EQ(counts(summary_eight), counts(summary_)) << "the summary on eight threads differs";
    return out;
  }
  std::string summary_;
};

}  // namespace webtrawl::e2e

#endif  // WEBTRAWL_TESTS_CI_CI_PROGRAM_H_
