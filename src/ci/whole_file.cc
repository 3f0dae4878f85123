#include "ci/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#if defined(_WIN32)
#include <io.h>

#include <filesystem>

#include "ci/paths.h"
#else
#include <unistd.h>
#endif

namespace webtrawl::ci {
namespace {

#if defined(_WIN32)
// Names are UTF-8 here, as the checker takes them on Windows.
int OpenToRead(const std::string& name) {
  // A folder cannot be opened here at all; it says so as on POSIX.
  std::error_code ec;
  if (std::filesystem::is_directory(PathOf(name), ec)) {
    errno = EISDIR;
    return -1;
  }
  return ::_wopen(PathOf(name).c_str(), _O_RDONLY | _O_BINARY);
}
int ReadSome(int fd, char* buffer, unsigned size) {
  return ::_read(fd, buffer, size);
}
void CloseFile(int fd) {
  ::_close(fd);
}
#else
int OpenToRead(const std::string& name) {
  // O_NONBLOCK: a FIFO is not waited on before its type is seen.
  return ::open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
}
ssize_t ReadSome(int fd, char* buffer, std::size_t size) {
  return ::read(fd, buffer, size);
}
void CloseFile(int fd) {
  ::close(fd);
}
#endif

}  // namespace

int ReadWholeFile(const std::string& name, std::string& text) {
  text.clear();
  // Only a regular file: a FIFO would wait for a writer, a device need not end.
  const int fd = OpenToRead(name);
  if (fd < 0) return errno;
  struct stat st;
  int error = 0;
  if (::fstat(fd, &st) != 0) {
    error = errno;
  } else if (S_ISDIR(st.st_mode)) {
    error = EISDIR;
  } else if (!S_ISREG(st.st_mode)) {
    error = EINVAL;
  }
  char buffer[65536];
  while (error == 0) {
    const auto n = ReadSome(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) error = errno;
    if (n <= 0) break;
    text.append(buffer, static_cast<std::size_t>(n));
  }
  CloseFile(fd);
  return error;
}

}  // namespace webtrawl::ci
