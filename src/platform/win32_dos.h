// The DOS services on Windows, through the wide-character Win32 file API, answering as DOS in the
// DOS box of Windows answers, and as the POSIX emulation (posix_dos.h) answers wherever Windows
// itself does not decide otherwise.
//
// What a caller can rely on beyond the register conventions of dos_services.h:
// - INT 2Fh 160Ah gives AX = 0, BX = 0400h; 30h gives AL = 7, AH = 10. Any function or
//   sub-function not listed in dos_services.h answers carry, AX = 7100h.
// - Drives are the real drive letters. 0Eh makes the drive current when it is there (its own
//   current directory, as Windows keeps it) and gives AL = 26; 19h gives the current drive. A
//   name starting with a drive that is not there fails with 3; 47h and 7147h for one fail with
//   15.
// - Names are UTF-8 (win32_path.h says why and how they are made absolute). They are matched as
//   Windows matches them: in any case, by the file system. A search pattern matches the long
//   names in any case (MatchLong on names upper-cased as Windows compares them), 4Eh the short
//   names (MatchShort).
// - Short names: an entry's short name is the one its file system holds for it; a valid 8.3 name
//   is its own short name upper-cased; where the file system holds none (8.3 names switched off)
//   the directory's short names are made as the emulation makes them (short_names.h). 7160h
//   CL=1 gives GetShortPathNameW's answer, CL=2 GetLongPathNameW's, CL=0 the full path without
//   looking at the disk; each at most 260 characters (3 when longer), ES:DI addressing 261 bytes.
//   47h gives the short form of the current directory (at most 63 characters, else 3), 7147h the
//   form Windows holds; both without the drive and first "\".
// - Devices: only the name "NUL" itself is a device, the system's null device (a handle on
//   "\\.\NUL"); every other name, "con.htm" and "aux" included, is a file name like any other.
//   Handles 0 to 2 write through the console (in order with the report) and read standard input
//   after flushing the console. 4400h gives DX = 80D3h for 0 to 2, 8084h for NUL, 0002h for a
//   file.
// - Handles: 0 to 2 are standard input, output and error (closing them does nothing); opened files
//   get the lowest free handle from 5 up. Only regular files (and NUL) open: a directory, or
//   anything whose handle is not a disk file, fails with 5 and is closed at once.
// - Attributes: 10h directory, 20h anything else, plus 01h read-only, 02h hidden and 04h system
//   as the file system holds them. Setting 01h sets or clears the read-only attribute alone. A
//   read-only file does not open for writing, is not truncated and is not erased (5).
// - Creating never removes or replaces what stands under the name: an existing regular file is
//   emptied in place; a directory fails with 5; a new file is made only where no entry stands.
//   716Ch actions, CX on success and 3Ch as in the emulation. A file that would be emptied under
//   a name the output rule refuses (output_name.h) fails with 5 and keeps its content.
// - Erase takes only a regular file that is not read-only and is no reparse point (a symbolic
//   link or junction): anything else fails with 5 and stays. Rename fails with 50h when the new
//   name exists.
// - Searches: 714Eh returns a search handle from 100h up that 71A1h closes; there is no find-next,
//   so a search holds nothing. A name without wildcards is looked up whole (a name ending in a
//   separator must be a directory, else 3; "\" is the root's name). "." and ".." are never
//   matched by a pattern. Filters as SearchAllows (short_names.h). Missing: 2 or 3 by the rule
//   of win32_error.h; a pattern that matches nothing in an existing directory 2.
// - Times: file times are the file system's (UTC); DOS date and time are local time.
// - A read or write that fails answers carry with its code; a full disk gives a short count
//   without carry. Reads of a file open for reading only stop asking the system once it gave
//   fewer bytes than asked, until a seek.
// - A null pointer where a name or buffer is needed gives 5.
#ifndef WEBTRAWL_PLATFORM_WIN32_DOS_H_
#define WEBTRAWL_PLATFORM_WIN32_DOS_H_

#include <cstdint>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/dos_back_end.h"
#include "platform/open_files.h"

namespace webtrawl::platform {

class Win32Dos : public DosBackEnd {
 public:
  // `command_line` is the process's whole command line (GetCommandLineW), argument 0 first;
  // `environment` the process's environment block (GetEnvironmentStringsW: "NAME=value" strings
  // each ended by a zero, an empty one last); `program_path` the program's own full path
  // (GetModuleFileNameW). The command tail is the command line after argument 0 and the blanks
  // that follow it, as the user typed it. The environment block leaves out the variables Windows
  // keeps for itself (names that begin with "=", the current directories of the drives).
  Win32Dos(Console& console, const std::wstring& command_line, const wchar_t* environment,
           const std::wstring& program_path);
  Win32Dos(const Win32Dos&) = delete;
  Win32Dos& operator=(const Win32Dos&) = delete;

  // The same program, command line and environment aside (another thread asks no service that
  // reads them), with the settings of these.
  std::unique_ptr<DosServices> ForAnotherThread() const override;

 private:
  using Kind = FileKind;
  struct OpenFile : OpenFileState {
    void* handle = nullptr;  // HANDLE
    void Release() const;    // closes the handle
  };

  void SelectDrive(Regs& r) override;
  void CurrentDrive(Regs& r) override;
  void Open(Regs& r, const void* name, int access, int action, std::uint16_t attributes) override;
  void Close(Regs& r) override;
  void Read(Regs& r) override;
  void Write(Regs& r) override;
  void Seek(Regs& r) override;
  void DeviceInfo(Regs& r) override;
  void HandleTime(Regs& r) override;
  void HandleInfo(Regs& r) override;
  void FileTimeConvert(Regs& r) override;
  void Erase(Regs& r) override;
  void Rename(Regs& r) override;
  void Directory(Regs& r, int op) override;
  void CurrentDir(Regs& r, bool long_form) override;
  void Attributes(Regs& r, int op) override;
  void FindShort(Regs& r) override;
  void FindLong(Regs& r) override;
  void PathForm(Regs& r) override;

  Console& console_;
  std::wstring program_path_;
  OpenFiles<OpenFile> files_;  // closes every file still open at the end
};

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_WIN32_DOS_H_
