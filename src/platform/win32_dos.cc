/*
 * Carries out DOS file, directory and drive calls through Win32. A call finds its arguments in the
 * register block Regs and leaves its result there through Succeed or Fail, with Win32 errors
 * turned into DOS codes by DosErrorOf. Names pass through ReadName and ToWin32, and the special
 * cases ToWin32 reports are sorted out before a path is used. Open enters a file into files_,
 * where later calls find it by its handle number, with the access asked for and an end-of-file
 * mark that Read sets and Seek clears. GetLastError has to be read before any further system call
 * can change it.
 */
#include "platform/win32_dos.h"

#include <windows.h>

#include <cstring>
#include <utility>

#include "platform/dos_path.h"
#include "platform/win32_entry.h"
#include "platform/win32_error.h"
#include "platform/win32_path.h"

namespace webtrawl::platform {

namespace {

HANDLE AsHandle(void* h) {
  return static_cast<HANDLE>(h);
}

// Open refuses access codes above 2 before it calls this, so the default branch serves code 2,
// reading and writing.
DWORD DesiredAccess(int access) {
  switch (access) {
    case 0:
      return GENERIC_READ;
    case 1:
      return GENERIC_WRITE;
    default:
      return GENERIC_READ | GENERIC_WRITE;
  }
}

// The command line after argument 0, which Windows ends at the first blank or tab outside
// double quotes.
std::wstring TailOf(const std::wstring& line) {
  // With "C:\my dir\w.exe" /a b, the blank inside the quotes is passed over, the one after the
  // closing quote ends argument 0, and the tail is /a b. A line that ends within argument 0 leaves
  // `at` at its size, for which substr gives an empty string.
  std::size_t at = 0;
  bool quoted = false;
  for (; at < line.size(); ++at) {
    if (line[at] == L'"') {
      quoted = !quoted;
    } else if (!quoted && (line[at] == L' ' || line[at] == L'\t')) {
      break;
    }
  }
  while (at < line.size() && (line[at] == L' ' || line[at] == L'\t')) ++at;
  return line.substr(at);
}

// On failure the reason stays in GetLastError, so a caller must read it at once. For a symbolic
// link the attributes are those of the link and not of its target, which Erase relies on.
bool LookUp(const std::wstring& path, WIN32_FILE_ATTRIBUTE_DATA& data) {
  return ::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data) != 0;
}

}  // namespace

Win32Dos::Win32Dos(Console& console, const std::wstring& command_line, const wchar_t* environment,
                   const std::wstring& program_path)
    : console_(console), program_path_(program_path) {
  // The order matters to the DOS layout: the variables are added one by one, and the program path
  // follows once the last of them is in.
  SetCommandTail(Narrow(TailOf(command_line)));
  // The block is a run of strings, each with its own closing zero; an empty string ends it. A null
  // pointer counts as no variables.
  for (const wchar_t* e = environment; e != nullptr && *e != L'\0'; e += std::wcslen(e) + 1) {
    // Windows keeps the current directory of each drive in entries such as "=C:=C:\dir"; they are
    // no real variables and are left out.
    if (*e != L'=') AddVariable(Narrow(e));
  }
  EndEnvironment(Narrow(WithoutPrefix(program_path)));
}

// The new object gets the same console and program path, but an empty command tail, since
// "webtrawl" is argument 0 alone, and no variables. The page test is no constructor argument and
// has to be handed over separately; without it Open would judge truncation differently on the
// other thread.
std::unique_ptr<DosServices> Win32Dos::ForAnotherThread() const {
  const wchar_t no_variables[] = {L'\0', L'\0'};
  auto other = std::make_unique<Win32Dos>(console_, L"webtrawl", no_variables, program_path_);
  other->set_page_test(page_test());
  return other;
}

// The field keeps its value after the handle is closed, so this must run only once for an open
// file. Close empties the entry instead.
void Win32Dos::OpenFile::Release() const {
  if (handle != nullptr) ::CloseHandle(AsHandle(handle));
}

