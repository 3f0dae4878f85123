/*
 * Maps a DOS name to a POSIX path and takes the identity from stat, which follows symbolic links
 * and needs no open descriptor.
 */
#include "platform/file_identity.h"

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
  // A device number wider than 32 bits loses its high bits here.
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

bool IdentifyName(std::string_view name, FileIdentity& id) {
  const std::string path = PathOf(name);
  struct stat st;
  // Every failure returns before id is written, so the caller's old value stays.
  if (path.empty() || ::stat(path.c_str(), &st) != 0) return false;
  id = IdentityOf(st);
  return true;
}

}  // namespace webtrawl::platform
