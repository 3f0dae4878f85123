/*
 * Writes an output through a temporary file that replaces the named one on success. Open settles
 * the real target and creates the temporary beside it, the caller writes to fd(), and Commit
 * closes and renames, while Discard closes and deletes. An empty temporary_ marks a direct write
 * to a device or pipe, for which both only close. The destructor calls Discard, so an output that
 * was not committed leaves no temporary behind.
 */
#include "ci/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "ci/paths.h"
#include "platform/output_name.h"
#include "verify/resolve.h"

#if defined(_WIN32)
#include <io.h>
#include <process.h>
#else
#include <unistd.h>
#endif

namespace webtrawl::ci {
namespace fs = std::filesystem;
namespace {

// Exclusive creation fails with EEXIST when the name is taken, which Open relies on to try its
// next name. Binary mode on Windows keeps line ends as they are written.
int OpenNew(const fs::path& path, int mode) {
#if defined(_WIN32)
  (void)mode;
  return ::_wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
#else
  return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
#endif
}

// Neither creates nor truncates, since it is meant for a device or pipe that already exists.
int OpenExisting(const fs::path& path) {
#if defined(_WIN32)
  return ::_wopen(path.c_str(), _O_WRONLY | _O_BINARY);
#else
  return ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
#endif
}

int ProcessId() {
#if defined(_WIN32)
  return ::_getpid();
#else
  return static_cast<int>(::getpid());
#endif
}

}  // namespace

std::string RefusedOutputName(const std::string& name) {
  using Reason = platform::OutputRefusal::Reason;
  // The decision is made by platform::OutputRefused with the checker's own test for page names;
  // the switch only puts the reason into words.
  const platform::OutputRefusal refusal = platform::OutputRefused(name, verify::IsHtmlName);
  switch (refusal.reason) {
    case Reason::kNone:
      break;
    case Reason::kPageName:
      return "the name is a page's (it ends in .htm or html)";
    case Reason::kLinkToPage:
      return "it is a symbolic link to a page (\"" + NameOf(PathOf(refusal.target)) + "\")";
    case Reason::kHardLinks:
      return "it has more than one hard link, and another name of it may be a page";
  }
  return "";
}

OutputFile::Opened OutputFile::Open(const std::string& name, std::string& error) {
  Discard();
  if (std::string why = RefusedOutputName(name); !why.empty()) {
    error = std::move(why);
    return Opened::kRefused;
  }
  std::error_code ec;
  // Made absolute so that the later rename does not depend on the current directory staying the
  // same.
  fs::path path = fs::absolute(PathOf(name), ec);
  if (ec) {
    error = ec.message();
    return Opened::kFailed;
  }
  // The link is followed here because a rename onto it would replace the link itself, not the file
  // it leads to. A link whose target is gone makes canonical fail, and so the open.
  const fs::file_status link = fs::symlink_status(path, ec);
  if (fs::is_symlink(link)) {
    path = fs::canonical(path, ec);
    if (ec) {
      error = ec.message();
      return Opened::kFailed;
    }
  }
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) {
    error = std::strerror(EISDIR);
    return Opened::kFailed;
  }
  target_ = path;
  // A rename would put a regular file in the place of the device or pipe, so no temporary is made.
  if (fs::exists(status) && !fs::is_regular_file(status)) {
    fd_ = OpenExisting(path);
    if (fd_ < 0) error = std::strerror(errno);
    return fd_ < 0 ? Opened::kFailed : Opened::kOpen;
  }
  int mode = 0666;
  if (fs::exists(status)) mode = static_cast<int>(status.permissions() & fs::perms::mask);
  for (int attempt = 0; attempt < 100; ++attempt) {
    // For "r.json" in process 4321 the first try is ".r.json.webtrawl-4321-0". Staying in the
    // target's directory keeps the rename within one file system, and the process id keeps runs at
    // the same time apart.
    const fs::path temporary =
        path.parent_path() / PathOf("." + NameOf(path.filename()) + ".webtrawl-" +
                                    std::to_string(ProcessId()) + "-" + std::to_string(attempt));
    fd_ = OpenNew(temporary, mode);
    if (fd_ >= 0) {
      temporary_ = temporary;
#if !defined(_WIN32)
      // The umask does not apply to a file that replaces one: it keeps that file's mode.
      if (fs::exists(status)) ::fchmod(fd_, static_cast<mode_t>(mode));
#endif
      return Opened::kOpen;
    }
    // Another number helps only when the name was taken; a folder that may not be written to, for
    // one, would fail each time.
    if (errno != EEXIST) break;
  }
  error = std::strerror(errno);
  return Opened::kFailed;
}

std::string OutputFile::Commit() {
  if (fd_ < 0) return "";
  int error = 0;
#if defined(_WIN32)
  if (::_close(fd_) != 0) error = errno;
#else
  // A file system that writes late reports its failure at the close.
  if (::close(fd_) != 0 && errno != EINTR) error = errno;
#endif
  fd_ = -1;
  std::string text = error != 0 ? std::strerror(error) : "";
  if (temporary_.empty()) return text;
  std::error_code ec;
  if (text.empty()) {
    fs::rename(temporary_, target_, ec);
    if (ec) text = ec.message();
  }
  // The message is already in text, so ec can be reused here without losing the reason.
  if (!text.empty()) fs::remove(temporary_, ec);
  // Cleared so that the Discard in the destructor has nothing left to remove.
  temporary_.clear();
  return text;
}

void OutputFile::Discard() {
  if (fd_ >= 0) {
#if defined(_WIN32)
    ::_close(fd_);
#else
    ::close(fd_);
#endif
  }
  fd_ = -1;
  std::error_code ec;
  if (!temporary_.empty()) fs::remove(temporary_, ec);
  temporary_.clear();
}

}  // namespace webtrawl::ci
