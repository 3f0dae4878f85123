/*
 * Turns a Win32 error into a DOS code by a fixed table, except that the two missing-name errors
 * are settled by asking the disk about the parent directory.
 */
#include "platform/win32_error.h"

#include <windows.h>

#include "platform/dos_errors.h"
#include "platform/win32_path.h"

namespace webtrawl::platform {

namespace {

// For "C:\a\b.htm" this gives file not found when "C:\a" is a directory, path not found when it is
// absent or a file.
std::uint16_t MissingName(const std::wstring& path) {
  if (path.empty()) return kFileNotFound;
  const std::wstring parent = ParentOf(path);
  if (parent == path) return kPathNotFound;
  // This call can overwrite the thread's last error, so a caller must fetch its own code
  // beforehand.
  DWORD attributes = ::GetFileAttributesW(parent.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return kFileNotFound;
  }
  return kPathNotFound;
}

}  // namespace

std::uint16_t DosErrorOf(unsigned long error, const std::wstring& path) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
      return MissingName(path);
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
    case ERROR_INVALID_DRIVE:
    case ERROR_NOT_READY:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_NET_NAME:
      return kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return kTooManyOpenFiles;
    case ERROR_INVALID_HANDLE:
      return kBadHandle;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      return kFileExists;
    default:  // access denied, sharing and lock violations, not empty, ...
      return kAccessDenied;
  }
}

}  // namespace webtrawl::platform
