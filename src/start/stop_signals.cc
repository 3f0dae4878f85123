#include "start/stop_signals.h"

#include <atomic>
#include <cerrno>
#include <csignal>

#if defined(_WIN32)
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace webtrawl::start {
namespace {

// What a handler may touch is the process's, as the handler is. Lock-free, so a handler may
// store to it, from whichever thread took the signal.
std::atomic<int> stop_signal = 0;
static_assert(std::atomic<int>::is_always_lock_free);

#if defined(_WIN32)

BOOL WINAPI OnControl(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  stop_signal.store(SIGINT, std::memory_order_relaxed);
  return TRUE;
}

}  // namespace

void CatchStopSignals(Console& console, TerminalSink&) {
  console.StopWhen(&stop_signal);
  ::SetConsoleCtrlHandler(OnControl, TRUE);
}

#else

int wake_pipe[2] = {-1, -1};

void OnStopSignal(int signal) {
  const int saved = errno;
  int none = 0;
  stop_signal.compare_exchange_strong(none, signal, std::memory_order_relaxed);
  const char byte = 0;
  // A full pipe already wakes the pause; the byte is not needed then.
  [[maybe_unused]] const ssize_t ignored = ::write(wake_pipe[1], &byte, 1);
  errno = saved;
}

void MakeWakePipe() {
  if (::pipe(wake_pipe) != 0) return;
  for (int fd : wake_pipe) {
    // Not handed on to anything the run starts, and never a handler that waits.
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
  }
}

}  // namespace

void CatchStopSignals(Console& console, TerminalSink& sink) {
  // Without the pipe (no descriptor left) a pause is not woken; the walk still stops at its next
  // safe point.
  if (wake_pipe[0] < 0) MakeWakePipe();
  console.StopWhen(&stop_signal);
  sink.set_wake_fd(wake_pipe[0]);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) {
    struct sigaction old {};
    if (::sigaction(signal, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(signal, &action, nullptr);
  }
}

#endif

}  // namespace webtrawl::start
