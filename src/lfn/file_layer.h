// The long-name layer: every file, directory search and command-line operation of the program,
// each with a short-name implementation on the classic DOS services and a long-name one on the
// 71xxh services, chosen through the operation table (lfn/file_op_table.h). One FileLayer serves
// a whole run; it reaches the platform only through platform::DosServices.
//
// Errors are values. The file, directory and rename operations leave their code in IoResult
// (reading it clears it); FindFirst and the attribute, time-stamp and path operations leave
// theirs in LastDosError. Codes are the platform's error numbers and the layer's own, named in
// platform/dos_errors.h: kAccessDenied (5) in place of kFileExists (50h) from an extended open,
// kBadDrive (15) a drive that cannot be selected, kShortWrite (101) a short write, kBadTextMode
// (102) a text file opened in an unexpected mode, kNotOpen (103) a file that is not open.
//
// Names and paths reach the long-name services (716Ch, 7141h, 7143h, 7156h, 714Eh, 7160h,
// 7139h to 713Bh) whole, however long: a name the platform cannot take fails as the platform
// fails it (a component over 255 characters: 3). The short-name services get a file object's
// 79-character name field, and FindFirst's short search the name cut to 79.
#ifndef WEBTRAWL_LFN_FILE_LAYER_H_
#define WEBTRAWL_LFN_FILE_LAYER_H_

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"
#include "lfn/file_op_table.h"
#include "lfn/files.h"
#include "platform/dos_services.h"

namespace webtrawl::lfn {

class FileLayer {
 public:
  // Every entry short-name, LongNameFeatures 0, no command tail yet.
  FileLayer(platform::DosServices& dos, Console& console);
  // The services the layer calls.
  const platform::DosServices& services() const { return dos_; }

  // Run once, first. Asks INT 2Fh 160Ah: AX = 0 and BX at least 0395h (signed) mean long names:
  // LongNameFeatures becomes 00FFh and entries 0 to 18 are switched long, in order. Then takes
  // the command tail from the platform.
  void SelectBackEnd();

  // Entries 0 to 18 are switched; 19 changes nothing; any other number writes "Uuups." and
  // ends the program (exit code 0).
  void SwitchEntry(int entry, bool long_name);
  // The entry's short-name implementation serves for the rest of the run.
  void RevertToShortName(int entry) { SwitchEntry(entry, false); }
  bool IsLong(int entry) const { return table_.IsLong(entry); }
  std::uint16_t LongNameFeatures() const { return features_; }
  // Which services the layer calls: the long-name features and the long or short form of every
  // entry, as one number; another number means that some call would now go another way.
  std::uint64_t ServiceChoice() const {
    std::uint64_t choice = features_;
    for (int entry = 0; entry < kEntryCount; ++entry) {
      if (table_.IsLong(entry)) choice |= std::uint64_t{1} << (16 + entry);
    }
    return choice;
  }
  // Calls the services as `other` does: its long-name features, the form of each entry and its
  // open mode (a layer over services of their own that answer as `other`'s do).
  void ChooseServicesAs(const FileLayer& other) {
    table_ = other.table_;
    features_ = other.features_;
    FileOpenMode = other.FileOpenMode;
  }

  // Read when binary files are opened: bits 0 to 2 the access (0 read, 1 write, 2 both), bits
  // 4 to 6 the sharing mode, bit 7 not inherited.
  std::uint8_t FileOpenMode = 0;

  // The pending code of the file operations; reading it clears it.
  int IoResult();
  // The code of the last FindFirst, attribute, time-stamp or path operation; 0 when it
  // succeeded.
  int LastDosError() const { return last_dos_error_; }

  // Binding: the file is reset (closed, handle 0, record size 0) and takes `name`. Under long
  // names a name of 80 characters or more is kept whole in long_name, which the long-name
  // services get, and the name field gets its DisplayName; under short names the name field
  // gets its first 79.
  void AssignBinary(BinaryFile& f, std::string_view name);
  // Opens an existing file with the access of FileOpenMode. Success: handle set, mode in/out,
  // record size stored. Failure: the code in IoResult, the file closed. An open file is closed
  // first.
  void OpenBinary(BinaryFile& f, std::uint16_t record_size);
  // Creates a file, or empties the file that stands under the name in place (716Ch action 12h,
  // 3Ch). Nothing is erased first, so a name that is not a regular file (a directory, a device,
  // a link to nowhere) fails as the platform fails it and stays what it was. Success and failure
  // as for OpenBinary.
  void CreateBinary(BinaryFile& f, std::uint16_t record_size);
  // 103 when the file is not open. Handles 0 to 4 are never closed. The file is closed after
  // the call, also when the platform's close fails (its code in IoResult).
  void CloseBinary(BinaryFile& f);
  // Erases the file by name; failure: the code in IoResult.
  void EraseFile(BinaryFile& f);
  void EraseFile(TextFile& f);
  // Reads up to `count` bytes through the handle (3Fh) into `buffer`; returns the bytes read, 0
  // at the end. A failure returns 0 with its code in IoResult; a file that is not open gives 103.
  std::uint16_t BlockRead(BinaryFile& f, void* buffer, std::uint16_t count);

