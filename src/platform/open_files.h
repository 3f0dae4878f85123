// The handle table of a back end of the DOS services. Handles 0 to 2 are standard input, output
// and error and are never in the table; an opened file gets the lowest free handle from 5 up, and
// its handle is free again once its record is no longer open.
//
// `File` is the back end's record of an open file: it has `bool open` and `FileKind kind` (as an
// OpenFileState has them) with whatever the system needs besides, and `void Release() const`,
// which closes what the system holds for it. What is still open when the table goes is released.
#ifndef WEBTRAWL_PLATFORM_OPEN_FILES_H_
#define WEBTRAWL_PLATFORM_OPEN_FILES_H_

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/dos_back_end.h"

namespace webtrawl::platform {

// What a handle reads and writes: a file, the null device, or (for handles 0 to 2 only, never for
// a name) the console and standard input.
enum class FileKind { kFile, kNull, kStandard };

// What a back end keeps of an open file besides what the system holds for it.
struct OpenFileState {
  FileKind kind = FileKind::kFile;
  int access = 2;  // 0 read, 1 write, 2 both
  bool open = false;
  // A file open for reading only that gave fewer bytes than asked is at its end: the next read
  // answers 0 without asking the system again, until a seek moves it.
  bool at_end = false;
};

template <class File>
class OpenFiles {
 public:
  static constexpr std::uint16_t kFirst = 5;

  OpenFiles() = default;
  ~OpenFiles() {
    for (const File& file : files_) {
      if (file.open) file.Release();
    }
  }
  OpenFiles(const OpenFiles&) = delete;
  OpenFiles& operator=(const OpenFiles&) = delete;

  // The open file under `handle`; nullptr for any other handle, 0 to 4 included.
  File* Find(std::uint16_t handle) {
    if (handle < kFirst) return nullptr;
    const std::size_t index = handle - kFirst;
    if (index >= files_.size() || !files_[index].open) return nullptr;
    return &files_[index];
  }

  // Holds `file` (marked open) under the lowest free handle and answers that handle in AX. When
  // every handle is taken, the file is released and the call fails with 4.
  bool Add(Regs& r, File file) {
    file.open = true;
    std::size_t index = 0;
    while (index < files_.size() && files_[index].open) ++index;
    if (index + kFirst > 0xFFFF) {
      file.Release();
      Fail(r, kTooManyOpenFiles);
      return false;
    }
    if (index == files_.size()) files_.emplace_back();
    files_[index] = file;
    r.ax = static_cast<std::uint16_t>(index + kFirst);
    Succeed(r);
    return true;
  }

 private:
  std::vector<File> files_;  // handle kFirst + index
};

// The open file that BX names, for a call that also serves handles 0 to 2 (for which `file` is
// nullptr). False, with the call failed with 6, when BX is neither.
template <class File>
bool FindHandle(Regs& r, OpenFiles<File>& files, File*& file) {
  file = r.bx < 3 ? nullptr : files.Find(r.bx);
  if (r.bx < 3 || file != nullptr) return true;
  Fail(r, kBadHandle);
  return false;
}

// The file that 3Fh or 40h moves CX bytes of DS:DX to or from: `standard` (made the console's)
// for handles 0 to 2, the open file for any other. Nullptr, with the call failed, for a handle
// that is neither (6) or for bytes to move and no buffer (5).
template <class File>
File* TransferFile(Regs& r, OpenFiles<File>& files, File& standard) {
  standard.kind = FileKind::kStandard;
  File* file = r.bx < 3 ? &standard : files.Find(r.bx);
  if (file == nullptr) {
    Fail(r, kBadHandle);
  } else if (r.cx != 0 && r.ds_dx == nullptr) {
    Fail(r, kAccessDenied);
    file = nullptr;
  }
  return file;
}

// 4400h: DX (and AX) = 80D3h for handles 0 to 2, 8084h for the null device, 0002h for a file;
// 6 for a handle that is not open.
template <class File>
void AnswerDeviceInfo(Regs& r, OpenFiles<File>& files) {
  File* file = nullptr;
  if (!FindHandle(r, files, file)) return;
  switch (file == nullptr ? FileKind::kStandard : file->kind) {
    case FileKind::kStandard:
      r.dx = 0x80D3;
      break;
    case FileKind::kNull:
      r.dx = 0x8084;
      break;
    case FileKind::kFile:
      r.dx = 0x0002;
      break;
  }
  r.ax = r.dx;
  Succeed(r);
}

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_OPEN_FILES_H_
