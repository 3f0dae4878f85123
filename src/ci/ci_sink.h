// The console's sink for the checker's run inside webtrawl-ci: the report goes, unchanged, to
// each of the places it is asked for (standard output, a file, or nowhere when another format
// takes standard output); a pause never reads (a pipeline has no one to press Enter); and the end
// of the program is where webtrawl-ci writes its result and picks its exit status.
#ifndef WEBTRAWL_CI_CI_SINK_H_
#define WEBTRAWL_CI_CI_SINK_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/console.h"

namespace webtrawl::ci {

class CiSink final : public ConsoleSink {
 public:
  // What the program ends with: the exit status and the whole text for standard error.
  struct Ending {
    int status = 0;
    std::string error_text;
  };
  // Called once, at the end, with the checker's exit status and its line for standard error.
  using EndFunction = std::function<Ending(int status, std::string_view error_line)>;

  // Ends through `terminal` (which must outlive the sink: its Exit ends the process) with what
  // `end` says. The report goes nowhere until AddReportTarget.
  CiSink(ConsoleSink& terminal, EndFunction end) : terminal_(terminal), end_(std::move(end)) {}

  // The report is also written to `fd`; `name` is the file's name for the fault line, empty for
  // standard output.
  void AddReportTarget(int fd, std::string name) { targets_.push_back({fd, std::move(name)}); }

  // Holds the bytes and writes them out (write_out.h: a descriptor that would block is waited
  // on) once 64 KiB are held.
  bool Write(std::string_view bytes) override;
  bool Flush() override;
  // "cannot write the report: " and the system's text (" to \"NAME\"" before the colon for a
  // file), or empty for a reader of standard output that has gone away.
  std::string Fault() const override;
  // The last whole line of the report written so far, without its line end (at most its first
  // 4 KiB), whether or not the report goes anywhere: the checker's line about the fault before
  // its help screen.
  const std::string& last_line() const { return last_line_; }
  // Always the end of the input, so the console never asks again.
  bool ReadLine() override { return false; }
  // Writes the end's text on standard error and ends the process through the terminal.
  [[noreturn]] void Exit(int status, std::string_view error_line) override;

 private:
  struct Target {
    int fd;
    std::string name;
  };
  ConsoleSink& terminal_;
  EndFunction end_;
  std::vector<Target> targets_;
  std::string buffer_;
  std::string line_;  // the line being written
  std::string last_line_;
  int error_ = 0;
  std::string failed_name_;
};

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_CI_SINK_H_
