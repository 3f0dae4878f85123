// DOS names on Windows, for the Win32 back end of the DOS services (win32_dos.h).
//
// The program's bytes are UTF-8, and every name is turned into UTF-16 for the wide-character API
// and back: every name a Windows file system can hold reaches the program and returns to it
// unchanged, whatever the ANSI code page, and a site tree copied from a POSIX system (whose names
// are UTF-8 bytes there) has the same names here. A byte sequence that is not UTF-8 becomes U+FFFD
// on the way in, so such a name finds nothing rather than some other file.
//
// A name is made absolute by text, as the POSIX emulation does: a drive letter ("D:\x", "d:x")
// or the current drive, "\" and "/" both separators, repeated separators folded, "." dropped and
// ".." taking out the component before it (never climbing above the root). The result is handed
// to the API in its "\\?\" form, so that the API neither strips trailing dots and blanks nor takes
// "con.htm", "aux" or "nul.txt" for devices, and a path longer than 260 characters still reaches
// the file system. Only the name "NUL" itself (any case, no drive, directory or extension) is
// the system's null device.
#ifndef WEBTRAWL_PLATFORM_WIN32_PATH_H_
#define WEBTRAWL_PLATFORM_WIN32_PATH_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace webtrawl::platform {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

struct WinName {
  // 3 for a drive that is not there (or a current directory that cannot be had), 2 for a name
  // that holds a control character (dos_path.h), else 0.
  std::uint16_t error = 0;
  bool null_device = false;
  bool empty = false;              // the name was ""
  bool names_a_directory = false;  // the name ended in a separator
  std::wstring path;               // "\\?\C:\a\b" (or "\\?\UNC\server\share\a"); L"NUL" for NUL
  std::wstring display;            // the same without "\\?\": "C:\a\b"
  std::string last;                // the last component as written ("" after a separator)
};

// `dos_name` resolved against the current directory of its drive.
WinName ToWin32(std::string_view dos_name);

// The directory part of an absolute wide path ("\\?\C:\a" for "\\?\C:\a\b"); the path itself
// for a root ("\\?\C:\").
std::wstring ParentOf(const std::wstring& path);
// The last component of an absolute wide path; "" for a root.
std::wstring LeafOf(const std::wstring& path);
// The path without its "\\?\" (or "\\?\UNC\" as "\\") prefix.
std::wstring WithoutPrefix(const std::wstring& path);

// The current directory in full ("C:\site"), "" when it cannot be had.
std::wstring CurrentDirectoryW();
// The current directory of `drive` (0 = A), "" when the drive is not there.
std::wstring CurrentDirectoryOf(int drive);
// Whether the drive (0 = A) is there.
bool DriveExists(int drive);

// `text` upper-cased as Windows compares names (every letter, not only a to z).
std::string UpperName(std::string_view text);

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_WIN32_PATH_H_
