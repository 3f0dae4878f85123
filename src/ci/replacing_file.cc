/*
 * Writes a file under a temporary name and renames it over the final one, so a failure before the
 * rename leaves an existing file as it was. The order is Open, any number of Writes, then Commit;
 * Abandon, which the destructor also calls, removes a temporary file that was not committed.
 */
#include "ci/replacing_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace webtrawl::ci {

ReplacingFile::ReplacingFile(ReplacingFile&& other) noexcept
    : name_(std::move(other.name_)), temporary_(std::move(other.temporary_)), fd_(other.fd_) {
  // Without these resets the moved-from object's destructor would close the descriptor and delete
  // the file now owned here.
  other.temporary_.clear();
  other.fd_ = -1;
}

ReplacingFile::~ReplacingFile() {
  Abandon();
}

void ReplacingFile::Abandon() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  if (!temporary_.empty()) ::unlink(temporary_.c_str());
  temporary_.clear();
}

bool ReplacingFile::Open(const std::string& name, std::string& error) {
  name_ = name;
  // Same folder as the final name, so the rename stays within one file system.
  const std::string stem = name + ".tmp-" + std::to_string(::getpid()) + "-";
  for (int n = 0;; ++n) {
    std::string temporary = stem + std::to_string(n);
    // O_EXCL: never a file that is there already, nor through a symbolic link.
    fd_ = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
      temporary_ = std::move(temporary);
      return true;
    }
    // Only a taken name is retried, with suffixes 0 to 99.
    if (errno != EEXIST || n == 99) {
      error = std::strerror(errno);
      return false;
    }
  }
}

bool ReplacingFile::Write(std::string_view bytes, std::string& error) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes becomes EIO, or the loop would not end.
    if (n <= 0) {
      error = std::strerror(n < 0 ? errno : EIO);
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool ReplacingFile::Commit(std::string& error) {
  // A file system that writes late reports its failure at the close.
  const int closed = ::close(fd_);
  const int close_error = errno;
  fd_ = -1;
  if (closed != 0 && close_error != EINTR) {
    error = std::strerror(close_error);
    Abandon();
    return false;
  }
  if (std::rename(temporary_.c_str(), name_.c_str()) != 0) {
    error = std::strerror(errno);
    Abandon();
    return false;
  }
  // An empty name tells Abandon that nothing is left to delete.
  temporary_.clear();
  return true;
}

}  // namespace webtrawl::ci
