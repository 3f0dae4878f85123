// The console: the report on standard output and the pause line read from standard input.
//
// Output is buffered and written exactly as given; LineEnd() writes CR LF. The buffer is flushed
// before a pause reads its line and when the program ends. A test console keeps everything in
// memory and takes its pause lines from a given text.
//
// The program ends in one of two ways, both through the console, so that the list file is closed
// with every line written to it (the AtEnd actions) on either way:
// - EndProgram, the end the program decides on (the run is done, the help, a parameter error, a
//   missing root): exit status 0.
// - EndWithFault, a fault of the run itself: the report cannot be written (any write error on
//   standard output; a broken pipe as well, but without a line on standard error) or memory runs
//   out: one line on standard error saying what failed, exit status 1.
#ifndef WEBTRAWL_COMMON_CONSOLE_H_
#define WEBTRAWL_COMMON_CONSOLE_H_

#include <exception>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace webtrawl {

// What a test console throws where the program would end: the exit status, everything written to
// the report, and the line the program would write on standard error (empty when none). A test
// that does not expect the end fails on it as on any uncaught exception; one that does catches it
// (testing/program_end.h) and checks the status and the output.
class ProgramEnded : public std::exception {
 public:
  ProgramEnded(int status, std::string output, std::string error_line);
  const char* what() const noexcept override { return what_.c_str(); }

  int status;
  std::string output;
  std::string error_line;

 private:
  std::string what_;
};

class Console {
 public:
  // Writes to file descriptor `out_fd` and reads pause lines from `in_fd`.
  Console(int out_fd, int in_fd);
  // Keeps the output in memory (see Captured) and reads pause lines from `input`.
  explicit Console(std::string input = {});
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(std::string_view text);
  void Write(char c);
  void LineEnd();                         // "\r\n"
  void WriteLine(std::string_view text);  // text, then "\r\n"

  // Flushes, then reads and discards one line of standard input. Returns at once at the end of
  // the input (an empty file, the null device) or when it cannot be read, and at every later
  // pause.
  void ReadLine();

  // Writes out what is buffered. A write that fails ends the program through EndWithFault:
  // "cannot write the report: " and the system's text of the error, or no line for a broken pipe
  // (EPIPE; SIGPIPE must be ignored for the write to return it).
  void Flush();

  // Registers work that must be done before the program ends (closing the list file, so that
  // every line written to it reaches the disk). Runs in the order registered, once.
  void AtEnd(std::function<void()> action);

  // Ends the program: runs the AtEnd actions, flushes and exits with status 0 (a flush that fails
  // ends it through EndWithFault instead). A test console throws ProgramEnded with status 0.
  [[noreturn]] void EndProgram();

  // Ends the program after a fault of the run itself: runs the AtEnd actions that have not run,
  // flushes the report unless a write of it has failed, writes "webtrawl: ", `what` and a line
  // end on standard error (nothing when `what` is empty) and exits with status 1. A test console
  // throws ProgramEnded with status 1 and that line.
  [[noreturn]] void EndWithFault(std::string_view what);

  // From here on an allocation that fails (operator new) ends the program through
  // EndWithFault("out of memory"). A reserve of memory is set aside now and given back first, so
  // that the AtEnd actions have room to run. One console of the process can do this; it must
  // outlive every allocation after the call.
  void EndOnOutOfMemory();

  // Everything written so far (test console only).
  const std::string& Captured() const { return captured_; }
  // What of the input the pauses have not read (test console only).
  std::string_view InputLeft() const { return std::string_view(input_).substr(input_pos_); }

 private:
  void RunEndActions();

  int out_fd_ = -1;
  int in_fd_ = -1;
  bool input_ended_ = false;
  bool in_memory_ = false;
  bool output_failed_ = false;
  std::string buffer_;
  std::string captured_;
  std::string input_;
  std::size_t input_pos_ = 0;
  std::vector<std::function<void()>> at_end_;
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_CONSOLE_H_
