// The console: the report on standard output and the pause line read from standard input.
//
// Output is buffered and written exactly as given; LineEnd() writes CR LF. The buffer is flushed
// before a pause reads its line and when the program ends. A test console keeps everything in
// memory and takes its pause lines from a given text.
#ifndef COMMON_CONSOLE_H_
#define COMMON_CONSOLE_H_

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace webtrawl {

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
  // the input (an empty file, the null device), and at every later pause.
  void ReadLine();

  void Flush();

  // Registers work that must be done before the program ends (closing the list file, so that
  // every line written to it reaches the disk). Runs in the order registered.
  void AtEnd(std::function<void()> action);

  // Ends the program: runs the AtEnd actions, flushes and exits with code 0. A test console
  // writes what it captured to standard error first, so that a death test can match it.
  [[noreturn]] void EndProgram();

  // Everything written so far (test console only).
  const std::string& Captured() const { return captured_; }

 private:
  int out_fd_ = -1;
  int in_fd_ = -1;
  bool input_ended_ = false;
  bool in_memory_ = false;
  std::string buffer_;
  std::string captured_;
  std::string input_;
  std::size_t input_pos_ = 0;
  std::vector<std::function<void()>> at_end_;
};

}  // namespace webtrawl

#endif  // COMMON_CONSOLE_H_
