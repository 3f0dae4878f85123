#include "external/progress_line.h"

#include <unistd.h>

namespace webtrawl::external {
namespace {

void WriteAll(int fd, const std::string& text) {
  std::size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n <= 0) return;  // a progress line is not worth a failed run
    at += static_cast<std::size_t>(n);
  }
}

}  // namespace

ProgressLine::ProgressLine(int fd) : fd_(fd), on_(::isatty(fd) == 1) {}

ProgressLine::~ProgressLine() {
  if (shown_) WriteAll(fd_, "\r\033[K");
}

std::string ProgressLine::Text(const FetchProgress& p) {
  return "far URLs " + std::to_string(p.done) + "/" + std::to_string(p.total) + " checked, " +
         std::to_string(p.hosts) + (p.hosts == 1 ? " host, " : " hosts, ") +
         std::to_string(p.broken) + " broken, " + std::to_string(p.waiting) + " waiting to retry";
}

void ProgressLine::Show(const FetchProgress& p) {
  if (!on_) return;
  // Back to the start of the line, the new text, and the rest of the old one wiped.
  WriteAll(fd_, "\r" + Text(p) + "\033[K");
  shown_ = true;
}

}  // namespace webtrawl::external
