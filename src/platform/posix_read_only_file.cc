#include "platform/read_only_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/dos_path.h"
#include "platform/dos_time.h"

namespace webtrawl::platform {

namespace {

FileIdentity IdentityOf(const struct stat& st) {
  FileIdentity id;
  id.volume = static_cast<std::uint32_t>(st.st_dev);
  id.index = static_cast<std::uint64_t>(st.st_ino);
  id.size = static_cast<std::uint64_t>(st.st_size);
  id.last_write = FileTimeOf(st.st_mtim);
  return id;
}

// The POSIX path of `name`, "" for a name that names no file to open.
std::string PathOf(std::string_view name) {
  PosixName posix = ToPosix(name);
  if (posix.error != 0 || posix.null_device) return {};
  return std::move(posix.path);
}

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
  Close();
}

bool ReadOnlyFile::Open(std::string_view name) {
  Close();
  const std::string path = PathOf(name);
  if (path.empty()) return false;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  // What stands under the name may change between the look and the open: the open neither waits
  // on a FIFO nor takes a terminal, and what it opened is looked at again.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  open_ = true;
  handle_ = fd;
  identity_ = IdentityOf(st);
  return true;
}

std::ptrdiff_t ReadOnlyFile::Read(char* dst, std::size_t max) {
  if (!open_) return -1;
  ssize_t n;
  do {
    n = ::read(static_cast<int>(handle_), dst, max);
  } while (n < 0 && errno == EINTR);
  return n < 0 ? -1 : static_cast<std::ptrdiff_t>(n);
}

void ReadOnlyFile::Close() {
  if (!open_) return;
  ::close(static_cast<int>(handle_));
  open_ = false;
  handle_ = -1;
  identity_ = {};
}

bool IdentifyName(std::string_view name, FileIdentity& id) {
  const std::string path = PathOf(name);
  struct stat st;
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  id = IdentityOf(st);
  return true;
}

}  // namespace webtrawl::platform
