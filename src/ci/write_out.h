// Writing whole texts to a file descriptor, for everything webtrawl-ci writes itself (the report
// it passes on, the help, the version, its result files).
#ifndef WEBTRAWL_CI_WRITE_OUT_H_
#define WEBTRAWL_CI_WRITE_OUT_H_

#include <string_view>

namespace webtrawl::ci {

// Writes `data` whole to `fd`. A descriptor that would block (a non-blocking pipe whose reader is
// slow) is waited on until it takes more; an interrupted write is made again. Returns 0, or the
// errno value of the write that failed (EIO for a write that took nothing).
int WriteOut(int fd, std::string_view data);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_WRITE_OUT_H_
