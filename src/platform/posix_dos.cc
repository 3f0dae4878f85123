#include "platform/posix_dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/dos_error.h"
#include "platform/dos_time.h"
#include "platform/output_name.h"
#include "platform/posix_entry.h"

namespace webtrawl::platform {

namespace {

int OpenFlags(int access) {
  switch (access) {
    case 0:
      return O_RDONLY;
    case 1:
      return O_WRONLY;
    default:
      return O_RDWR;
  }
}

// The 71A6h information of what `st` describes.
void FillFileInformation(unsigned char* info, const struct stat& st) {
  std::memset(info, 0, file_info::kSize);
  const auto size = static_cast<std::uint64_t>(st.st_size);
  const auto index = static_cast<std::uint64_t>(st.st_ino);
  Put32(info + file_info::kAttributes, AttributesOf(st));
  Put64(info + file_info::kCreationTime, FileTimeOf(st.st_mtim));
  Put64(info + file_info::kAccessTime, FileTimeOf(st.st_atim));
  Put64(info + file_info::kLastWriteTime, FileTimeOf(st.st_mtim));
  Put32(info + file_info::kVolumeSerial, static_cast<std::uint32_t>(st.st_dev));
  Put32(info + file_info::kSizeHigh, static_cast<std::uint32_t>(size >> 32));
  Put32(info + file_info::kSizeLow, static_cast<std::uint32_t>(size));
  Put32(info + file_info::kLinks, static_cast<std::uint32_t>(st.st_nlink));
  Put32(info + file_info::kIndexHigh, static_cast<std::uint32_t>(index >> 32));
  Put32(info + file_info::kIndexLow, static_cast<std::uint32_t>(index));
}

}  // namespace

PosixDos::PosixDos(Console& console, std::vector<std::string> args, std::string program_path,
                   std::vector<std::string> environment)
    : console_(console), program_path_(program_path) {
  std::string tail;
  for (const std::string& arg : args) {
    if (!tail.empty()) tail += ' ';
    if (arg.find(' ') != std::string::npos) {
      tail += '"' + arg + '"';
    } else {
      tail += arg;
    }
  }
  SetCommandTail(std::move(tail));
  for (const std::string& entry : environment) AddVariable(entry);
  EndEnvironment(ToDos(Absolute(program_path, CurrentDirectory())));
}

std::unique_ptr<DosServices> PosixDos::ForAnotherThread() const {
  auto other = std::make_unique<PosixDos>(console_, std::vector<std::string>{}, program_path_,
                                          std::vector<std::string>{});
  other->long_search_aliases_ = long_search_aliases_;
  other->set_page_test(page_test());
  return other;
}

void PosixDos::OpenFile::Release() const {
  if (fd >= 0) ::close(fd);
}

void PosixDos::Int21(Regs& r) {
  if (r.ax != 0x71A1) probe_fresh_ = std::exchange(probe_.ready, false);
  DosBackEnd::Int21(r);
}

// Only C: is there, and it stays current.
void PosixDos::SelectDrive(Regs& r) {
  r.set_al(3);
  Succeed(r);
}

void PosixDos::CurrentDrive(Regs& r) {
  r.set_al(2);
  Succeed(r);
}

void PosixDos::Open(Regs& r, const void* name_ptr, int access, int action,
                    std::uint16_t attributes) {
  std::string name;
  if (!ReadName(name_ptr, name)) return Fail(r, kAccessDenied);
  if (access > 2) return Fail(r, kBadAccessCode);
  int existing = action & 0x0F;
  if ((action & ~(0x0F | kActionCreate)) != 0 || existing > kActionTruncate || action == 0) {
    return Fail(r, kInvalidFunction);
  }
  PosixName pn = ToPosix(name);
  if (pn.error != 0) return Fail(r, pn.error);
  if (pn.null_device) {
    OpenFile device;
    device.kind = Kind::kNull;
    device.access = access;
    if (files_.Add(r, device)) r.cx = 1;
    return;
  }
  // Look before opening: opening a FIFO or a device node could wait or act on the device. The
  // name may change between the look and the open, so the open itself neither truncates nor
  // follows a link to create: what it opened is checked first, and only a regular file is cut.
  const char* path = pn.path.c_str();
  struct stat st;
  int flags = OpenFlags(access) | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  bool truncate = false;
  std::uint16_t taken;
  const bool probed = probe_fresh_ && probe_.path == pn.path;
  if (probed) st = probe_.st;
  if (probed || ::stat(path, &st) == 0) {
    if (!S_ISREG(st.st_mode)) return Fail(r, kAccessDenied);
    if (existing == 0) return Fail(r, kFileExists);
    truncate = existing == kActionTruncate;
    if ((access != 0 || truncate) && IsReadOnly(st)) return Fail(r, kAccessDenied);
    if (truncate && OutputRefused(pn.path, page_test_)) return Fail(r, kAccessDenied);
    taken = truncate ? 3 : 1;
  } else if (errno == ENOENT && (action & kActionCreate) != 0) {
    // O_EXCL also refuses a dangling symbolic link instead of creating its target.
    flags |= O_CREAT | O_EXCL;
    taken = 2;
  } else {
    return Fail(r, DosError(errno, pn.path));
  }
  mode_t mode = (attributes & 0x01) != 0 ? 0444 : 0666;
  int fd = ::open(path, flags, mode);
  if (fd < 0) {
    // A name that stat could not follow but that stands there (a dangling link) is no file to
    // open or truncate; only a create of a new file is told that the name is taken.
    if (errno == EEXIST && existing != 0) return Fail(r, kAccessDenied);
    return Fail(r, DosError(errno, pn.path));
  }
  // What was opened decides, whatever the look before it saw.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      ((access != 0 || truncate) && IsReadOnly(st)) || (truncate && st.st_nlink > 1) ||
      (truncate && ::ftruncate(fd, 0) != 0)) {
    ::close(fd);
    return Fail(r, kAccessDenied);
  }
  OpenFile file;
  file.fd = fd;
  file.access = access;
  if (files_.Add(r, file)) r.cx = taken;
}

