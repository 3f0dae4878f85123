// The DOS services on a POSIX system, answering as DOS in the DOS box of Windows answers.
//
// What a caller can rely on beyond the register conventions of dos_services.h:
// - INT 2Fh 160Ah gives AX = 0, BX = 0400h (long names available). 30h gives AL = 7, AH = 10.
//   Any function (or sub-function) not listed in dos_services.h answers carry, AX = 7100h.
// - Drives: only C: (0-based 2) exists and is the POSIX root. 0Eh never fails (AL = 3) and leaves
//   C: current; 19h always gives 2. A name starting with another drive fails with 3; 47h and
//   7147h for a drive other than 0 or 3 fail with 15.
// - Devices: only the name "NUL" itself, in any case, is a device: the null device, which
//   swallows writes and reads 0 bytes. "NUL.", "C:NUL", "sub\NUL", "nul.htm", "con", "con.htm"
//   and every other name are files like any other, so nothing reads the console as a file.
//   Handles 0 to 2 write through the console (in order with the report) and read standard input
//   after flushing the console. Searches report NUL as a file (20h, size 0, the time of the
//   call). 4400h gives DX = 80D3h for handles 0 to 2, 8084h for NUL, 0002h for a file.
// - Handles: 0 to 2 are standard input, output and error (closing them does nothing); opened files
//   get the lowest free handle from 5 up. Only regular files and the null device open: any other
//   kind of entry (a directory, FIFO, socket, device node) fails with 5 at once, without waiting.
// - Read-only: the attribute 01h means that the file has no write permission bit. Setting it
//   clears all write bits, clearing it gives the owner the write bit back. A file with 01h does not
//   open for writing, is not truncated and is not erased (5), whoever runs the program.
// - Searches: a name without wildcards in its last component is looked up directly, whole:
//   714Eh with one stat of the name as given (an 8.3 name needs nothing more), 4Eh by walking its
//   components by their long or their short names. So a name ending in separators ("sub\",
//   "sub//", "C:\", "C:/") finds the directory it names (its name in the record; "\" for the
//   root), and a file followed by a separator is not found (3). A wildcard pattern is matched
//   against the entries of the directory in directory order, by 714Eh against the long names
//   (MatchLong in short_names.h; case-sensitive), by 4Eh against the short names (MatchShort,
//   any case); "." and ".." are never matched by a pattern. Attributes: 10h directory, 20h
//   anything else, plus 01h as above. An entry is found only when its 10h bit is in the mask;
//   with mask 08h alone nothing is found (there are no volume labels). 714Eh also demands the CH
//   bits. No entry: 2 or 3 by the rule of dos_error.h, for a pattern that matches nothing too
//   (2 when its directory exists). 714Eh returns a search handle from 100h up (the lowest free)
//   that 71A1h closes (6 for a handle that is not open); there is no find-next, so a search
//   holds nothing. The find data's short name field (130h) holds the short name, unless the
//   caller turned aliases off (set_long_search_aliases): 714Eh then leaves the field empty for a
//   name that is not 8.3, as on a volume that keeps no short names.
// - Short names (short_names.h) are computed from the directory as it is at the time of the call;
//   the listings behind them are kept while the directory stays unchanged (directory_cache.h).
//   7160h CL=1 replaces every component of the full path by its short name, CL=2 by the entry's
//   real name, taking each component by its real name first and its short name (any case)
//   second; 2 or 3 when a component is missing. CL=0 needs no existing entry. Results are
//   "C:\..." and at most 260 characters (3 when longer); ES:DI must address 261 bytes. 7147h
//   gives the long form of the current directory (at most 260 characters, so 261 bytes at DS:SI),
//   47h its short form (at most 63 characters in the 64 bytes), both without "C:\".
// - Time stamps: DOS date and time are local time, file times (71A6h, 71A7h, 714Eh with SI=0)
//   are UTC (dos_time.h). 71A7h BL=0 converts the 8 bytes at DS:SI into CX (time), DX (date) and
//   BH (centiseconds); BL=1 converts CX, DX and BH into the 8 bytes at ES:DI.
// - 716Ch actions: 01h open, 02h truncate, 10h create, as DOS combines them (01h, 02h, 10h, 11h,
//   12h); an existing file with action 10h fails with 50h. CX then gives 1 opened, 2 created or
//   3 truncated. 3Ch is 716Ch with action 12h and read-write access.
// - Creating never removes or replaces what stands under the name. An existing regular file is
//   emptied in place (the same file; a symbolic link to one is followed and stays a link). A
//   directory, device node, FIFO or socket fails with 5 whatever the action; a dangling symbolic
//   link fails with 5 (50h for action 10h) and its target is not made. What was opened is
//   checked before it is cut, so a name swapped for a special file meanwhile is not touched.
//   A file that would be emptied under a name the output rule refuses (output_name.h: a link to
//   a page, a file with a second name) fails with 5 and keeps its content.
// - Erase (41h, 7141h) takes its name literally, wildcards too, and erases only a regular file
//   that stands under the name itself: a directory, device node, FIFO, socket or symbolic link
//   (dangling or not) fails with 5 and stays, as does a read-only file. Rename (56h, 7156h) fails
//   with 50h when the new name exists. 40h with CX = 0 cuts a file at its current position, as
//   DOS does.
// - Names reach the file system whole, however long the path; nothing is cut at 80 or 255
//   characters. A component the file system cannot take (over 255 characters) fails with 3.
// - A read (3Fh) or write that fails below (EIO, say) answers carry with its code, never a
//   short count that a caller would take for the end of the file. A write that finds the disk
//   full (ENOSPC, EDQUOT) answers as DOS does: no carry, AX the bytes that fitted. A read of a
//   file is one system read: fewer bytes than asked, 0 included, mean its end. A file open for
//   reading only is then at its end: later reads answer 0 without a system call until a seek
//   (42h) moves it.
// - Errors: the codes of dos_errors.h, chosen by the rule of dos_error.h. A null pointer where a
//   name or buffer is needed gives 5. The records are laid out as dos_layouts.h gives them.
#ifndef WEBTRAWL_PLATFORM_POSIX_DOS_H_
#define WEBTRAWL_PLATFORM_POSIX_DOS_H_

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "common/console.h"
#include "platform/directory_cache.h"
#include "platform/dos_back_end.h"
#include "platform/dos_path.h"
#include "platform/open_files.h"

