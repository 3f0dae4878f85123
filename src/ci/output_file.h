// A file that webtrawl-ci writes (its JSON result, a report in another format). No such file
// can destroy a page: a name that passes the checker's HTML test (it ends in ".htm" or "html"
// in any case), a symbolic link that leads to such a name, and a regular file with more than one
// hard link (another name of it may be a page) are refused before anything is created. What is
// written goes to a new file beside the one named and takes its place only at the end, so that a
// run that fails half way leaves the old file whole. An existing file that is not a regular file
// (a device such as /dev/full, a pipe) is written to directly.
#ifndef WEBTRAWL_CI_OUTPUT_FILE_H_
#define WEBTRAWL_CI_OUTPUT_FILE_H_

#include <filesystem>
#include <string>

namespace webtrawl::ci {

class OutputFile {
 public:
  enum class Opened {
    kOpen,     // fd() takes the bytes
    kRefused,  // the name is refused by the rule above; `error` says why
    kFailed,   // the file cannot be made; `error` is the system's text
  };

  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile() { Discard(); }

  // Checks `name` (relative to the current directory) and opens where its bytes go: the new file
  // beside it, made with the mode of the file it replaces (a new name: 0666 less the umask).
  Opened Open(const std::string& name, std::string& error);

  // The descriptor to write to, or -1 when not open.
  int fd() const { return fd_; }

  // Closes the descriptor and puts the new file in place of the one named. Returns empty, or the
  // system's text for what failed (the new file is then removed).
  std::string Commit();

  // Closes the descriptor and removes the new file, leaving the one named as it was.
  void Discard();

 private:
  int fd_ = -1;
  std::filesystem::path target_;     // the file named, its symbolic links followed
  std::filesystem::path temporary_;  // empty when writing to target_ directly
};

// Why `name` may not be an output file, by the rule above (platform::OutputRefused), in the words
// of webtrawl-ci's messages; empty when it may.
std::string RefusedOutputName(const std::string& name);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_OUTPUT_FILE_H_
