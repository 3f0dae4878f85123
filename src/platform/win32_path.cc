/*
 * Resolves DOS names to absolute wide paths and takes such paths apart again. ToWin32 settles
 * control characters and the null device first, then picks the current directory that applies,
 * splits it into root and components, and runs these and the name through AddComponents into one
 * cleaned list. The display form is built from that list, and the prefixed path from the display
 * form. ParentOf, LeafOf and WithoutPrefix work on the finished text alone.
 */
#include "platform/win32_path.h"

#include <windows.h>

#include <vector>

#include "platform/dos_errors.h"
#include "platform/dos_path.h"

namespace webtrawl::platform {

namespace {

constexpr std::wstring_view kLongPrefix = L"\\\\?\\";
constexpr std::wstring_view kUncPrefix = L"\\\\?\\UNC\\";

bool IsSeparator(wchar_t c) {
  return c == L'\\' || c == L'/';
}

// Splits an absolute path into its root ("C:" or "\\server\share") and its components.
void SplitAbsolute(std::wstring_view path, std::wstring& root, std::vector<std::wstring>& parts) {
  if (path.size() >= 2 && path[1] == L':') {
    root = path.substr(0, 2);
    path.remove_prefix(2);
  } else if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    // \\server\share: the first two components belong to the root.
    std::size_t at = 2;
    for (int part = 0; part < 2; ++part) {
      while (at < path.size() && !IsSeparator(path[at])) ++at;
      // Only the separator after the server is stepped over, so "\\server\share\x" gives the root
      // "\\server\share" and leaves "\x".
      if (part == 0 && at < path.size()) ++at;
    }
    root = L"\\\\" + std::wstring(path.substr(2, at - 2));
    path.remove_prefix(at);
  }
  while (!path.empty()) {
    std::size_t end = 0;
    while (end < path.size() && !IsSeparator(path[end])) ++end;
    parts.emplace_back(path.substr(0, end));
    path.remove_prefix(end < path.size() ? end + 1 : end);
  }
}

// Appends to what `parts` already holds, so ".." can take out a component of an earlier call:
// {"site"} with "..\a\.\b" becomes {"a", "b"}. With nothing left to take out, ".." is passed over.
void AddComponents(std::wstring_view text, std::vector<std::wstring>& parts) {
  while (!text.empty()) {
    std::size_t end = 0;
    while (end < text.size() && !IsSeparator(text[end])) ++end;
    std::wstring_view part = text.substr(0, end);
    if (part == L"..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != L".") {
      parts.emplace_back(part);
    }
    text.remove_prefix(end < text.size() ? end + 1 : end);
  }
}

}  // namespace

std::wstring Widen(std::string_view utf8) {
  if (utf8.empty()) return {};
  const int size = static_cast<int>(utf8.size());
  // The first call only measures. As the length is passed, no terminator is counted in `n`.
  int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(n), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = static_cast<int>(utf16.size());
  int n = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(n), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), size, narrow.data(), n, nullptr, nullptr);
  return narrow;
}

std::wstring CurrentDirectoryW() {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = ::GetCurrentDirectoryW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0) return {};
    // On success `n` leaves out the terminator and is below the buffer size; otherwise it is the
    // size needed. The loop asks again, as the directory may have changed meanwhile.
    if (n < buffer.size()) {
      buffer.resize(n);
      return buffer;
    }
    buffer.resize(n);
  }
}

bool DriveExists(int drive) {
  // The range is tested first, since a shift by a negative or too large count is undefined.
  return drive >= 0 && drive < 26 && (::GetLogicalDrives() & (1u << drive)) != 0;
}

std::wstring CurrentDirectoryOf(int drive) {
  if (!DriveExists(drive)) return {};
  std::wstring cwd = CurrentDirectoryW();
  const wchar_t letter = static_cast<wchar_t>(L'A' + drive);
  if (cwd.size() >= 2 && cwd[1] == L':' && (cwd[0] & ~0x20) == letter) return cwd;
  // Windows keeps the current directory of every other drive for "D:" to find.
  const wchar_t drive_only[] = {letter, L':', L'\0'};
  wchar_t buffer[MAX_PATH];
  DWORD n = ::GetFullPathNameW(drive_only, MAX_PATH, buffer, nullptr);
  // A drive whose directory cannot be had, or does not fit the buffer, is taken to stand at its
  // root.
  if (n == 0 || n >= MAX_PATH) return std::wstring{letter, L':', L'\\'};
  return std::wstring(buffer, n);
}