namespace webtrawl::platform {

class PosixDos : public DosBackEnd {
 public:
  // `args` are the program's arguments without argument 0; `program_path` is the program's own
  // path in POSIX form (relative to the current directory when not absolute); `environment`
  // holds "NAME=value" strings. The command tail is the arguments joined by single blanks, an
  // argument holding a blank enclosed in double quotes; the environment block ends with the
  // program's path in DOS form ("C:\usr\bin\webtrawl").
  PosixDos(Console& console, std::vector<std::string> args, std::string program_path,
           std::vector<std::string> environment);
  PosixDos(const PosixDos&) = delete;
  PosixDos& operator=(const PosixDos&) = delete;

  // The same program, arguments and environment aside (another thread asks no service that
  // reads them), with the settings of these.
  std::unique_ptr<DosServices> ForAnotherThread() const override;
  // Ends what the last direct search looked at, unless the call closes that search.
  void Int21(Regs& r) override;

  // On by default. A caller that never reads the short name field of 714Eh turns it off: the
  // alias of a name that is not 8.3 needs the directory looked at (one more system call a
  // search, and its listing read when it changed), which is then spared.
  void set_long_search_aliases(bool on) { long_search_aliases_ = on; }

 private:
  using Kind = FileKind;
  struct OpenFile : OpenFileState {
    int fd = -1;
    void Release() const;  // closes the descriptor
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
  OpenFiles<OpenFile> files_;  // closes every file still open at the end
  DirectoryCache directories_;
  // The stat of the last direct probe (714Eh). It serves the open of the same name when that is
  // the next call but for the close of the search: the walk probes every file it opens, and the
  // open need not look again. The open still checks what it opened.
  struct Probe {
    std::string path;
    struct stat st {};
    bool ready = false;
  };
  Probe probe_;
  bool probe_fresh_ = false;  // probe_ was made by the call before this one
  bool long_search_aliases_ = true;
  std::string program_path_;
};

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_POSIX_DOS_H_