// A drive that does not exist changes nothing and still counts as success; the caller learns the
// outcome by asking for the current drive. AL gives 26, one for each letter.
void Win32Dos::SelectDrive(Regs& r) {
  const int drive = r.dl();
  if (DriveExists(drive)) {
    const std::wstring cwd = CurrentDirectoryOf(drive);
    ::SetCurrentDirectoryW(cwd.c_str());
  }
  r.set_al(26);
  Succeed(r);
}

void Win32Dos::CurrentDrive(Regs& r) {
  const std::wstring cwd = CurrentDirectoryW();
  // Drives count from 0 for A: "c:\web" gives 'c' & ~0x20 = 'C', less 'A' = 2. A current directory
  // without a letter, such as a network share, is reported as drive 2 as well.
  std::uint8_t drive = 2;
  if (cwd.size() >= 2 && cwd[1] == L':') drive = static_cast<std::uint8_t>((cwd[0] & ~0x20) - L'A');
  r.set_al(drive);
  Succeed(r);
}

// Looks the path up first, picks the disposition from what stands there, and checks the opened
// handle again before anything is cut. CX tells what happened: 1 opened, 2 created, 3 truncated.
void Win32Dos::Open(Regs& r, const void* name_ptr, int access, int action,
                    std::uint16_t attributes) {
  std::string name;
  if (!ReadName(name_ptr, name)) return Fail(r, kAccessDenied);
  if (access > 2) return Fail(r, kBadAccessCode);
  // The low four bits say what to do with an existing file, where 0 means fail; the create bit
  // says whether a missing one may be made. An action of 0 would allow neither and is refused, as
  // are unknown bits.
  int existing = action & 0x0F;
  if ((action & ~(0x0F | kActionCreate)) != 0 || existing > kActionTruncate || action == 0) {
    return Fail(r, kInvalidFunction);
  }
  WinName wn = ToWin32(name);
  if (wn.error != 0) return Fail(r, wn.error);
  const DWORD share = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
  // The null device exists at all times, so the action plays no part and CX reports it as opened.
  if (wn.null_device) {
    HANDLE h = ::CreateFileW(L"\\\\.\\NUL", DesiredAccess(access), share, nullptr, OPEN_EXISTING, 0,
                             nullptr);
    if (h == INVALID_HANDLE_VALUE) return Fail(r, DosErrorOf(::GetLastError(), L""));
    OpenFile device;
    device.kind = Kind::kNull;
    device.handle = h;
    device.access = access;
    if (files_.Add(r, device)) r.cx = 1;
    return;
  }
  if (wn.empty) return Fail(r, kFileNotFound);
  if (wn.names_a_directory) return Fail(r, kPathNotFound);
  const std::wstring& path = wn.path;
  WIN32_FILE_ATTRIBUTE_DATA data;
  bool truncate = false;
  std::uint16_t taken;
  DWORD disposition;
  DWORD desired = DesiredAccess(access);
  if (LookUp(path, data)) {
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return Fail(r, kAccessDenied);
    if (existing == 0) return Fail(r, kFileExists);
    truncate = existing == kActionTruncate;
    const bool read_only = (data.dwFileAttributes & FILE_ATTRIBUTE_READONLY) != 0;
    if ((access != 0 || truncate) && read_only) return Fail(r, kAccessDenied);
    if (truncate && OutputRefused(path, page_test_)) return Fail(r, kAccessDenied);
    // SetEndOfFile needs write access even when the caller asked only to read. The entry in files_
    // still records the access asked for, so Write goes on refusing such a file.
    if (truncate) desired |= GENERIC_WRITE;
    // TRUNCATE_EXISTING would cut the file during the open, before the handle could be checked;
    // here the cut waits for SetEndOfFile below.
    disposition = OPEN_EXISTING;
    taken = truncate ? 3 : 1;
  } else {
    const DWORD error = ::GetLastError();
    const std::uint16_t code = DosErrorOf(error, path);
    // Only a missing file may be created. Another code, such as one for a missing directory, is
    // passed on even when the create bit is set.
    if (code != kFileNotFound || (action & kActionCreate) == 0) return Fail(r, code);
    // CREATE_NEW makes a file only where nothing stands, whatever appeared since the look.
    disposition = CREATE_NEW;
    taken = 2;
  }
  // Only the read-only bit of `attributes` counts, and only for a new file. Windows still lets the
  // handle that creates a read-only file write to it.
  const DWORD flags = (attributes & 0x01) != 0 && disposition == CREATE_NEW
                          ? FILE_ATTRIBUTE_READONLY
                          : FILE_ATTRIBUTE_NORMAL;
  HANDLE h = ::CreateFileW(path.c_str(), desired, share, nullptr, disposition, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD error = ::GetLastError();
    // The file appeared between the look and the creation. With `existing` 0 the plain error fits;
    // otherwise the caller had agreed to an existing file, and access denied is the answer.
    if ((error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS) && existing != 0) {
      return Fail(r, kAccessDenied);
    }
    return Fail(r, DosErrorOf(error, path));
  }
  // What was opened decides: only a file on a disk, and one that is not a directory, is cut.
  // The basic information is asked for alone: the whole of it names the volume too, which some
  // systems look up anew for every call, and a run opens every page it reads.
  FILE_BASIC_INFO info;
  // Filled only for a truncation, where a file with more than one hard link is refused because the
  // cut would show under its other names too. SetEndOfFile stands last in the condition, so
  // nothing is cut until the other tests have passed; the file pointer is still at 0, so the
  // length becomes 0.
  BY_HANDLE_FILE_INFORMATION whole;
  if (::GetFileType(h) != FILE_TYPE_DISK ||
      (truncate && (!::GetFileInformationByHandle(h, &whole) || whole.nNumberOfLinks > 1)) ||
      !::GetFileInformationByHandleEx(h, FileBasicInfo, &info, sizeof info) ||
      (info.FileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 || (truncate && !::SetEndOfFile(h))) {
    ::CloseHandle(h);
    return Fail(r, kAccessDenied);
  }
  OpenFile file;
  file.handle = h;
  file.access = access;
  if (files_.Add(r, file)) r.cx = taken;
}

void Win32Dos::Close(Regs& r) {
  // Handles 0 to 2 are the standard ones: closing them succeeds and does nothing.
  if (r.bx < 3) return Succeed(r);
  OpenFile* file = files_.Find(r.bx);
  if (file == nullptr) return Fail(r, kBadHandle);
  // The handle is copied out and the entry emptied first, so the number is free again even when
  // CloseHandle fails.
  HANDLE h = AsHandle(file->handle);
  *file = OpenFile();
  if (h != nullptr && !::CloseHandle(h)) return Fail(r, DosErrorOf(::GetLastError(), L""));
  Succeed(r);
}

void Win32Dos::Read(Regs& r) {
  OpenFile standard;
  OpenFile* file = TransferFile(r, files_, standard);
  if (file == nullptr) return;
  if (file->access == 1) return Fail(r, kAccessDenied);
  DWORD done = 0;
  if (r.cx != 0 && file->kind == Kind::kStandard) {
    // Waiting output goes out before the wait for input, so that a prompt is seen before its
    // answer is read.
    console_.Flush();
    if (!::ReadFile(::GetStdHandle(STD_INPUT_HANDLE), r.ds_dx, r.cx, &done, nullptr)) {
      const DWORD error = ::GetLastError();
      // The writer of a pipe that has gone is the end of the input.
      if (error != ERROR_BROKEN_PIPE && error != ERROR_HANDLE_EOF) {
        return Fail(r, DosErrorOf(error, L""));
      }
      done = 0;
    }
  } else if (r.cx != 0 && !file->at_end) {
    if (!::ReadFile(AsHandle(file->handle), r.ds_dx, r.cx, &done, nullptr)) {
      const DWORD error = ::GetLastError();
      if (error != ERROR_HANDLE_EOF) return Fail(r, DosErrorOf(error, L""));
      done = 0;
    }
    // A short read marks the end: 512 bytes asked and 100 received make the next Read answer 0
    // without a system call. Files open for writing are left out, since their own writes can add
    // data after the mark; Seek clears it.
    file->at_end = file->kind == Kind::kFile && file->access == 0 && done < r.cx;
  }
  r.ax = static_cast<std::uint16_t>(done);
  Succeed(r);
}

void Win32Dos::Write(Regs& r) {
  OpenFile standard;
  OpenFile* file = TransferFile(r, files_, standard);
  if (file == nullptr) return;
  if (file->access == 0 && file->kind == Kind::kFile) return Fail(r, kAccessDenied);
  if (file->kind == Kind::kStandard) {
    console_.Write(std::string_view(static_cast<const char*>(r.ds_dx), r.cx));
    r.ax = r.cx;
    return Succeed(r);
  }
  HANDLE h = AsHandle(file->handle);
  // In DOS a write of no bytes sets the file's length to the current position: at position 300, a
  // file of 1000 bytes is cut to 300. The null device just answers 0.
  if (r.cx == 0) {
    if (file->kind == Kind::kFile && !::SetEndOfFile(h)) {
      return Fail(r, DosErrorOf(::GetLastError(), L""));
    }
    r.ax = 0;
    return Succeed(r);
  }
  const char* buffer = static_cast<const char*>(r.ds_dx);
  DWORD done = 0;
  // WriteFile may take less than it is given, so the rest is offered again. If 1000 of 4096 bytes
  // are out when the disk fills, AX is 1000 and the call succeeds; a write that takes nothing also
  // ends the loop.
  while (done < r.cx) {
    DWORD n = 0;
    if (!::WriteFile(h, buffer + done, r.cx - done, &n, nullptr)) {
      const DWORD error = ::GetLastError();
      // A full disk is no error in DOS: the count comes back short.
      if (error == ERROR_DISK_FULL || error == ERROR_HANDLE_DISK_FULL) break;
      return Fail(r, DosErrorOf(error, L""));
    }
    if (n == 0) break;
    done += n;
  }
  r.ax = static_cast<std::uint16_t>(done);
  Succeed(r);
}

void Win32Dos::Seek(Regs& r) {
  OpenFile* file = nullptr;
  if (!FindHandle(r, files_, file)) return;
  if (r.al() > 2) return Fail(r, kInvalidFunction);
  // Anything but a disk file has no position; the seek succeeds and answers 0.
  std::int64_t at = 0;
  if (file != nullptr && file->kind == Kind::kFile) {
    LARGE_INTEGER offset, moved;
    offset.QuadPart = SeekDistance(r);
    // Indexed by AL, which the check above has limited to 0 to 2.
    static constexpr DWORD kMethod[] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
    if (!::SetFilePointerEx(AsHandle(file->handle), offset, &moved, kMethod[r.al()])) {
      return Fail(r, DosErrorOf(::GetLastError(), L""));
    }
    at = moved.QuadPart;
    file->at_end = false;
  }
  AnswerPlace(r, at);
}

void Win32Dos::DeviceInfo(Regs& r) {
  AnswerDeviceInfo(r, files_);
}

// AL 1 sets the last-write time from the date in DX and the time in CX; other values read it into
// the same registers. What is not a disk file accepts a new time without effect and reports the
// present one.
void Win32Dos::HandleTime(Regs& r) {
  OpenFile* file = nullptr;
  if (!FindHandle(r, files_, file)) return;
  const bool is_file = file != nullptr && file->kind == Kind::kFile;
  if (r.al() == 1) {
    if (is_file) {
      const FILETIME when = FileTimeOfValue(ValueOfDosStamp(r.dx, r.cx));
      if (!::SetFileTime(AsHandle(file->handle), nullptr, nullptr, &when)) {
        return Fail(r, DosErrorOf(::GetLastError(), L""));
      }
    }
    return Succeed(r);
  }
  std::uint64_t when = NowValue();
  if (is_file) {
    FILETIME written;
    if (!::GetFileTime(AsHandle(file->handle), nullptr, nullptr, &written)) {
      return Fail(r, DosErrorOf(::GetLastError(), L""));
    }
    when = ValueOf(written);
  }
  const DosStampW stamp = DosStampOfValue(when);
  r.cx = stamp.time;
  r.dx = stamp.date;
  Succeed(r);
}

void Win32Dos::HandleInfo(Regs& r) {
  OpenFile* file = nullptr;
  if (!FindHandle(r, files_, file)) return;
  if (r.ds_dx == nullptr) return Fail(r, kAccessDenied);
  unsigned char* p = static_cast<unsigned char*>(r.ds_dx);
  // The buffer is cleared before the file is asked, so after a failure it holds zeros and not its
  // old contents.
  std::memset(p, 0, file_info::kSize);
  BY_HANDLE_FILE_INFORMATION info = {};
  if (file != nullptr && file->kind == Kind::kFile) {
    if (!::GetFileInformationByHandle(AsHandle(file->handle), &info)) {
      return Fail(r, DosErrorOf(::GetLastError(), L""));
    }
  } else {
    // For a device only the three times are filled in; size, links and index stay 0.
    info.ftCreationTime = info.ftLastAccessTime = info.ftLastWriteTime =
        FileTimeOfValue(NowValue());
  }
  Put32(p + file_info::kAttributes, AttributesOf(info.dwFileAttributes));
  Put64(p + file_info::kCreationTime, ValueOf(info.ftCreationTime));
  Put64(p + file_info::kAccessTime, ValueOf(info.ftLastAccessTime));
  Put64(p + file_info::kLastWriteTime, ValueOf(info.ftLastWriteTime));
  Put32(p + file_info::kVolumeSerial, info.dwVolumeSerialNumber);
  Put32(p + file_info::kSizeHigh, info.nFileSizeHigh);
  Put32(p + file_info::kSizeLow, info.nFileSizeLow);
  Put32(p + file_info::kLinks, info.nNumberOfLinks);
  Put32(p + file_info::kIndexHigh, info.nFileIndexHigh);
  Put32(p + file_info::kIndexLow, info.nFileIndexLow);
  Succeed(r);
}

void Win32Dos::FileTimeConvert(Regs& r) {
  // ConvertFileTime is given both directions of the conversion. Hundredths of a second are passed
  // along here, while HandleTime works without them.
  ConvertFileTime(r, DosStampOfValue,
                  [](std::uint16_t date, std::uint16_t time, std::uint8_t centiseconds) {
                    return ValueOfDosStamp(date, time, centiseconds);
                  });
}

void Win32Dos::Erase(Regs& r) {
  std::string name;
  if (!ReadName(r.ds_dx, name)) return Fail(r, kAccessDenied);
  WinName wn = ToWin32(name);
  if (wn.error != 0) return Fail(r, wn.error);
  if (wn.null_device) return Fail(r, kAccessDenied);
  if (wn.empty) return Fail(r, kFileNotFound);
  if (wn.names_a_directory) return Fail(r, kPathNotFound);
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!LookUp(wn.path, data)) return Fail(r, DosErrorOf(::GetLastError(), wn.path));
  // DeleteFileW would remove a link itself, so reparse points have to be refused by their
  // attributes, together with directories and read-only files.
  const DWORD refused =
      FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_REPARSE_POINT;
  if ((data.dwFileAttributes & refused) != 0) return Fail(r, kAccessDenied);
  if (!::DeleteFileW(wn.path.c_str())) return Fail(r, DosErrorOf(::GetLastError(), wn.path));
  Succeed(r);
}

