// The console's sink in tests: the report kept in a string, the pause lines taken from a given
// text, and the end of the program thrown as ProgramEnded, so that a test sees how a run ends.
#ifndef WEBTRAWL_TESTING_STRING_SINK_H_
#define WEBTRAWL_TESTING_STRING_SINK_H_

#include <exception>
#include <string>
#include <string_view>

#include "common/console.h"

namespace webtrawl {

// What a string sink throws where the program would end: the exit status, everything written to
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

namespace testing {

// Never fails a write; reads pause lines from `input` (a pause at its end returns at once).
class StringSink final : public ConsoleSink {
 public:
  explicit StringSink(std::string input = {}) : input_(std::move(input)) {}

  bool Write(std::string_view bytes) override {
    captured_.append(bytes);
    return true;
  }
  bool Flush() override { return true; }
  std::string Fault() const override { return ""; }
  bool ReadLine() override;
  // Throws ProgramEnded with `status`, `error_line` and everything written.
  [[noreturn]] void Exit(int status, std::string_view error_line) override;

  // Everything written so far.
  const std::string& Captured() const { return captured_; }
  // What of the input the pauses have not read.
  std::string_view InputLeft() const { return std::string_view(input_).substr(input_pos_); }

 private:
  std::string captured_;
  std::string input_;
  std::size_t input_pos_ = 0;
};

// The sink is a base of its own, so that it is made before the console that writes to it.
struct StringSinkBase {
  StringSink sink;
};

// A console over a string sink of its own, for the tests of everything that writes the report.
class StringConsole : private StringSinkBase, public Console {
 public:
  explicit StringConsole(std::string input = {})
      : StringSinkBase{StringSink(std::move(input))}, Console(sink) {}

  const std::string& Captured() const { return sink.Captured(); }
  std::string_view InputLeft() const { return sink.InputLeft(); }
};

}  // namespace testing
}  // namespace webtrawl

#endif  // WEBTRAWL_TESTING_STRING_SINK_H_
