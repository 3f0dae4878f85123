#include "common/terminal_sink.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#endif
#if defined(WEBTRAWL_LEAK_CHECK)
#include <sanitizer/lsan_interface.h>
#endif

namespace webtrawl {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;
constexpr std::size_t kMemoryReserve = 1 << 20;

// Returns 0, or the error of the write that failed.
#if defined(_WIN32)
// Straight to the handle (console, pipe or file) behind the descriptor, so that the system's own
// reason for a failure is known: the C library takes a full disk and a reader that has gone for
// an invalid argument.
int WriteAll(int fd, std::string_view data) {
  const HANDLE handle = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
  while (!data.empty()) {
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
    DWORD n = 0;
    if (!::WriteFile(handle, data.data(), chunk, &n, nullptr)) {
      switch (::GetLastError()) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
          return ENOSPC;
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED:
          return EPIPE;
        case ERROR_INVALID_HANDLE:
          return EBADF;
        default:
          return EIO;
      }
    }
    if (n == 0) return EIO;
    data.remove_prefix(n);
  }
  return 0;
}
#else
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // At most 1 GiB a call, which every system's write takes (Windows counts in an unsigned int).
    const auto chunk = static_cast<unsigned>(std::min<std::size_t>(data.size(), 1u << 30));
    ssize_t n = ::write(fd, data.data(), chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}
#endif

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

bool TerminalSink::ReadLine() {
  char c;
  for (;;) {
    ssize_t n = ::read(in_fd_, &c, 1);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    if (c == '\n') return true;
  }
}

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
