#include "ci/ci_sink.h"

#include <cstdlib>

namespace webtrawl::ci {

void CiSink::Exit(int status, std::string_view error_line) {
  const Ending ending = end_(status, error_line);
  report_.Exit(ending.status, ending.error_text);
  // The compiler does not carry [[noreturn]] through a virtual call.
  std::abort();
}

}  // namespace webtrawl::ci
