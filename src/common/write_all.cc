#include "common/write_all.h"

#include <algorithm>
#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace webtrawl {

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
    if (n == 0) {
      // A pipe in no-wait mode whose buffer is full takes nothing and says so by no error; it
      // has room again once its reader reads. Nothing else takes a write of nothing.
      if (::GetFileType(handle) != FILE_TYPE_PIPE) return EIO;
      ::Sleep(1);
      continue;
    }
    data.remove_prefix(n);
  }
  return 0;
}
#else
namespace {

// Returns 0 once `fd` may take a write (or the write would fail at once, which the write then
// says), or the errno of the wait.
int WaitWritable(int fd) {
  for (;;) {
    struct pollfd p = {fd, POLLOUT, 0};
    const int n = ::poll(&p, 1, -1);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if ((p.revents & POLLNVAL) != 0) return EBADF;
    return 0;
  }
}

}  // namespace

int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    // At most 1 GiB a call, which every system's write takes.
    const auto chunk = std::min<std::size_t>(data.size(), 1u << 30);
    const ssize_t n = ::write(fd, data.data(), chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      if (int error = WaitWritable(fd); error != 0) return error;
      continue;
    }
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}
#endif

}  // namespace webtrawl
