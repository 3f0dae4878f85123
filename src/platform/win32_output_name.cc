#include <windows.h>

#include "platform/output_name.h"
#include "platform/win32_path.h"

namespace webtrawl::platform {
namespace {

bool IsPage(std::wstring_view path, PageTest is_page) {
  if (is_page == nullptr) return false;
  const std::size_t separator = path.find_last_of(L"\\/");
  return is_page(Narrow(separator == std::wstring_view::npos ? path : path.substr(separator + 1)));
}

}  // namespace

OutputRefusal OutputRefused(const std::wstring& path, PageTest is_page) {
  using Reason = OutputRefusal::Reason;
  if (IsPage(path, is_page)) return {Reason::kPageName, ""};
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return {};
  const bool link = (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  if (!link && (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return {};
  // Opened for no access at all, its links followed: the file that a write would empty.
  const HANDLE h =
      ::CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                    nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (h == INVALID_HANDLE_VALUE) return {};
  OutputRefusal refusal;
  // The final name is asked of every file, not only of a reparse point: a link that the system
  // below makes (a POSIX link under wine) shows no attribute of its own.
  {
    std::wstring target(MAX_PATH, L'\0');
    DWORD n = ::GetFinalPathNameByHandleW(h, target.data(), static_cast<DWORD>(target.size()), 0);
    if (n >= target.size()) {
      target.resize(n);
      n = ::GetFinalPathNameByHandleW(h, target.data(), static_cast<DWORD>(target.size()), 0);
    }
    if (n > 0 && n < target.size()) {
      target.resize(n);
      if (IsPage(target, is_page)) refusal = {Reason::kLinkToPage, Narrow(WithoutPrefix(target))};
    }
  }
  BY_HANDLE_FILE_INFORMATION info;
  if (!refusal && ::GetFileInformationByHandle(h, &info) &&
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 && info.nNumberOfLinks > 1) {
    refusal.reason = Reason::kHardLinks;
  }
  ::CloseHandle(h);
  return refusal;
}

OutputRefusal OutputRefused(const std::string& path, PageTest is_page) {
  return OutputRefused(Widen(path), is_page);
}

}  // namespace webtrawl::platform