  // Binds a text file as AssignBinary does and installs the active driver. An empty name is
  // standard input for Reset and standard output (handle 1, flushed after every write
  // statement) for Rewrite and Append. The layer writes text files and never reads them, so a
  // file opened for input gets no read step: it is opened and closed, nothing more.
  void AssignText(TextFile& f, std::string_view name);
  // Create (truncate in place, as CreateBinary does: nothing is erased first), open for input,
  // open for appending. An object open for input or output
  // is closed first; one in any other mode gives 102. A failure leaves its code in IoResult and
  // the file closed.
  void Rewrite(TextFile& f);
  void Reset(TextFile& f);
  void Append(TextFile& f);
  // One write statement: `text` into the buffer (written out whenever it is full), then the
  // flush step when the driver has one and no error is pending. 103 when not open for output.
  void Write(TextFile& f, std::string_view text);
  // `text` and CR LF as one write statement.
  void WriteLine(TextFile& f, std::string_view text);
  // Writes what is left in the buffer and closes; 103 when not open.
  void Close(TextFile& f);

  // The first entry matching `name` under the attribute `mask`.
  // Success: LastDosError 0 and the record's attribute, time, size and name set (search_handle
  // set by the long-name search). Failure: LastDosError holds the platform's code and the record
  // is unchanged.
  void FindFirst(std::string_view name, std::uint8_t mask, FindRecord& rec);
  // Closes the long-name search of the record; nothing when none is open. Never touches
  // LastDosError.
  void FindClose(FindRecord& rec);

  // The number of arguments in the command tail, and argument n (1 to ArgCount, whole; empty
  // beyond). Under long names arguments are split at spaces and double quotes group; under short
  // names at every character up to 20h. Each rule splits the tail once, at its first use, and
  // keeps the split, so a call costs no scan of the tail. Argument 0 is the program's path from
  // the environment block: under long names its LongPath, under short names as stored (empty
  // before DOS 3).
  std::uint32_t ArgCount();
  std::string ArgString(std::uint32_t n);

  // --- Directories and rename: results in IoResult ---
  // Make, remove a directory. The short-name services get the path cut to 255 characters.
  void MakeDir(std::string_view path);
  void RemoveDir(std::string_view path);
  // A path whose second character is ":" first selects that drive (0Eh, checked with 19h); a
  // drive that does not become current gives 15. A path of just the drive ends there. Any other
  // path then goes whole to the change of directory (713Bh, 3Bh under short names), so a path
  // with a drive letter changes the directory of its own drive: a failure puts its code in
  // IoResult in place of the 15, a success leaves the 15 standing.
  void ChangeDir(std::string_view path);
  // The current directory of `drive` (0 the current drive, 1 "A", 3 "C") as "C:\dir\sub",
  // cut to `capacity`. Failure: the code in IoResult, `result` unchanged.
  void CurrentDir(std::uint8_t drive, std::string& result, std::size_t capacity = 255);
  // Renames the file by its name to `new_name`. Under long names the object keeps its name;
  // under short names its name field takes the new name, cut to 79 characters (and the object
  // keeps no long name any more, so that the long services cannot reach the old one).
  void RenameFile(BinaryFile& f, std::string_view new_name);
  void RenameFile(TextFile& f, std::string_view new_name);

  // --- Attributes and time stamps, by name or handle: results in LastDosError ---
  // `attributes` is 0 after a failure.
  void GetAttributes(const BinaryFile& f, std::uint16_t& attributes);
  void GetAttributes(const TextFile& f, std::uint16_t& attributes);
  void SetAttributes(const BinaryFile& f, std::uint16_t attributes);
  void SetAttributes(const TextFile& f, std::uint16_t attributes);
  // The last-write time of an open file, date in the high half; 0 after a failure.
  void GetTimeStamp(const BinaryFile& f, std::uint32_t& time);
  // The identity of the open file `f` (71A6h) in `id`. False when the platform gives none (no
  // long-name services, a failure): no error code is left and no entry falls back, so nothing
  // the run reports depends on the call.
  bool Identify(const BinaryFile& f, FileIdentity& id);
  void GetTimeStamp(const TextFile& f, std::uint32_t& time);
  // Sets the last-write time (date in the high half). Under long names by name (the file need
  // not be open), under short names on the handle.
  void SetTimeStamp(const BinaryFile& f, std::uint32_t time);
  void SetTimeStamp(const TextFile& f, std::uint32_t time);

