// A file opened for reading alone, by the DOS name the services would open: the name mapped as
// the back end maps it (dos_path.h on POSIX, win32_path.h on Windows), so that a thread of its
// own reads the very file the run would open through the services. Made for threads other than
// the one that calls the services: it keeps no state beside its own handle.
#ifndef WEBTRAWL_PLATFORM_READ_ONLY_FILE_H_
#define WEBTRAWL_PLATFORM_READ_ONLY_FILE_H_

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace webtrawl::platform {

// What 71A6h tells of a file: the volume, the file's index on it, its size and its last-write
// time (a 64-bit file time), with the same values the services give of the same file.
struct FileIdentity {
  std::uint32_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::uint64_t last_write = 0;
};

class ReadOnlyFile {
 public:
  ReadOnlyFile() = default;
  ~ReadOnlyFile();  // closes the file
  ReadOnlyFile(const ReadOnlyFile&) = delete;
  ReadOnlyFile& operator=(const ReadOnlyFile&) = delete;

  // Opens the regular file `name` names (closing any file open before). The name is looked at
  // before anything is opened, and only a regular file is: a directory, FIFO, socket or device
  // is never opened, so that nothing waits or acts on its opening. False, with nothing open,
  // for such a name, for a missing file, for the null device and the empty name, for a name the
  // services fail by its form (another drive on POSIX, a control character), and when the
  // system refuses the open (no descriptor left, no permission).
  bool Open(std::string_view name);

  // Reads up to `max` bytes into `dst` in one system read: the count read, 0 at the end of the
  // file, -1 when the read fails. A count below `max` is the end, as the services read it.
  std::ptrdiff_t Read(char* dst, std::size_t max);

  // The identity of the open file, taken from the open file itself when it was opened.
  const FileIdentity& identity() const { return identity_; }

  bool is_open() const { return open_; }
  void Close();

 private:
  bool open_ = false;
  std::intptr_t handle_ = -1;  // a descriptor on POSIX, a HANDLE on Windows
  FileIdentity identity_;
};

// The identity of what `name` names now (a symbolic link followed), without reading it: a
// directory or special file too. False when nothing stands under the name, or it cannot be looked
// at; the null device and the empty name are nothing.
bool IdentifyName(std::string_view name, FileIdentity& id);

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_READ_ONLY_FILE_H_