WinName ToWin32(std::string_view dos_name) {
  WinName name;
  // Windows refuses such a name as invalid; DOS finds no file by it.
  if (HasControlCharacter(dos_name)) {
    name.error = kFileNotFound;
    return name;
  }
  if (IsNullDevice(dos_name)) {
    name.null_device = true;
    name.path = name.display = L"NUL";
    name.last = std::string(dos_name);
    return name;
  }
  name.empty = dos_name.empty();
  std::string_view rest = dos_name;
  std::wstring base;
  if (rest.size() >= 2 && rest[1] == ':') {
    // Clearing this bit turns "d" into "D" but alters other characters too, hence the range test
    // that follows.
    const char letter = static_cast<char>(rest[0] & ~0x20);
    const int drive = letter - 'A';
    if (letter < 'A' || letter > 'Z' || !DriveExists(drive)) {
      name.error = kPathNotFound;
      return name;
    }
    base = CurrentDirectoryOf(drive);
    rest.remove_prefix(2);
  } else {
    base = CurrentDirectoryW();
  }
  if (base.empty()) {
    name.error = kPathNotFound;
    return name;
  }
  std::wstring root;
  std::vector<std::wstring> parts;
  SplitAbsolute(base, root, parts);
  const std::wstring wide = Widen(rest);
  // A leading separator drops the directory but keeps the root: "\x" from "C:\site" is "C:\x".
  if (!wide.empty() && IsSeparator(wide[0])) parts.clear();
  std::vector<std::wstring> cleaned;
  // The base goes through the same cleaning, which drops the empty component SplitAbsolute makes
  // of the separator after the root.
  for (const std::wstring& part : parts) AddComponents(part, cleaned);
  AddComponents(wide, cleaned);
  name.names_a_directory = !wide.empty() && IsSeparator(wide.back());
  std::size_t slash = rest.find_last_of("\\/");
  name.last = std::string(slash == std::string_view::npos ? rest : rest.substr(slash + 1));

  name.display = root;
  for (const std::wstring& part : cleaned) name.display += L"\\" + part;
  if (cleaned.empty()) name.display += L"\\";
  // A drive root is two characters long; a longer one is a share, whose leading "\\" gives way to
  // the UNC prefix.
  if (root.size() > 2 && root[0] == L'\\') {
    name.path = std::wstring(kUncPrefix) + name.display.substr(2);
  } else {
    name.path = std::wstring(kLongPrefix) + name.display;
  }
  return name;
}

std::wstring ParentOf(const std::wstring& path) {
  std::size_t slash = path.find_last_of(L'\\');
  if (slash == std::wstring::npos) return path;
  std::wstring parent = path.substr(0, slash);
  // "\\?\C:" is no directory; its root is "\\?\C:\".
  if (parent.size() >= 2 && parent.back() == L':') parent += L'\\';
  // A share's root has lost its last separator above, so it is returned whole; a drive's root
  // already has it back.
  if (parent.size() < path.size() && path.back() == L'\\') return path;
  return parent;
}

std::wstring LeafOf(const std::wstring& path) {
  if (!path.empty() && path.back() == L'\\') return {};
  std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::wstring WithoutPrefix(const std::wstring& path) {
  // The UNC prefix begins with the long one and must be tried first, or "UNC\" would stay in the
  // result.
  if (path.rfind(kUncPrefix, 0) == 0) return L"\\\\" + path.substr(kUncPrefix.size());
  if (path.rfind(kLongPrefix, 0) == 0) return path.substr(kLongPrefix.size());
  return path;
}

std::string UpperName(std::string_view text) {
  std::wstring wide = Widen(text);
  if (!wide.empty()) ::CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return Narrow(wide);
}

}  // namespace webtrawl::platform