  // The first of `name`, then `name` in each directory of the ";"-separated `dir_list`, that
  // exists as a file: directories and volume labels are passed over. A candidate is the entry, a
  // "\" unless the entry ends in ":" or "\", and the name, so an empty entry gives "\" and the
  // name; a ";" at the end of the list is no further entry. The long-name query gets each
  // candidate whole, the short-name one cut to 255 characters. Empty when none is found. A
  // long-name attribute query that fails with 7100h or 7143h in AX counts as unsupported; one that
  // succeeds never does, whatever AX holds, since it gave the attributes.
  std::string SearchDirList(std::string_view name, std::string_view dir_list);
  // The value of the environment variable `name` (cut to 255 characters); empty when it is not
  // there. Under long names the names are compared in any case; under short names `name` is
  // upper-cased and compared with the names as stored.
  std::string EnvValue(std::string_view name);

  // --- Path conversions: results in LastDosError ---
  // The long form of `path` from the platform (7160h CL=2). Unsupported: bit 40h is cleared and
  // ShortPath serves, as it does while the bit is clear. Another failure: its code in
  // LastDosError and `path` returned unchanged.
  std::string LongPath(std::string_view path);
  // The short form in upper case of the existing `path`, found component by component with the
  // short-name search (4Eh, mask 3Fh): a component of more than 8 characters (spaces removed)
  // is sought as its first 6 and "~?", the name as its first 6 and "~?" when it has 9 or more.
  // A path without a drive, or with a drive and no "\" right after it ("C:dir\x"), is made
  // absolute with CurrentDir, which clears IoResult; its failure is ShortPath's (the code in
  // LastDosError, IoResult 0). A code that an earlier operation left pending in IoResult is no
  // failure of ShortPath, and a path that needs no CurrentDir leaves it pending.
  // Empty on failure: LastDosError 3 for a directory component not found, 2 for the name not
  // found, else the search's code.
  std::string ShortPath(std::string_view path);
  // Directory (up to and including the last "\" or ":"), name and extension (from its "." on).
  // With bit 08h the extension starts at the last "." of the last component; without it at
  // the first, and the parts are cut to 67, 8 and 4 characters, as the classic split does.
  PathParts SplitPath(std::string_view path);
  // The current directory of the current drive with a trailing "\", through CurrentDir (which
  // clears IoResult). LastDosError is 0 on success; when the directory cannot be had it holds the
  // code and the result is empty. When the platform answers 7100h, bit 80h is cleared and the
  // classic query (47h) serves.
  std::string ExpandPath();
  // The full form of `path` (7160h CL=0), which need not exist. Unsupported: bit 10h is
  // cleared and the emulation serves: change into the path's directory (as given, else its
  // ShortPath), take the current directory, change back. Another failure: its code in LastDosError
  // and `path` returned unchanged (empty from the emulation).
  std::string FullPath(std::string_view path);

 private:
  void ShortAssignBinary(BinaryFile& f, std::string_view name);
  void LongAssignBinary(BinaryFile& f, std::string_view name);
  // OpenBinary and CreateBinary: an open file is closed first; then the extended open with
  // `action` while `entry` is long (unsupported: the entry reverts), else the classic
  // `classic_service`. Success: handle, mode in/out and the record size stored; failure: the
  // code in IoResult.
  void BinaryOpen(BinaryFile& f, std::uint16_t record_size, int entry, std::uint8_t action,
                  std::uint16_t classic_service);
  // A classic open or create (3Ch, 3Dh) of `name` with CX = 0: 0 and the handle, or the code.
  int ClassicOpen(std::uint16_t service, std::string name, std::uint16_t& handle);
  void ShortEraseFile(const std::string& name_field);
  void LongEraseFile(const std::string& platform_name, const std::string& name_field);
  void ShortAssignText(TextFile& f, std::string_view name);
  void LongAssignText(TextFile& f, std::string_view name);
  // The arguments of the tail under the long-name or the short-name rule.
  const std::vector<std::string>& Split(bool long_name);
  std::string ShortProgramPath();
  std::string LongProgramPath();
  void ShortFindFirst(std::string_view name, std::uint8_t mask, FindRecord& rec);

  // What the operations on a file object by name or handle need of it.
  struct FileRef {
    const std::string& platform_name;  // for the long-name services
    const std::string& name_field;     // for the short-name services
    std::uint16_t handle;
  };
  template <typename File>
  static FileRef RefOf(const File& f) {
    return {PlatformName(f), f.name, f.handle};
  }

