/*
 * Sorts DOS interrupt calls by the service number in AH, and long-name calls (AH 71h) by AL, to
 * operations shared by both families. Each branch turns the two register layouts into the same
 * arguments, and what is not handled fails with kUnsupported, which tells a caller to fall back.
 * It also keeps the command tail, the environment block and the set of open search handles.
 */
#include "platform/dos_back_end.h"

#include <utility>

namespace webtrawl::platform {

namespace {

constexpr std::uint16_t kFirstSearchHandle = 0x100;

}  // namespace

void DosBackEnd::Int2F(Regs& r) {
  if (r.ax == 0x160A) {
    r.ax = 0;
    r.bx = 0x0400;
    Succeed(r);
    return;
  }
  Fail(r, kUnsupported);
}

void DosBackEnd::Int21(Regs& r) {
  switch (r.ah()) {
    case 0x0E:
      SelectDrive(r);
      return;
    case 0x19:
      CurrentDrive(r);
      return;
    case 0x30:
      r.ax = 0x0A07;
      Succeed(r);
      return;
    case 0x39:
    case 0x3A:
    case 0x3B:
      Directory(r, r.ah());
      return;
    case 0x3C:
      // Classic create has no access argument, so read and write access (2) is given; an existing
      // file is emptied.
      Open(r, r.ds_dx, 2, kActionCreate | kActionTruncate, r.cx);
      return;
    case 0x3D:
      // The mask keeps the access bits of AL and drops the sharing and inheritance bits above
      // them.
      Open(r, r.ds_dx, r.al() & 0x07, kActionOpen, 0);
      return;
    case 0x3E:
      Close(r);
      return;
    case 0x3F:
      Read(r);
      return;
    case 0x40:
      Write(r);
      return;
    case 0x41:
      Erase(r);
      return;
    case 0x42:
      Seek(r);
      return;
    case 0x43:
      if (r.al() <= 1) {
        Attributes(r, r.al());
        return;
      }
      break;
    case 0x44:
      if (r.al() == 0) {
        DeviceInfo(r);
        return;
      }
      break;
    case 0x47:
      CurrentDir(r, false);
      return;
    case 0x4E:
      FindShort(r);
      return;
    case 0x56:
      Rename(r);
      return;
    case 0x57:
      if (r.al() <= 1) {
        HandleTime(r);
        return;
      }
      break;
    case 0x71:
      LongNameService(r);
      return;
    default:
      break;
  }
  Fail(r, kUnsupported);
}

void DosBackEnd::LongNameService(Regs& r) {
  switch (r.al()) {
    case 0x39:
    case 0x3A:
    case 0x3B:
      Directory(r, r.al());
      return;
    case 0x41:
      Erase(r);
      return;
    case 0x43:
      // The subfunction is in BL here, not in AL as in service 43h; others leave the switch and
      // fail below.
      if (r.bl() <= 1 || r.bl() == 3 || r.bl() == 4) {
        Attributes(r, r.bl());
        return;
      }
      break;
    case 0x47:
      CurrentDir(r, true);
      return;
    case 0x4E:
      FindLong(r);
      return;
    case 0x56:
      Rename(r);
      return;
    case 0x60:
      if (r.cl() <= 2) {
        PathForm(r);
        return;
      }
      break;
    case 0x6C:
      // This call has its path in DS:SI, its action in DX and the attributes in CX.
      Open(r, r.ds_si, r.bl() & 0x07, r.dx, r.cx);
      return;
    case 0xA1:
      CloseSearch(r);
      return;
    case 0xA6:
      HandleInfo(r);
      return;
    case 0xA7:
      if (r.bl() <= 1) {
        FileTimeConvert(r);
        return;
      }
      break;
    default:
      break;
  }
  Fail(r, kUnsupported);
}

std::string DosBackEnd::CommandTail() const {
  return tail_;
}

std::string DosBackEnd::EnvironmentBlock() const {
  return environment_block_;
}

void DosBackEnd::SetCommandTail(std::string tail) {
  tail_ = std::move(tail);
}

void DosBackEnd::AddVariable(std::string_view entry) {
  environment_block_ += entry;
  environment_block_ += '\0';
}

// Has to follow the last AddVariable: the first zero ends the list of variables, the word 1 (low
// byte first) counts the strings after it, and the program path is that string.
void DosBackEnd::EndEnvironment(std::string_view program_path) {
  environment_block_ += '\0';
  environment_block_ += '\1';
  environment_block_ += '\0';
  environment_block_ += program_path;
  environment_block_ += '\0';
}

std::uint16_t DosBackEnd::TakeSearchHandle() {
  // Finds the lowest free handle, which relies on searches_ running in ascending order: with
  // 0x100, 0x101 and 0x103 open, the loop stops at 0x103 and gives 0x102.
  std::uint16_t handle = kFirstSearchHandle;
  for (std::uint16_t open : searches_) {
    if (open != handle) break;
    // All handles are taken; 0 says so, and the increment would wrap.
    if (handle == 0xFFFF) return 0;
    ++handle;
  }
  searches_.insert(handle);
  return handle;
}

void DosBackEnd::CloseSearch(Regs& r) {
  // A handle that was not open, or was closed before, is an error.
  if (searches_.erase(r.bx) == 0) return Fail(r, kBadHandle);
  Succeed(r);
}

}  // namespace webtrawl::platform
