// Tests of code that ends the program. The string sink throws ProgramEnded where the program
// would end; EndOf catches it, so that the test can check the exit status and the whole output.
#ifndef WEBTRAWL_TESTING_PROGRAM_END_H_
#define WEBTRAWL_TESTING_PROGRAM_END_H_

#include <gtest/gtest.h>

#include <functional>

#include "testing/string_sink.h"

namespace webtrawl::testing {

// Runs `body`, which is to end the program through a string sink, and returns how it ended. A
// body that returns fails the test; the result then has status -1 and no output.
inline ProgramEnded EndOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const ProgramEnded& end) {
    return end;
  }
  ADD_FAILURE() << "the program was expected to end, and did not";
  return ProgramEnded(-1, "", "");
}

}  // namespace webtrawl::testing

#endif  // WEBTRAWL_TESTING_PROGRAM_END_H_
