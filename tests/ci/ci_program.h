// The webtrawl-ci that the tests of tests/ci run: WEBTRAWL_E2E_CI_PROGRAM when set (the Windows
// build, run under the wrapper that WEBTRAWL_E2E_WRAPPER names, beside WEBTRAWL_E2E_PROGRAM for
// the checker), else the one built here.
#ifndef WEBTRAWL_TESTS_CI_CI_PROGRAM_H_
#define WEBTRAWL_TESTS_CI_CI_PROGRAM_H_

#include <cstdlib>
#include <string>

namespace webtrawl::e2e {

inline std::string CiProgramUnderTest() {
  const char* program = std::getenv("WEBTRAWL_E2E_CI_PROGRAM");
  return program != nullptr && *program != '\0' ? program : WEBTRAWL_CI_BINARY;
}

}  // namespace webtrawl::e2e

#endif  // WEBTRAWL_TESTS_CI_CI_PROGRAM_H_