void PosixDos::Close(Regs& r) {
  if (r.bx < 3) return Succeed(r);
  OpenFile* file = files_.Find(r.bx);
  if (file == nullptr) return Fail(r, kBadHandle);
  int fd = file->fd;
  *file = OpenFile();
  if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) return Fail(r, DosError(errno, ""));
  Succeed(r);
}

void PosixDos::Read(Regs& r) {
  OpenFile standard;
  OpenFile* file = TransferFile(r, files_, standard);
  if (file == nullptr) return;
  if (file->access == 1) return Fail(r, kAccessDenied);
  char* buffer = static_cast<char*>(r.ds_dx);
  std::size_t done = 0;
  if (file->kind == Kind::kNull) {
    // The null device is always at its end.
  } else if (file->kind == Kind::kStandard) {
    console_.Flush();
    while (r.cx != 0) {
      ssize_t n = ::read(0, buffer, r.cx);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail(r, DosError(errno, ""));
      done = static_cast<std::size_t>(n);
      break;
    }
  } else {
    // One read: fewer bytes than asked mean the end of the file, which the next call then meets
    // with 0, so filling the block with a second read would only cost a system call per file.
    while (r.cx != 0 && !file->at_end) {
      ssize_t n = ::read(file->fd, buffer, r.cx);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) return Fail(r, DosError(errno, ""));
      done = static_cast<std::size_t>(n);
      file->at_end = file->access == 0 && done < r.cx;
      break;
    }
  }
  r.ax = static_cast<std::uint16_t>(done);
  Succeed(r);
}

