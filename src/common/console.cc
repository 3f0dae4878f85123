#include "common/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace webtrawl {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;

void WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // a closed or full standard output loses the rest; nothing to report to
    data.remove_prefix(static_cast<std::size_t>(n));
  }
}

}  // namespace

Console::Console(int out_fd, int in_fd) : out_fd_(out_fd), in_fd_(in_fd) {}

Console::Console(std::string input) : in_memory_(true), input_(std::move(input)) {}

Console::~Console() {
  Flush();
}

void Console::Write(std::string_view text) {
  if (in_memory_) {
    captured_.append(text);
    return;
  }
  buffer_.append(text);
  if (buffer_.size() >= kFlushAt) Flush();
}

void Console::Write(char c) {
  Write(std::string_view(&c, 1));
}

void Console::LineEnd() {
  Write("\r\n");
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  LineEnd();
}

void Console::ReadLine() {
  // Once the input has ended (a file, the null device) every later pause returns at once without
  // asking again, and so needs no flush: a site with a million problem lines would otherwise
  // make a million writes and reads.
  if (input_ended_) return;
  Flush();
  if (in_memory_) {
    while (input_pos_ < input_.size() && input_[input_pos_++] != '\n') {
    }
    return;
  }
  // One byte at a time, so that nothing past the line end is taken from a shared input.
  char c;
  for (;;) {
    ssize_t n = ::read(in_fd_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      input_ended_ = true;
      return;
    }
    if (c == '\n') return;
  }
}

void Console::Flush() {
  if (in_memory_ || buffer_.empty()) return;
  WriteAll(out_fd_, buffer_);
  buffer_.clear();
}

void Console::AtEnd(std::function<void()> action) {
  at_end_.push_back(std::move(action));
}

void Console::EndProgram() {
  auto actions = std::move(at_end_);
  at_end_.clear();
  for (auto& action : actions) action();
  Flush();
  if (in_memory_) WriteAll(2, captured_);
  std::_Exit(0);
}

}  // namespace webtrawl
