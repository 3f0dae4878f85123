// DOS names on a POSIX file system. There is one drive, C:, and it is the POSIX root: "C:\a\b"
// is "/a/b" and "C:a" is "a" in the current directory. "\" and "/" both separate components.
// The one device is the null device, and only the name "NUL" itself (any case) is it: "NUL.",
// "C:NUL", "sub\NUL", "nul.htm" and "con.htm" are names of files like any other, so a site may
// hold pages of those names and have them read. A name that holds a control character (a byte
// from 1 to 31) names no file, as under DOS, whose names cannot hold one: every service fails it
// with 2, even where a POSIX file of that name stands.
#ifndef WEBTRAWL_PLATFORM_DOS_PATH_H_
#define WEBTRAWL_PLATFORM_DOS_PATH_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace webtrawl::platform {

struct PosixName {
  // 3 when the name starts with a drive other than C:, 2 when it holds a control character,
  // else 0.
  std::uint16_t error = 0;
  std::string path;          // the POSIX path; "" for the empty name
  bool null_device = false;  // the name is "NUL"
};

// Copies the zero-terminated name at `p` into `name` (so an embedded zero cuts it, as under
// DOS). False, `name` untouched, for a null pointer.
bool ReadName(const void* p, std::string& name);

PosixName ToPosix(std::string_view dos_name);

// The text after the last "/" of a POSIX path (the whole path when there is none).
std::string_view LastComponent(std::string_view path);
// The text up to and including the last "/"; "" when there is none.
std::string_view DirectoryPart(std::string_view path);

// True for "NUL" in any case, and for nothing else.
bool IsNullDevice(std::string_view dos_name);
bool HasWildcards(std::string_view component);
// True when `name` holds a byte below 32 (a NUL, a line feed, a carriage return, ...).
bool HasControlCharacter(std::string_view name);

// `path` made absolute against `cwd` (itself absolute), with "." and ".." taken out by text and
// repeated "/" folded: "a/../b/./c" in "/w" is "/w/b/c". The root is "/".
std::string Absolute(std::string_view path, std::string_view cwd);

// An absolute POSIX path in DOS form: "/" is "C:\", "/a/b" is "C:\a\b".
std::string ToDos(std::string_view absolute);

// The process's current directory, "" when it cannot be had (errno then says why).
std::string CurrentDirectory();

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_DOS_PATH_H_
