#include "common/console.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#if defined(WEBTRAWL_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace webtrawl {
namespace {

// _Exit skips the leak check that LeakSanitizer makes at exit, so the sanitizer build makes it
// here; a leak ends the program with the sanitizer's report and exit status.
[[noreturn]] void Exit(int status) {
#if defined(WEBTRAWL_LEAK_CHECK)
  __lsan_do_leak_check();
#endif
  std::_Exit(status);
}

constexpr std::size_t kFlushAt = 1 << 16;
constexpr std::size_t kMemoryReserve = 1 << 20;

// Returns 0, or the error of the write that failed.
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The new-handler is one per process, so what it needs is too: the console that ends the run and
// the reserve it gives back first.
Console* out_of_memory_console = nullptr;
void* memory_reserve = nullptr;

void OutOfMemory() {
  if (memory_reserve != nullptr) {
    std::free(memory_reserve);
    memory_reserve = nullptr;
    out_of_memory_console->EndWithFault("out of memory");
  }
  // Out of memory again while the end runs: the line all the same, and no more of the end.
  static constexpr char kLine[] = "webtrawl: out of memory\n";
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  std::_Exit(1);
}

std::string Describe(int status, const std::string& output, const std::string& error_line) {
  std::string text = "the program ended with exit status " + std::to_string(status);
  if (!error_line.empty()) text += ", standard error \"" + error_line + "\"";
  constexpr std::size_t kShown = 4000;
  text += "; the report";
  if (output.size() > kShown) text += " (its last " + std::to_string(kShown) + " bytes)";
  text += ":\n";
  text += output.size() > kShown ? output.substr(output.size() - kShown) : output;
  return text;
}

}  // namespace

ProgramEnded::ProgramEnded(int s, std::string o, std::string e)
    : status(s),
      output(std::move(o)),
      error_line(std::move(e)),
      what_(Describe(status, output, error_line)) {}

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
  if (in_memory_ || output_failed_ || buffer_.empty()) return;
  const int error = WriteAll(out_fd_, buffer_);
  buffer_.clear();
  if (error == 0) return;
  output_failed_ = true;
  // A reader that has gone away wants no more, and needs no message; the exit status says that
  // the report is not whole.
  if (error == EPIPE) EndWithFault("");
  EndWithFault(std::string("cannot write the report: ") + std::strerror(error));
}

void Console::AtEnd(std::function<void()> action) {
  at_end_.push_back(std::move(action));
}

void Console::RunEndActions() {
  auto actions = std::move(at_end_);
  at_end_.clear();
  for (auto& action : actions) action();
}

void Console::EndProgram() {
  RunEndActions();
  Flush();
  if (in_memory_) throw ProgramEnded(0, captured_, "");
  Exit(0);
}

void Console::EndWithFault(std::string_view what) {
  RunEndActions();
  // The report as far as it goes, unless it is the report that failed. Should this write fail in
  // turn, that failure ends the program with its own line, in place of this one.
  Flush();
  std::string line;
  if (!what.empty()) line = "webtrawl: " + std::string(what) + "\n";
  if (in_memory_) throw ProgramEnded(1, captured_, line);
  WriteAll(STDERR_FILENO, line);
  Exit(1);
}

void Console::EndOnOutOfMemory() {
  out_of_memory_console = this;
  if (memory_reserve == nullptr) memory_reserve = std::malloc(kMemoryReserve);
  std::set_new_handler(OutOfMemory);
}

}  // namespace webtrawl