void Win32Dos::Rename(Regs& r) {
  std::string old_name, new_name;
  if (!ReadName(r.ds_dx, old_name) || !ReadName(r.es_di, new_name)) {
    return Fail(r, kAccessDenied);
  }
  // A name that denotes a directory is not turned away here, unlike in Open and Erase, as
  // MoveFileW renames directories too.
  WinName from = ToWin32(old_name), to = ToWin32(new_name);
  if (from.error != 0) return Fail(r, from.error);
  if (to.error != 0) return Fail(r, to.error);
  if (from.null_device || to.null_device) return Fail(r, kAccessDenied);
  if (from.empty || to.empty) return Fail(r, kFileNotFound);
  WIN32_FILE_ATTRIBUTE_DATA data;
  // The source is looked up separately so that its absence is reported against its own path; a
  // failure of the move is then judged by the target's path.
  if (!LookUp(from.path, data)) return Fail(r, DosErrorOf(::GetLastError(), from.path));
  // MoveFileW without MOVEFILE_REPLACE_EXISTING keeps an existing target and refuses.
  if (!::MoveFileW(from.path.c_str(), to.path.c_str())) {
    return Fail(r, DosErrorOf(::GetLastError(), to.path));
  }
  Succeed(r);
}

// 39h makes a directory, 3Ah removes one, and any other `op` makes it the current one.
void Win32Dos::Directory(Regs& r, int op) {
  std::string name;
  if (!ReadName(r.ds_dx, name)) return Fail(r, kAccessDenied);
  WinName wn = ToWin32(name);
  if (wn.error != 0) return Fail(r, wn.error);
  if (wn.null_device) return Fail(r, op == 0x3B ? kPathNotFound : kAccessDenied);
  if (wn.empty) return Fail(r, kPathNotFound);
  BOOL done;
  if (op == 0x39) {
    done = ::CreateDirectoryW(wn.path.c_str(), nullptr);
  } else if (op == 0x3A) {
    done = ::RemoveDirectoryW(wn.path.c_str());
  } else {
    // The current directory is kept in its plain form, which is what 47h and 7147h give back.
    done = ::SetCurrentDirectoryW(wn.display.c_str());
  }
  if (!done) return Fail(r, DosErrorOf(::GetLastError(), wn.path));
  Succeed(r);
}

