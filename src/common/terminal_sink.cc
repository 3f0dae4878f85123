#include "common/terminal_sink.h"

#include <unistd.h>

#if !defined(_WIN32)
#include <poll.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#include "common/write_all.h"

#if defined(WEBTRAWL_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace webtrawl {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;
constexpr std::size_t kMemoryReserve = 1 << 20;

// The new-handler is one per process, so what it needs is too: the console that ends the run and
// the reserve it gives back first.
Console* out_of_memory_console = nullptr;
void* memory_reserve = nullptr;
// Only the thread that runs the program ends it. Another thread (one that reads ahead) is told
// as the language tells it, and gives up what it was doing.
std::thread::id out_of_memory_thread;
int out_of_memory_again_status = 1;

void OutOfMemory() {
  if (std::this_thread::get_id() != out_of_memory_thread) throw std::bad_alloc();
  if (memory_reserve != nullptr) {
    std::free(memory_reserve);
    memory_reserve = nullptr;
    out_of_memory_console->EndWithFault("out of memory");
  }
  // Out of memory again while the end runs: the line all the same, and no more of the end.
  static constexpr char kLine[] = "webtrawl: out of memory\n";
  [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, kLine, sizeof kLine - 1);
  std::_Exit(out_of_memory_again_status);
}

}  // namespace

bool TerminalSink::Write(std::string_view bytes) {
  buffer_.append(bytes);
  return buffer_.size() < kFlushAt || Flush();
}

bool TerminalSink::Flush() {
  if (buffer_.empty()) return true;
  error_ = WriteAll(out_fd_, buffer_);
  buffer_.clear();
  return error_ == 0;
}

std::string TerminalSink::Fault() const {
  // A reader that has gone away wants no more, and needs no message; the exit status says that
  // the report is not whole.
  if (error_ == EPIPE) return "";
  return std::string("cannot write the report: ") + std::strerror(error_);
}

#if defined(_WIN32)
bool TerminalSink::ReadLine() {
  char c;
  for (;;) {
    ssize_t n = ::read(in_fd_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
  }
}
#else
bool TerminalSink::ReadLine() {
  if (in_fd_ < 0) return false;
  char c;
  for (;;) {
    // Waiting in poll, not in read: a signal may be taken by another thread than this one, and
    // then only the byte on the wake descriptor tells this one.
    struct pollfd fds[2] = {{in_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    const int ready = ::poll(fds, wake_fd_ >= 0 ? 2 : 1, -1);
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return false;
    if (wake_fd_ >= 0 && fds[1].revents != 0) return false;
    ssize_t n = ::read(in_fd_, &c, 1);
    if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
  }
}
#endif

void TerminalSink::Exit(int status, std::string_view error_line) {
  WriteAll(STDERR_FILENO, error_line);
  // _Exit skips the leak check that LeakSanitizer makes at exit, so the sanitizer build makes it
  // here; a leak ends the program with the sanitizer's report and exit status.
#if defined(WEBTRAWL_LEAK_CHECK)
  __lsan_do_leak_check();
#endif
  std::_Exit(status);
}

void EndOnOutOfMemory(Console& console, int again_status) {
  out_of_memory_console = &console;
  out_of_memory_thread = std::this_thread::get_id();
  out_of_memory_again_status = again_status;
  if (memory_reserve == nullptr) memory_reserve = std::malloc(kMemoryReserve);
  std::set_new_handler(OutOfMemory);
}

}  // namespace webtrawl
