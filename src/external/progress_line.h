// The one line on standard error that shows how the check of far URLs goes, rewritten in place;
// nothing at all when the file descriptor is not a terminal.
#ifndef WEBTRAWL_EXTERNAL_PROGRESS_LINE_H_
#define WEBTRAWL_EXTERNAL_PROGRESS_LINE_H_

#include <string>

#include "external/network.h"

namespace webtrawl::external {

class ProgressLine {
 public:
  // Writes to `fd` when it is a terminal.
  explicit ProgressLine(int fd);
  // Clears the line, when one was shown.
  ~ProgressLine();
  ProgressLine(const ProgressLine&) = delete;
  ProgressLine& operator=(const ProgressLine&) = delete;

  // Shows `p` in place of what the line showed.
  void Show(const FetchProgress& p);

  // The text of the line for `p`: "far URLs 12/40 checked, 3 hosts, 1 broken, 2 waiting to
  // retry".
  static std::string Text(const FetchProgress& p);

 private:
  int fd_;
  bool on_;
  bool shown_ = false;
};

}  // namespace webtrawl::external

#endif  // WEBTRAWL_EXTERNAL_PROGRESS_LINE_H_
