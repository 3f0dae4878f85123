// An output file that is written whole or not at all, and that never writes through what stands
// under its name: the text goes to a new temporary file beside it, which takes the name only when
// it is committed. A reader of the name sees the old file or the new one, never a part; a
// symbolic link under the name is replaced, not followed.
#ifndef WEBTRAWL_CI_REPLACING_FILE_H_
#define WEBTRAWL_CI_REPLACING_FILE_H_

#include <string>
#include <string_view>

namespace webtrawl::ci {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;
  ReplacingFile(ReplacingFile&& other) noexcept;
  // Removes the temporary file when it was not committed.
  ~ReplacingFile();

  // Creates the temporary file "NAME.tmp-PID-N" (the first N that is free), readable as the
  // umask allows. Returns false with the system's text in `error`.
  bool Open(const std::string& name, std::string& error);
  // The temporary file's descriptor, or -1 before Open and after Commit.
  int fd() const { return fd_; }
  const std::string& name() const { return name_; }
  // Writes `bytes` whole. Returns false with the system's text in `error`.
  bool Write(std::string_view bytes, std::string& error);
  // Closes the temporary file and renames it to the name. On a failure of either the temporary
  // file is removed, and false returned with the system's text in `error`.
  bool Commit(std::string& error);
  // Closes and removes the temporary file; the name keeps what it had.
  void Abandon();

 private:
  std::string name_;
  std::string temporary_;
  int fd_ = -1;
};

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_REPLACING_FILE_H_