  // Calls INT 21h and keeps AX, which ExpandPath reads after CurrentDir.
  void Int21(platform::Regs& r);
  // 7139h, 713Ah, 713Bh or 39h, 3Ah, 3Bh on `path`; the code in IoResult. False when a long
  // service is unsupported.
  bool DirService(std::uint16_t ax, std::string_view path);
  // MakeDir and RemoveDir: `long_service` while `entry` is long (unsupported: the entry
  // reverts), else `short_service`.
  void DirOperation(int entry, std::uint16_t long_service, std::uint16_t short_service,
                    std::string_view path);
  void ShortChangeDir(std::string_view path);
  void LongChangeDir(std::string_view path);
  // Selects the drive that the path names, if it names one. False when that drive did not
  // become current (IoResult 15).
  bool SelectDrive(std::string_view path);
  // The letter of `drive` (0 the current one, 1 "A").
  char DriveLetter(std::uint8_t drive);
  void ShortCurrentDir(std::uint8_t drive, std::string& result, std::size_t capacity);
  // 7147h or 47h for `drive` into `result` (with "C:\", cut to `capacity`); the code in
  // IoResult. False when 7147h is unsupported.
  bool CurrentDirService(std::uint16_t service, std::uint8_t drive, std::string& result,
                         std::size_t capacity);
  void LongCurrentDir(std::uint8_t drive, std::string& result, std::size_t capacity);
  // True when the short form renamed the file (its name field then takes the new name).
  bool Rename(const FileRef& f, std::string_view new_name);
  bool ShortRename(const FileRef& f, std::string_view new_name);
  void GetAttributes(const FileRef& f, std::uint16_t& attributes);
  void ShortGetAttributes(const FileRef& f, std::uint16_t& attributes);
  void SetAttributes(const FileRef& f, std::uint16_t attributes);
  void ShortSetAttributes(const FileRef& f, std::uint16_t attributes);
  void GetTimeStamp(const FileRef& f, std::uint32_t& time);
  void ShortGetTimeStamp(const FileRef& f, std::uint32_t& time);
  void SetTimeStamp(const FileRef& f, std::uint32_t time);
  void ShortSetTimeStamp(const FileRef& f, std::uint32_t time);
  std::string ShortSearchDirList(std::string_view name, std::string_view dir_list);
  std::string LongSearchDirList(std::string_view name, std::string_view dir_list);
  std::string ShortEnvValue(std::string_view name);
  std::string LongEnvValue(std::string_view name);
  // 7160h with CL = `form` on the whole `path`. False when the service is unsupported. Otherwise
  // true, with the platform's answer (at most 255 characters) in `result`, or on failure `path`
  // in `result` and the code in LastDosError.
  bool PathService(std::uint8_t form, std::string_view path, std::string& result);
  // The emulation of FullPath by changing directory.
  std::string EmulatedFullPath(std::string_view path);
  // CurrentDir(drive) with a trailing "\" into `dir`; returns the code that CurrentDir left in
  // IoResult (and clears it), 0 on success. `dir` is unchanged on failure.
  int CurrentDirWithSlash(std::uint8_t drive, std::string& dir);

  // The name field for a name of 80 characters or more: drive letter, ":\...\" and the last
  // component cut to 72 characters.
  std::string DisplayName(std::string_view name);
  // Long-name binding: a name of up to 79 characters goes into `field`; a longer one is kept
  // whole in `long_name` and `field` gets its DisplayName.
  void KeepName(std::string_view name, std::string& field, std::string& long_name);
  // 716Ch. Returns false when the service is unsupported (the caller falls back); otherwise the
  // outcome is in IoResult and, on success, in handle, mode and size.
  bool ExtendedOpen(std::uint16_t& handle, FileMode& mode, std::uint16_t& size_field,
                    std::uint16_t size, const std::string& platform_name, std::uint8_t access,
                    std::uint8_t action, bool text);
  std::uint8_t BinaryAccessByte() const;

  void OpenText(TextFile& f, FileMode mode);
  int RunStep(TextStep step, TextFile& f);
  int TextOpen(TextFile& f);
  int ShortTextOpen(TextFile& f);
  int TextWrite(TextFile& f, bool check_short);
  int TextClose(TextFile& f);
  // Returns false when a step failed (its code in IoResult).
  bool WriteBytes(TextFile& f, std::string_view text);
  void EndWriteStatement(TextFile& f);
  // INT 21h 4202h on the handle; returns the error code or 0.
  int SeekToEnd(std::uint16_t handle);

  platform::DosServices& dos_;
  Console& console_;
  FileOpTable table_;
  std::uint16_t features_ = 0;
  int io_result_ = 0;
  int last_dos_error_ = 0;
  std::uint16_t last_ax_ = 0;  // AX after the last call through Int21
  std::string command_tail_;
  std::optional<std::vector<std::string>> long_split_, short_split_;
};

}  // namespace webtrawl::lfn

#endif  // WEBTRAWL_LFN_FILE_LAYER_H_
