// The directory operations and rename.
#include <array>

#include "common/short_string.h"
#include "lfn/file_layer.h"
#include "platform/dos_layouts.h"

namespace webtrawl::lfn {
namespace {

// A path such as "C:" selects a drive but names no directory, so changing to it ends once the
// drive is selected.
bool IsDriveAlone(std::string_view path) {
  return path.size() == 2 && path[1] == ':';
}

}  // namespace

// Keeps the AX that each call returns in last_ax_. Operations that call dos_.Int21 directly leave
// last_ax_ as it was.
void FileLayer::Int21(platform::Regs& r) {
  dos_.Int21(r);
  last_ax_ = r.ax;
}

// --- Make, remove, change ---

bool FileLayer::DirService(std::uint16_t ax, std::string_view path) {
  io_result_ = 0;
  // Services with 71h in AH take long names and get the path whole; the others get at most
  // kMaxString characters.
  const bool long_service = (ax >> 8) == 0x71;
  std::string z = long_service ? std::string(path) : Cut(path, kMaxString);
  platform::Regs r;
  r.ax = ax;
  r.ds_dx = z.data();
  Int21(r);
  // False comes only from a long service that the platform lacks. Any other failure returns true
  // with its code in io_result_, so DirOperation does not try the short service after it.
  if (r.carry && r.ax == platform::kUnsupported && long_service) return false;
  if (r.carry) io_result_ = r.ax;
  return true;
}

void FileLayer::DirOperation(int entry, std::uint16_t long_service, std::uint16_t short_service,
                             std::string_view path) {
  if (IsLong(entry)) {
    if (DirService(long_service, path)) return;
    RevertToShortName(entry);
  }
  DirService(short_service, path);
}

void FileLayer::MakeDir(std::string_view path) {
  DirOperation(kMakeDir, 0x7139, 0x3900, path);
}

void FileLayer::RemoveDir(std::string_view path) {
  DirOperation(kRemoveDir, 0x713A, 0x3A00, path);
}

void FileLayer::ChangeDir(std::string_view path) {
  IsLong(kChangeDir) ? LongChangeDir(path) : ShortChangeDir(path);
}

bool FileLayer::SelectDrive(std::string_view path) {
  // Without a drive in the path there is nothing to select, and the current drive stays.
  if (path.size() < 2 || path[1] != ':') return true;
  // Drives count from 0 here, so "c:" and "C:" both give 2.
  const auto drive = static_cast<std::uint8_t>(UpChar(path[0]) - 'A');
  platform::Regs r;
  r.ax = 0x0E00;
  r.set_dl(drive);
  Int21(r);
  r = {};
  // Service 0Eh does not report a bad drive, so the current drive is asked for and compared with
  // the one wanted.
  r.ax = 0x1900;
  Int21(r);
  if (r.al() == drive) return true;
  io_result_ = platform::kBadDrive;
  return false;
}

// The change of directory goes on after a drive that did not become current: the path names
// its drive itself, so it reaches that drive's directory, or fails as the platform fails it.
void FileLayer::ShortChangeDir(std::string_view path) {
  io_result_ = 0;
  const bool selected = SelectDrive(path);
  // For a drive alone, the code SelectDrive left in io_result_ is the result.
  if (IsDriveAlone(path)) return;
  DirService(0x3B00, path);
  // DirService clears io_result_ at its start, so the drive failure has to be put back here. A
  // code from the change of directory itself takes precedence.
  if (io_result_ == 0 && !selected) io_result_ = platform::kBadDrive;
}

void FileLayer::LongChangeDir(std::string_view path) {
  io_result_ = 0;
  const bool selected = SelectDrive(path);
  if (IsDriveAlone(path)) return;
  if (!DirService(0x713B, path)) {
    RevertToShortName(kChangeDir);
    // The short way starts again from the beginning, selecting the drive a second time, and leaves
    // its own result code.
    ShortChangeDir(path);
    return;
  }
  if (io_result_ == 0 && !selected) io_result_ = platform::kBadDrive;
}

// --- The current directory ---

char FileLayer::DriveLetter(std::uint8_t drive) {
  // Drives count from 1 here, so 3 gives C, and 0 stands for the current drive, whose letter must
  // be asked for.
  if (drive != 0) return static_cast<char>('A' + drive - 1);
  platform::Regs r;
  r.ax = 0x1900;
  Int21(r);
  return static_cast<char>('A' + r.al());
}

void FileLayer::CurrentDir(std::uint8_t drive, std::string& result, std::size_t capacity) {
  IsLong(kCurrentDir) ? LongCurrentDir(drive, result, capacity)
                      : ShortCurrentDir(drive, result, capacity);
}

bool FileLayer::CurrentDirService(std::uint16_t service, std::uint8_t drive, std::string& result,
                                  std::size_t capacity) {
  io_result_ = 0;
  // 7147h writes up to a path buffer behind the "C:\" prefix; 47h fills 64 bytes, and the same
  // room behind them is for a platform that writes more.
  std::array<char, 3 + platform::kPathBuffer> buffer{};
  // The platform returns the directory without drive or leading backslash, so the prefix is
  // written first. In a root directory it adds nothing, and the result is "C:\" alone.
  buffer[0] = DriveLetter(drive);
  buffer[1] = ':';
  buffer[2] = '\\';
  platform::Regs r;
  r.ax = service;
  r.set_dl(drive);
  r.ds_si = buffer.data() + 3;
  Int21(r);
  // Only the long service can ask for the fallback; the same answer to 47h is kept as an ordinary
  // error code.
  if (r.carry && r.ax == platform::kUnsupported && service == 0x7147) return false;
  if (r.carry) {
    io_result_ = r.ax;
    // After a failure the caller's result keeps its old text.
    return true;
  }
  // The buffer starts out zeroed, so text shorter than it ends at a zero. The capacity counts the
  // three characters of the prefix too.
  result = Cut(platform::TextAt(buffer.data(), buffer.size()), capacity);
  return true;
}

void FileLayer::LongCurrentDir(std::uint8_t drive, std::string& result, std::size_t capacity) {
  if (CurrentDirService(0x7147, drive, result, capacity)) return;
  RevertToShortName(kCurrentDir);
  ShortCurrentDir(drive, result, capacity);
}

void FileLayer::ShortCurrentDir(std::uint8_t drive, std::string& result, std::size_t capacity) {
  CurrentDirService(0x4700, drive, result, capacity);
}

// --- Rename ---

void FileLayer::RenameFile(BinaryFile& f, std::string_view new_name) {
  // Rename returns true only after a short rename that worked, and only then are the name fields
  // replaced. The long name goes as well, as it would still be that of the old file.
  if (Rename(RefOf(f), new_name)) {
    f.name = Cut(new_name, kNameField);
    f.long_name.clear();
  }
}

void FileLayer::RenameFile(TextFile& f, std::string_view new_name) {
  if (Rename(RefOf(f), new_name)) {
    f.name = Cut(new_name, kNameField);
    f.long_name.clear();
  }
}

// The result tells the caller whether to replace its name fields, not whether the rename worked.
// The long service returns false either way, and success shows in io_result_ staying 0.
bool FileLayer::Rename(const FileRef& f, std::string_view new_name) {
  if (!IsLong(kRenameFile)) return ShortRename(f, new_name);
  io_result_ = 0;
  std::string from = f.platform_name;
  std::string to(new_name);
  platform::Regs r;
  r.ax = 0x7156;
  r.ds_dx = from.data();
  r.es_di = to.data();
  Int21(r);
  if (r.carry && r.ax == platform::kUnsupported) {
    RevertToShortName(kRenameFile);
    // The fallback's result is passed on, so a rename completed this way does update the fields.
    return ShortRename(f, new_name);
  }
  if (r.carry) io_result_ = r.ax;
  return false;
}

bool FileLayer::ShortRename(const FileRef& f, std::string_view new_name) {
  io_result_ = 0;
  // The short service works from the name field, the long one from the full platform name, which
  // is why FileRef carries both.
  std::string from = f.name_field;
  std::string to = Cut(new_name, kMaxString);
  platform::Regs r;
  r.ax = 0x5600;
  r.ds_dx = from.data();
  r.es_di = to.data();
  Int21(r);
  if (r.carry) {
    io_result_ = r.ax;
    return false;
  }
  return true;
}

}  // namespace webtrawl::lfn
