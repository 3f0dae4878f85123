#include "ci/write_out.h"

#include <algorithm>
#include <cerrno>

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace webtrawl::ci {

#if defined(_WIN32)
// Straight to the handle, so that a full disk and a reader that has gone keep their own reasons.
int WriteOut(int fd, std::string_view data) {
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
int WriteOut(int fd, std::string_view data) {
  while (!data.empty()) {
    const auto chunk = std::min<std::size_t>(data.size(), 1u << 30);
    const ssize_t n = ::write(fd, data.data(), chunk);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // Not a failure: the reader has not taken what it was given yet.
      pollfd ready{fd, POLLOUT, 0};
      while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
      }
      continue;
    }
    if (n < 0) return errno;
    if (n == 0) return EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}
#endif

}  // namespace webtrawl::ci
