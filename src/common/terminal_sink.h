// The console's sink in the program: the report on a file descriptor (standard output), the pause
// lines from another (standard input), the end on standard error and the exit status.
#ifndef WEBTRAWL_COMMON_TERMINAL_SINK_H_
#define WEBTRAWL_COMMON_TERMINAL_SINK_H_

#include <string>
#include <string_view>

#include "common/console.h"

namespace webtrawl {

class TerminalSink final : public ConsoleSink {
 public:
  // Writes to `out_fd` and reads pause lines from `in_fd`.
  TerminalSink(int out_fd, int in_fd) : out_fd_(out_fd), in_fd_(in_fd) {}

  // Holds the bytes and writes them out once 64 KiB are held. A write that fails leaves the
  // system's error: Fault() is "cannot write the report: " and its text, or empty for a broken
  // pipe (EPIPE; SIGPIPE must be ignored for the write to return it).
  bool Write(std::string_view bytes) override;
  bool Flush() override;
  std::string Fault() const override;

  // Reads one byte at a time up to the line end, so that nothing past it is taken from a shared
  // input. Returns false at the end of the input or on an error, and when the wake descriptor
  // becomes readable. An input that would block (set non-blocking) is waited on.
  bool ReadLine() override;

  // A descriptor (the reading end of a pipe that a signal handler writes to) that wakes a pause
  // waiting for its line: ReadLine then returns false at once. -1, the default: none. POSIX only.
  void set_wake_fd(int fd) { wake_fd_ = fd; }

  // Writes `error_line` on standard error and exits with `status` at once (no static
  // destructors; in a leak-checked build the leak check runs first).
  [[noreturn]] void Exit(int status, std::string_view error_line) override;

 private:
  int out_fd_;
  int in_fd_;
  int wake_fd_ = -1;
  int error_ = 0;
  std::string buffer_;
};

// From here on an allocation that fails (operator new) ends the program through
// console.EndWithFault("out of memory"). A reserve of memory is set aside now and given back
// first, so that the AtEnd actions and the sink's end have room to run; should memory run out
// again while they run, the program ends at once with the same line and `again_status`. One
// console of the process can do this; it must outlive every allocation after the call. Only on
// the thread that calls this does a failed allocation end the program; on any other it throws
// std::bad_alloc, as it would have without.
void EndOnOutOfMemory(Console& console, int again_status = 1);

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_TERMINAL_SINK_H_
