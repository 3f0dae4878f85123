#include "platform/read_only_file.h"

#include <windows.h>

#include <string>

#include "platform/win32_entry.h"
#include "platform/win32_path.h"

namespace webtrawl::platform {

namespace {

HANDLE AsHandle(std::intptr_t h) {
  return reinterpret_cast<HANDLE>(h);
}

FileIdentity IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  FileIdentity id;
  id.volume = info.dwVolumeSerialNumber;
  id.index = std::uint64_t{info.nFileIndexHigh} << 32 | info.nFileIndexLow;
  id.size = std::uint64_t{info.nFileSizeHigh} << 32 | info.nFileSizeLow;
  id.last_write = ValueOf(info.ftLastWriteTime);
  return id;
}

// The path the services would open for `name`, "" for a name that names no file to open.
std::wstring PathOf(std::string_view name) {
  WinName wn = ToWin32(name);
  if (wn.error != 0 || wn.null_device || wn.empty || wn.names_a_directory) return {};
  return std::move(wn.path);
}

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

ReadOnlyFile::~ReadOnlyFile() {
  Close();
}

bool ReadOnlyFile::Open(std::string_view name) {
  Close();
  const std::wstring path = PathOf(name);
  if (path.empty()) return false;
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) == 0 ||
      (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    return false;
  }
  HANDLE h = ::CreateFileW(path.c_str(), GENERIC_READ, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  // As the services decide: only a file on a disk that is no directory.
  BY_HANDLE_FILE_INFORMATION info;
  if (::GetFileType(h) != FILE_TYPE_DISK || !::GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    ::CloseHandle(h);
    return false;
  }
  open_ = true;
  handle_ = reinterpret_cast<std::intptr_t>(h);
  identity_ = IdentityOf(info);
  return true;
}

std::ptrdiff_t ReadOnlyFile::Read(char* dst, std::size_t max) {
  if (!open_) return -1;
  const DWORD asked = max > MAXDWORD ? MAXDWORD : static_cast<DWORD>(max);
  DWORD done = 0;
  if (!::ReadFile(AsHandle(handle_), dst, asked, &done, nullptr)) {
    if (::GetLastError() != ERROR_HANDLE_EOF) return -1;
    done = 0;
  }
  return static_cast<std::ptrdiff_t>(done);
}

void ReadOnlyFile::Close() {
  if (!open_) return;
  ::CloseHandle(AsHandle(handle_));
  open_ = false;
  handle_ = -1;
  identity_ = {};
}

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
