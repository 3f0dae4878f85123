/*
 * Maps errno values to DOS codes, and looks at the file system only for ENOENT, to tell a missing
 * file from a missing directory.
 */
#include "platform/dos_error.h"

#include <sys/stat.h>

#include <cerrno>
#include <string>

namespace webtrawl::platform {

namespace {

std::uint16_t MissingName(std::string_view path) {
  std::size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return kFileNotFound;
  // For "/x" the parent is "/", since the text before the slash is empty. The copy gives stat a
  // zero-terminated string.
  std::string parent(slash == 0 ? std::string_view("/") : path.substr(0, slash));
  struct stat st;
  if (::stat(parent.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return kFileNotFound;
  return kPathNotFound;
}

}  // namespace

std::uint16_t DosError(int err, std::string_view path) {
  switch (err) {
    case ENOENT:
      return MissingName(path);
    case ENOTDIR:
    case ENAMETOOLONG:
      return kPathNotFound;
    case EMFILE:
    case ENFILE:
      return kTooManyOpenFiles;
    case EBADF:
      return kBadHandle;
    case EEXIST:
      return kFileExists;
    default:  // EACCES, EPERM, EROFS, ELOOP, EISDIR, ENOTEMPTY, EXDEV, ...
      return kAccessDenied;
  }
}

}  // namespace webtrawl::platform