void PosixDos::Write(Regs& r) {
  OpenFile standard;
  OpenFile* file = TransferFile(r, files_, standard);
  if (file == nullptr) return;
  if (file->access == 0 && file->kind == Kind::kFile) return Fail(r, kAccessDenied);
  const char* buffer = static_cast<const char*>(r.ds_dx);
  if (file->kind == Kind::kStandard) {
    console_.Write(std::string_view(buffer, r.cx));
  } else if (file->kind == Kind::kFile) {
    if (r.cx == 0) {
      off_t at = ::lseek(file->fd, 0, SEEK_CUR);
      if (at < 0 || ::ftruncate(file->fd, at) != 0) return Fail(r, DosError(errno, ""));
    }
    std::size_t done = 0;
    while (done < r.cx) {
      ssize_t n = ::write(file->fd, buffer + done, r.cx - done);
      if (n < 0 && errno == EINTR) continue;
      // A full disk is no error in DOS: the count comes back short, and the text file layer
      // makes that its own "short write".
      if (n < 0 && (errno == ENOSPC || errno == EDQUOT)) break;
      if (n < 0) return Fail(r, DosError(errno, ""));
      if (n == 0) break;
      done += static_cast<std::size_t>(n);
    }
    r.ax = static_cast<std::uint16_t>(done);
    return Succeed(r);
  }
  r.ax = r.cx;
  Succeed(r);
}

void PosixDos::Seek(Regs& r) {
  OpenFile* file = nullptr;
  if (!FindHandle(r, files_, file)) return;
  if (r.al() > 2) return Fail(r, kInvalidFunction);
  off_t at = 0;
  if (file != nullptr && file->kind == Kind::kFile) {
    static constexpr int kWhence[] = {SEEK_SET, SEEK_CUR, SEEK_END};
    at = ::lseek(file->fd, static_cast<off_t>(SeekDistance(r)), kWhence[r.al()]);
    if (at < 0) return Fail(r, DosError(errno, ""));
    file->at_end = false;
  }
  AnswerPlace(r, at);
}

void PosixDos::DeviceInfo(Regs& r) {
  AnswerDeviceInfo(r, files_);
}

void PosixDos::HandleTime(Regs& r) {
  OpenFile* file = nullptr;
  if (!FindHandle(r, files_, file)) return;
  bool is_file = file != nullptr && file->kind == Kind::kFile;
  if (r.al() == 1) {
    if (is_file) {
      timespec times[2] = {{0, UTIME_OMIT}, TimespecOf(r.dx, r.cx)};
      if (::futimens(file->fd, times) != 0) return Fail(r, DosError(errno, ""));
    }
    return Succeed(r);
  }
  timespec when = Now();
  struct stat st;
  if (is_file) {
    if (::fstat(file->fd, &st) != 0) return Fail(r, DosError(errno, ""));
    when = st.st_mtim;
  }
  DosStamp stamp = DosStampOf(when);
  r.cx = stamp.time;
  r.dx = stamp.date;
  Succeed(r);
}

void PosixDos::HandleInfo(Regs& r) {
  OpenFile* file = nullptr;
  if (!FindHandle(r, files_, file)) return;
  if (r.ds_dx == nullptr) return Fail(r, kAccessDenied);
  struct stat st = {};
  if (file != nullptr && file->kind == Kind::kFile) {
    if (::fstat(file->fd, &st) != 0) return Fail(r, DosError(errno, ""));
  } else {
    st.st_mode = S_IFCHR | 0666;
    st.st_mtim = st.st_atim = Now();
  }
  FillFileInformation(static_cast<unsigned char*>(r.ds_dx), st);
  Succeed(r);
}

void PosixDos::FileTimeConvert(Regs& r) {
  ConvertFileTime(
      r, [](std::uint64_t file_time) { return DosStampOf(TimespecOfFileTime(file_time)); },
      [](std::uint16_t date, std::uint16_t time, std::uint8_t centiseconds) {
        return FileTimeOf(TimespecOf(date, time, centiseconds));
      });
}

