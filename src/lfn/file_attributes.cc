// File attributes and time stamps.
#include <array>

#include "lfn/file_layer.h"
#include "platform/dos_layouts.h"

namespace webtrawl::lfn {
namespace {

// Packs a DOS date and time as the calls return them, date in DX and time in CX: 5A21h and 6000h
// make 5A216000h. The date is on top, so a later stamp is the larger number.
std::uint32_t Stamp(const platform::Regs& r) {
  return static_cast<std::uint32_t>(r.dx) << 16 | r.cx;
}

}  // namespace

// --- Attributes ---

void FileLayer::GetAttributes(const BinaryFile& f, std::uint16_t& attributes) {
  // RefOf brings both kinds of file to a FileRef, so the work is written once, in the overload
  // that takes one.
  GetAttributes(RefOf(f), attributes);
}

void FileLayer::GetAttributes(const TextFile& f, std::uint16_t& attributes) {
  GetAttributes(RefOf(f), attributes);
}

// Asks by the long name, or by the short one when this operation is not in long mode. After a
// failure `attributes` is 0 and last_dos_error_ holds the DOS code.
void FileLayer::GetAttributes(const FileRef& f, std::uint16_t& attributes) {
  if (!IsLong(kGetAttributes)) return ShortGetAttributes(f, attributes);
  last_dos_error_ = 0;
  attributes = 0;
  // The registers need a writable, zero-terminated name, and `f` is const; the copy must live
  // until Int21 returns.
  std::string name = f.platform_name;
  platform::Regs r;
  r.ax = 0x7143;
  r.set_bl(0);
  r.ds_dx = name.data();
  Int21(r);
  // A system without the long-name call is no error for the caller: the same request goes out
  // again in its short form. This test has to come before the general one, which would report it.
  if (r.carry && r.ax == platform::kUnsupported) {
    RevertToShortName(kGetAttributes);
    return ShortGetAttributes(f, attributes);
  }
  if (r.carry) {
    last_dos_error_ = r.ax;
    return;
  }
  attributes = r.cx;
}

// Same contract as the long form, but takes name_field and function 43h, and has nothing further
// to fall back on.
void FileLayer::ShortGetAttributes(const FileRef& f, std::uint16_t& attributes) {
  last_dos_error_ = 0;
  attributes = 0;
  std::string name = f.name_field;
  platform::Regs r;
  r.ax = 0x4300;
  r.ds_dx = name.data();
  Int21(r);
  if (r.carry) {
    last_dos_error_ = r.ax;
    return;
  }
  attributes = r.cx;
}

void FileLayer::SetAttributes(const BinaryFile& f, std::uint16_t attributes) {
  SetAttributes(RefOf(f), attributes);
}

void FileLayer::SetAttributes(const TextFile& f, std::uint16_t attributes) {
  SetAttributes(RefOf(f), attributes);
}

void FileLayer::SetAttributes(const FileRef& f, std::uint16_t attributes) {
  if (!IsLong(kSetAttributes)) return ShortSetAttributes(f, attributes);
  last_dos_error_ = 0;
  std::string name = f.platform_name;
  platform::Regs r;
  r.ax = 0x7143;
  // BL chooses the action of function 7143h: 0 reads the attributes, 1 sets them, 3 sets the time
  // of the last write.
  r.set_bl(1);
  r.cx = attributes;
  r.ds_dx = name.data();
  Int21(r);
  if (r.carry && r.ax == platform::kUnsupported) {
    RevertToShortName(kSetAttributes);
    return ShortSetAttributes(f, attributes);
  }
  if (r.carry) last_dos_error_ = r.ax;
}

void FileLayer::ShortSetAttributes(const FileRef& f, std::uint16_t attributes) {
  last_dos_error_ = 0;
  std::string name = f.name_field;
  platform::Regs r;
  r.ax = 0x4301;
  r.cx = attributes;
  r.ds_dx = name.data();
  Int21(r);
  if (r.carry) last_dos_error_ = r.ax;
}

// --- Time stamps ---

void FileLayer::GetTimeStamp(const BinaryFile& f, std::uint32_t& time) {
  GetTimeStamp(RefOf(f), time);
}

void FileLayer::GetTimeStamp(const TextFile& f, std::uint32_t& time) {
  GetTimeStamp(RefOf(f), time);
}

// Works on the open handle, not on a name. The long form takes two calls: 71A6h fills `info` with
// the file's data, then 71A7h turns the 64-bit write time in it into DOS date and time.
void FileLayer::GetTimeStamp(const FileRef& f, std::uint32_t& time) {
  if (!IsLong(kGetTimeStamp)) return ShortGetTimeStamp(f, time);
  last_dos_error_ = 0;
  time = 0;
  std::array<unsigned char, platform::file_info::kSize> info{};
  platform::Regs r;
  r.ax = 0x71A6;
  r.bx = f.handle;
  r.ds_dx = info.data();
  Int21(r);
  if (!r.carry) {
    // Cleared so that nothing returned by the first call is passed to the second.
    r = {};
    r.ax = 0x71A7;
    r.set_bl(0);
    r.ds_si = info.data() + platform::file_info::kLastWriteTime;
    Int21(r);
  }
  // Judges whichever call came last: if the first failed, the second was skipped and `r` still
  // holds its error.
  if (r.carry && r.ax == platform::kUnsupported) {
    RevertToShortName(kGetTimeStamp);
    return ShortGetTimeStamp(f, time);
  }
  if (r.carry) {
    last_dos_error_ = r.ax;
    return;
  }
  time = Stamp(r);
}

namespace {

FileIdentity IdentityIn(const unsigned char* data) {
  namespace info = platform::file_info;
  FileIdentity id;
  id.volume = platform::Get32(data + info::kVolumeSerial);
  // Widened before the shift, since the high half would not fit in 32 bits: high 1 and low 2 make
  // 100000002h.
  id.index = std::uint64_t{platform::Get32(data + info::kIndexHigh)} << 32 |
             platform::Get32(data + info::kIndexLow);
  id.size = std::uint64_t{platform::Get32(data + info::kSizeHigh)} << 32 |
            platform::Get32(data + info::kSizeLow);
  // Kept in full, finer than the two-second steps of a DOS time stamp.
  id.last_write = platform::Get64(data + info::kLastWriteTime);
  return id;
}

}  // namespace

// Fills `id` from the open handle; on false `id` is untouched. There is no short form to fall back
// on.
bool FileLayer::Identify(const BinaryFile& f, FileIdentity& id) {
  if (f.mode != FileMode::kInOut) return false;
  std::array<unsigned char, platform::file_info::kSize> data{};
  platform::Regs r;
  r.ax = 0x71A6;
  r.bx = f.handle;
  r.ds_dx = data.data();
  // Goes to dos_ directly and leaves last_dos_error_ alone, so the return value is the only sign
  // of failure.
  dos_.Int21(r);
  if (r.carry) return false;
  id = IdentityIn(data.data());
  return true;
}

void FileLayer::ShortGetTimeStamp(const FileRef& f, std::uint32_t& time) {
  last_dos_error_ = 0;
  time = 0;
  platform::Regs r;
  r.ax = 0x5700;
  r.bx = f.handle;
  Int21(r);
  if (r.carry) {
    last_dos_error_ = r.ax;
    return;
  }
  time = Stamp(r);
}

void FileLayer::SetTimeStamp(const BinaryFile& f, std::uint32_t time) {
  SetTimeStamp(RefOf(f), time);
}

void FileLayer::SetTimeStamp(const TextFile& f, std::uint32_t time) {
  SetTimeStamp(RefOf(f), time);
}

// The long form finds the file by name, the short one by its handle, so the fallback needs `f` to
// be open.
void FileLayer::SetTimeStamp(const FileRef& f, std::uint32_t time) {
  if (!IsLong(kSetTimeStamp)) return ShortSetTimeStamp(f, time);
  last_dos_error_ = 0;
  std::string name = f.platform_name;
  platform::Regs r;
  r.ax = 0x7143;
  r.set_bl(3);
  // The reverse of Stamp, except that this call takes the date in DI: 5A216000h gives DI 5A21h and
  // CX 6000h.
  r.di = static_cast<std::uint16_t>(time >> 16);
  r.cx = static_cast<std::uint16_t>(time);
  r.ds_dx = name.data();
  Int21(r);
  if (r.carry && r.ax == platform::kUnsupported) {
    RevertToShortName(kSetTimeStamp);
    return ShortSetTimeStamp(f, time);
  }
  if (r.carry) last_dos_error_ = r.ax;
}

void FileLayer::ShortSetTimeStamp(const FileRef& f, std::uint32_t time) {
  last_dos_error_ = 0;
  platform::Regs r;
  r.ax = 0x5701;
  r.bx = f.handle;
  r.cx = static_cast<std::uint16_t>(time);
  // Function 5701h takes the date in DX, where 5700h returns it.
  r.dx = static_cast<std::uint16_t>(time >> 16);
  Int21(r);
  if (r.carry) last_dos_error_ = r.ax;
}

}  // namespace webtrawl::lfn
