#include "platform/file_identity.h"

#include <windows.h>

#include <string>

#include "platform/win32_entry.h"
#include "platform/win32_path.h"

namespace webtrawl::platform {

namespace {

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity id;
  id.volume = info.dwVolumeSerialNumber;
  id.index = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  id.size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  id.last_write = ValueOf(info.ftLastWriteTime);
  return id;
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

bool IdentifyName(std::string_view name, FileIdentity& id) {
  WinName wn = ToWin32(name);
  if (wn.error != 0 || wn.null_device || wn.empty) return false;
  // Asks for no access to the data, so that a file the run holds open for writing is looked at
  // too; a directory needs the backup flag to be opened at all.
  HANDLE h = ::CreateFileW(wn.path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info;
  const bool ok = ::GetFileInformationByHandle(h, &info) != 0;
  ::CloseHandle(h);
  if (ok) id = IdentityOf(info);
  return ok;
}

}  // namespace webtrawl::platform