void PosixDos::Erase(Regs& r) {
  std::string name;
  if (!ReadName(r.ds_dx, name)) return Fail(r, kAccessDenied);
  PosixName pn = ToPosix(name);
  if (pn.error != 0) return Fail(r, pn.error);
  if (pn.null_device) return Fail(r, kAccessDenied);
  // Only a regular file standing under the name itself is erased. A device node, FIFO or socket
  // cannot be erased (as DOS cannot erase a device), nor a symbolic link: erasing one before a
  // create would put a new file where the link stood.
  struct stat st;
  if (::lstat(pn.path.c_str(), &st) != 0) return Fail(r, DosError(errno, pn.path));
  if (!S_ISREG(st.st_mode) || IsReadOnly(st)) return Fail(r, kAccessDenied);
  if (::unlink(pn.path.c_str()) != 0) return Fail(r, DosError(errno, pn.path));
  Succeed(r);
}

void PosixDos::Rename(Regs& r) {
  std::string old_name, new_name;
  if (!ReadName(r.ds_dx, old_name) || !ReadName(r.es_di, new_name)) {
    return Fail(r, kAccessDenied);
  }
  PosixName from = ToPosix(old_name), to = ToPosix(new_name);
  if (from.error != 0) return Fail(r, from.error);
  if (to.error != 0) return Fail(r, to.error);
  if (from.null_device || to.null_device) return Fail(r, kAccessDenied);
  struct stat st;
  if (::stat(from.path.c_str(), &st) != 0) return Fail(r, DosError(errno, from.path));
  // POSIX would replace an existing target; DOS keeps it and refuses.
  if (::lstat(to.path.c_str(), &st) == 0) return Fail(r, kFileExists);
  if (::rename(from.path.c_str(), to.path.c_str()) != 0) {
    return Fail(r, DosError(errno, to.path));
  }
  Succeed(r);
}

void PosixDos::Directory(Regs& r, int op) {
  std::string name;
  if (!ReadName(r.ds_dx, name)) return Fail(r, kAccessDenied);
  PosixName pn = ToPosix(name);
  if (pn.error != 0) return Fail(r, pn.error);
  if (pn.null_device) return Fail(r, op == 0x3B ? kPathNotFound : kAccessDenied);
  const char* path = pn.path.c_str();
  int result = op == 0x39 ? ::mkdir(path, 0777) : op == 0x3A ? ::rmdir(path) : ::chdir(path);
  if (result != 0) return Fail(r, DosError(errno, pn.path));
  Succeed(r);
}

void PosixDos::Attributes(Regs& r, int op) {
  std::string name;
  if (!ReadName(r.ds_dx, name)) return Fail(r, kAccessDenied);
  PosixName pn = ToPosix(name);
  if (pn.error != 0) return Fail(r, pn.error);
  if (op == 1 && (r.cx & 0x18) != 0) return Fail(r, kAccessDenied);
  struct stat st;
  if (pn.null_device) {
    st = {};
    st.st_mode = S_IFCHR | 0666;
    st.st_mtim = Now();
  } else if (::stat(pn.path.c_str(), &st) != 0) {
    return Fail(r, DosError(errno, pn.path));
  }
  bool device = pn.null_device;
  switch (op) {
    case 0:
      r.cx = AttributesOf(st);
      break;
    case 1:
      if (!device && ((r.cx & 0x01) != 0) != IsReadOnly(st)) {
        mode_t mode = st.st_mode & 07777;
        mode = (r.cx & 0x01) != 0 ? (mode & ~static_cast<mode_t>(0222)) : (mode | S_IWUSR);
        if (::chmod(pn.path.c_str(), mode) != 0) return Fail(r, DosError(errno, pn.path));
      }
      break;
    case 3:
      if (!device) {
        timespec times[2] = {{0, UTIME_OMIT}, TimespecOf(r.di, r.cx)};
        if (::utimensat(AT_FDCWD, pn.path.c_str(), times, 0) != 0) {
          return Fail(r, DosError(errno, pn.path));
        }
      }
      break;
    default: {  // 4: the last-write date and time
      DosStamp stamp = DosStampOf(st.st_mtim);
      r.cx = stamp.time;
      r.di = stamp.date;
      break;
    }
  }
  Succeed(r);
}

}  // namespace webtrawl::platform