// Operations 0 and 4 read the attributes and the last-write time, 1 and 3 set them. The entry is
// looked up first in each case, so a missing one fails before any change.
void Win32Dos::Attributes(Regs& r, int op) {
  std::string name;
  if (!ReadName(r.ds_dx, name)) return Fail(r, kAccessDenied);
  WinName wn = ToWin32(name);
  if (wn.error != 0) return Fail(r, wn.error);
  // The directory and volume-label bits cannot be given to an entry, so the request is refused
  // before the look.
  if (op == 1 && (r.cx & 0x18) != 0) return Fail(r, kAccessDenied);
  WIN32_FILE_ATTRIBUTE_DATA data = {};
  if (wn.null_device) {
    data.dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
    data.ftLastWriteTime = FileTimeOfValue(NowValue());
  } else if (wn.empty) {
    return Fail(r, kFileNotFound);
  } else if (!LookUp(wn.path, data)) {
    return Fail(r, DosErrorOf(::GetLastError(), wn.path));
  }
  switch (op) {
    case 0:
      r.cx = AttributesOf(data.dwFileAttributes);
      break;
    case 1:
      if (!wn.null_device) {
        DWORD attributes = data.dwFileAttributes;
        const bool read_only = (attributes & FILE_ATTRIBUTE_READONLY) != 0;
        // Only the read-only bit is ever changed; the others in CX are ignored. CX 01h on a
        // writable file differs from its state, so the XOR sets the bit; on a read-only file
        // nothing is called.
        if (((r.cx & 0x01) != 0) != read_only) {
          attributes ^= FILE_ATTRIBUTE_READONLY;
          if (!::SetFileAttributesW(wn.path.c_str(), attributes)) {
            return Fail(r, DosErrorOf(::GetLastError(), wn.path));
          }
        }
      }
      break;
    case 3:
      if (!wn.null_device) {
        // FILE_FLAG_BACKUP_SEMANTICS is what lets CreateFileW open a directory, so its time can be
        // set as well. FILE_WRITE_ATTRIBUTES is enough for SetFileTime and asks for no access to
        // the data.
        HANDLE h = ::CreateFileW(wn.path.c_str(), FILE_WRITE_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
        if (h == INVALID_HANDLE_VALUE) return Fail(r, DosErrorOf(::GetLastError(), wn.path));
        const FILETIME when = FileTimeOfValue(ValueOfDosStamp(r.di, r.cx));
        const BOOL set = ::SetFileTime(h, nullptr, nullptr, &when);
        // Saved before CloseHandle, which may change the last error.
        const DWORD error = ::GetLastError();
        ::CloseHandle(h);
        if (!set) return Fail(r, DosErrorOf(error, wn.path));
      }
      break;
    default: {  // 4: the last-write date and time
      // The date goes to DI, not to DX as in HandleTime, because DX is part of the address of the
      // name here.
      const DosStampW stamp = DosStampOfValue(ValueOf(data.ftLastWriteTime));
      r.cx = stamp.time;
      r.di = stamp.date;
      break;
    }
  }
  Succeed(r);
}

}  // namespace webtrawl::platform
