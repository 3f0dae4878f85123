// Binding, the binary files, erasing and the directory search.
#include <cstring>

#include "common/short_string.h"
#include "lfn/file_layer.h"
#include "platform/dos_layouts.h"

namespace webtrawl::lfn {
namespace {

namespace dta = platform::dta;
namespace find_data = platform::find_data;

// Extended-open action that fails when the file is missing, so opening never creates one.
constexpr std::uint8_t kOpenExisting = 0x01;
// Truncate an existing file, create a missing one: one call, so that nothing that stands under
// the name is removed first.
constexpr std::uint8_t kReplace = 0x12;

}  // namespace

// --- Binding ---

void FileLayer::AssignBinary(BinaryFile& f, std::string_view name) {
  if (IsLong(kAssignBinary)) {
    LongAssignBinary(f, name);
  } else {
    ShortAssignBinary(f, name);
  }
}

void FileLayer::ShortAssignBinary(BinaryFile& f, std::string_view name) {
  // The reset drops mode and handle without a platform call, so an open file has to be closed
  // before it is bound again. The name must not be a view of f's own strings, which are emptied
  // here.
  f = BinaryFile{};
  f.name = Cut(name, kNameField);
}

void FileLayer::LongAssignBinary(BinaryFile& f, std::string_view name) {
  f = BinaryFile{};
  KeepName(name, f.name, f.long_name);
}

// A name that fits the field is stored there whole and long_name is not touched, so the caller
// must have emptied it. A longer name goes whole into long_name, and the field gets a shortened
// form for display.
void FileLayer::KeepName(std::string_view name, std::string& field, std::string& long_name) {
  if (name.size() <= kNameField) {
    field = name;
    return;
  }
  long_name = name;
  field = DisplayName(name);
}

// Builds drive, ":\...\" and the start of the last component. A name of "d:" and 90 letters p
// gives "D:\...\" and 72 of them, 79 characters in all.
std::string FileLayer::DisplayName(std::string_view name) {
  char drive;
  if (name.size() >= 2 && name[1] == ':') {
    drive = UpChar(name[0]);
  } else {
    platform::Regs r;
    // A name without a drive takes the current one, which the platform numbers from 0 for A, so 4
    // gives E.
    r.ax = 0x1900;
    dos_.Int21(r);
    drive = static_cast<char>('A' + r.al());
  }
  std::size_t cut = name.rfind('\\');
  // Without a backslash the last component starts behind the drive's colon; without either, the
  // whole name is used.
  if (cut == std::string_view::npos) cut = name.find(':');
  const std::string_view last = cut == std::string_view::npos ? name : name.substr(cut + 1);
  std::string display = "#:\\...\\";
  display[0] = drive;
  return display + Cut(last, kDisplayComponent);
}

// --- The extended open ---

std::uint8_t FileLayer::BinaryAccessByte() const {
  // Clears the sharing bits of FileOpenMode and sets them anew from the access in the low three
  // bits. 42h becomes 02h and then 12h; 80h keeps its top bit and becomes A0h. Access values above
  // 2 get no sharing bits.
  const auto mode = static_cast<std::uint8_t>(FileOpenMode & ~0x70);
  switch (mode & 0x07) {
    case 0:
      return static_cast<std::uint8_t>(mode | 0x20);  // read, deny write
    case 1:
      return static_cast<std::uint8_t>(mode | 0x30);  // write, deny read
    case 2:
      return static_cast<std::uint8_t>(mode | 0x10);  // read and write, deny both
    default:
      return mode;
  }
}

bool FileLayer::ExtendedOpen(std::uint16_t& handle, FileMode& mode, std::uint16_t& size_field,
                             std::uint16_t size, const std::string& platform_name,
                             std::uint8_t access, std::uint8_t action, bool text) {
  // False means only that the platform lacks the service, and the caller then takes the classic
  // way. True covers success and every other failure, told apart by io_result_. Handle, mode and
  // size are written on success alone.
  io_result_ = 0;
  std::string name = platform_name;
  platform::Regs r;
  r.ax = 0x716C;
  r.bx = access;
  r.cx = 0;
  r.dx = action;
  r.ds_si = name.data();
  r.di = 0;
  dos_.Int21(r);
  if (r.carry && r.ax == platform::kUnsupported) return false;
  if (r.carry) {
    // A file that already exists is reported as access denied: code 50h reaches the caller as 5.
    io_result_ = r.ax == platform::kFileExists ? platform::kAccessDenied : r.ax;
    return true;
  }
  handle = r.ax;
  // A binary file is marked kInOut whatever its access, because closing and reading test for that
  // one mode.
  if (!text) {
    mode = FileMode::kInOut;
  } else if ((access & 0x07) == 0) {
    mode = FileMode::kInput;
  } else if ((access & 0x07) == 1) {
    mode = FileMode::kOutput;
  }
  size_field = size;
  return true;
}

// --- Binary files ---

void FileLayer::BinaryOpen(BinaryFile& f, std::uint16_t record_size, int entry, std::uint8_t action,
                           std::uint16_t classic_service) {
  // The code of a failed close does not last, since the open that follows sets io_result_ anew.
  if (f.mode != FileMode::kClosed) CloseBinary(f);
  if (IsLong(entry)) {
    if (ExtendedOpen(f.handle, f.mode, f.record_size, record_size, PlatformName(f),
                     BinaryAccessByte(), action, false)) {
      return;
    }
    // Only this operation turns to short names. The classic open below then completes the same
    // call, so the caller sees no failure from the missing service.
    RevertToShortName(entry);
  }
  io_result_ = ClassicOpen(classic_service, f.name, f.handle);
  if (io_result_ != 0) return;
  f.mode = FileMode::kInOut;
  f.record_size = record_size;
}

void FileLayer::OpenBinary(BinaryFile& f, std::uint16_t record_size) {
  // The classic service gets FileOpenMode unchanged in AL, so a mode of 2 gives 3D02h; the
  // extended open gets the byte from BinaryAccessByte instead.
  BinaryOpen(f, record_size, kOpenBinary, kOpenExisting,
             static_cast<std::uint16_t>(0x3D00 | FileOpenMode));
}

// Returns 0 or the platform's error code, and sets the handle only on success. CX is the attribute
// for a create, where 0 means an ordinary file.
int FileLayer::ClassicOpen(std::uint16_t service, std::string name, std::uint16_t& handle) {
  platform::Regs r;
  r.ax = service;
  r.cx = 0;
  r.ds_dx = name.data();
  dos_.Int21(r);
  if (r.carry) return r.ax;
  handle = r.ax;
  return 0;
}

void FileLayer::CreateBinary(BinaryFile& f, std::uint16_t record_size) {
  // Service 3Ch also truncates or creates, so both ways have the same effect on the file.
  BinaryOpen(f, record_size, kCreateBinary, kReplace, 0x3C00);
}

// Both implementations of the table take these same steps.
void FileLayer::CloseBinary(BinaryFile& f) {
  if (f.mode != FileMode::kInOut) {
    io_result_ = platform::kNotOpen;
    return;
  }
  // Handles 0 to 4 are the standard devices, which stay open for the whole run.
  if (f.handle > 4) {
    platform::Regs r;
    r.ax = 0x3E00;
    r.bx = f.handle;
    dos_.Int21(r);
    // Success leaves io_result_ as it was, so a code from an earlier call is not wiped out by the
    // close.
    if (r.carry) io_result_ = r.ax;
  }
  // The file counts as closed even when the platform reported a failure, so a second close gives
  // kNotOpen.
  f.mode = FileMode::kClosed;
}

std::uint16_t FileLayer::BlockRead(BinaryFile& f, void* buffer, std::uint16_t count) {
  // A closed file's handle 0 would read standard input.
  if (f.mode != FileMode::kInOut) {
    io_result_ = platform::kNotOpen;
    return 0;
  }
  platform::Regs r;
  r.ax = 0x3F00;
  r.bx = f.handle;
  // The count is in bytes; the record size given at the open plays no part here.
  r.cx = count;
  r.ds_dx = buffer;
  dos_.Int21(r);
  if (r.carry) {
    io_result_ = r.ax;
    return 0;
  }
  // Fewer bytes than asked for can come back, and 0 at the end of the file. A failure returns 0
  // too, so only io_result_ tells them apart.
  return r.ax;
}

// --- Erasing ---

void FileLayer::EraseFile(BinaryFile& f) {
  if (IsLong(kEraseFile)) {
    // Both names go along because the long service takes the platform name, while the fallback to
    // the short one needs the name field.
    LongEraseFile(PlatformName(f), f.name);
  } else {
    ShortEraseFile(f.name);
  }
}

void FileLayer::EraseFile(TextFile& f) {
  if (IsLong(kEraseFile)) {
    LongEraseFile(PlatformName(f), f.name);
  } else {
    ShortEraseFile(f.name);
  }
}

void FileLayer::LongEraseFile(const std::string& platform_name, const std::string& name_field) {
  io_result_ = 0;
  std::string name = platform_name;
  platform::Regs r;
  r.ax = 0x7141;
  // SI 0 turns wildcard matching off, so a name stands for one file.
  r.si = 0;
  r.ds_dx = name.data();
  dos_.Int21(r);
  if (r.carry && r.ax == platform::kUnsupported) {
    RevertToShortName(kEraseFile);
    ShortEraseFile(name_field);
    return;
  }
  if (r.carry) io_result_ = r.ax;
}

void FileLayer::ShortEraseFile(const std::string& name_field) {
  io_result_ = 0;
  std::string name = name_field;
  platform::Regs r;
  r.ax = 0x4100;
  r.ds_dx = name.data();
  dos_.Int21(r);
  if (r.carry) io_result_ = r.ax;
}

// --- The directory search ---

void FileLayer::FindFirst(std::string_view name, std::uint8_t mask, FindRecord& rec) {
  // The search depends on a feature bit, not on a table entry as open and erase do, and it reports
  // through last_dos_error_ instead of io_result_.
  if (!(features_ & kFindFeature)) {
    ShortFindFirst(name, mask, rec);
    return;
  }
  last_dos_error_ = 0;
  std::string z(name);
  unsigned char data[find_data::kSize] = {};
  platform::Regs r;
  r.ax = 0x714E;
  r.set_cl(mask);
  r.set_ch(0);
  // SI 1 asks for times in the DOS date and time format, which fits the 32 bits read below.
  r.si = 1;
  r.ds_dx = z.data();
  r.es_di = data;
  dos_.Int21(r);
  if (r.carry && r.ax == platform::kUnsupported) {
    // Clearing the bit sends later searches straight to the short service and also stops FindClose
    // from calling the platform.
    features_ = static_cast<std::uint16_t>(features_ & ~kFindFeature);
    ShortFindFirst(name, mask, rec);
    return;
  }
  if (r.carry) {
    last_dos_error_ = r.ax;
    return;
  }
  // The search stays open on the platform until FindClose gets this record. On failure the record
  // is left as it was.
  rec.search_handle = r.ax;
  rec.attribute = data[find_data::kAttributes];
  rec.time = platform::Get32(data + find_data::kLastWriteTime);
  rec.size = platform::Get32(data + find_data::kSizeLow);
  rec.name = platform::TextAt(data + find_data::kLongName,
                              std::min(find_data::kLongNameField, kMaxString));
}

void FileLayer::ShortFindFirst(std::string_view name, std::uint8_t mask, FindRecord& rec) {
  std::string z = Cut(name, kNameField);
  unsigned char area[dta::kSize] = {};
  platform::Regs r;
  r.ax = 0x4E00;
  r.cx = mask;
  r.ds_dx = z.data();
  r.es_di = area;
  dos_.Int21(r);
  if (r.carry) {
    last_dos_error_ = r.ax;
    return;
  }
  // The short search keeps its state in these reserved bytes and has no handle, so search_handle
  // is not touched.
  std::memcpy(rec.reserved.data(), area, rec.reserved.size());
  rec.attribute = area[dta::kAttribute];
  rec.time = platform::Get32(area + dta::kTime);
  rec.size = platform::Get32(area + dta::kFileSize);
  rec.name = platform::TextAt(area + dta::kName, dta::kNameLength);
  last_dos_error_ = 0;
}

void FileLayer::FindClose(FindRecord& rec) {
  // Handles below 5 are not searches. A closed record holds 0, so closing it again does nothing.
  if (!(features_ & kFindFeature) || rec.search_handle < 5) return;
  platform::Regs r;
  r.ax = 0x71A1;
  r.bx = rec.search_handle;
  dos_.Int21(r);
  if (!r.carry) {
    // Other failures are not reported and leave the handle in the record.
    rec.search_handle = 0;
  } else if (r.ax == platform::kUnsupported) {
    features_ = static_cast<std::uint16_t>(features_ & ~kFindFeature);
  }
}

}  // namespace webtrawl::lfn
