// The webtrawl-ci that the tests of tests/ci run: WEBTRAWL_E2E_CI_PROGRAM when set (the Windows
// build, run under the wrapper that WEBTRAWL_E2E_WRAPPER names, beside WEBTRAWL_E2E_PROGRAM for
// the checker), else the one built here.
#ifndef WEBTRAWL_TESTS_CI_CI_PROGRAM_H_
#define WEBTRAWL_TESTS_CI_CI_PROGRAM_H_

#include <cstdlib>
#include <regex>
#include <string>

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

}  // namespace webtrawl::e2e

#endif  // WEBTRAWL_TESTS_CI_CI_PROGRAM_H_
