#include "common/console.h"

#include <cstdlib>

namespace webtrawl {

Console::~Console() {
  Flush();
}

void Console::Write(std::string_view text) {
  if (text.empty()) return;
  at_line_start_ = text.back() == '\n';
  if (output_failed_) return;
  if (!sink_.Write(text)) WriteFailed();
}

void Console::WriteLine(std::string_view text) {
  Write(text);
  LineEnd();
}

void Console::ReadLine() {
  // Once the input has ended (a file, the null device) every later pause returns at once without
  // asking again, and so needs no flush: a site with a million problem lines would otherwise
  // make a million writes and reads.
  at_line_start_ = true;
  if (input_ended_) return;
  Flush();
  if (!sink_.ReadLine()) input_ended_ = true;
  CheckStop();
}

void Console::Flush() {
  if (output_failed_) return;
  if (!sink_.Flush()) WriteFailed();
}

void Console::WriteFailed() {
  output_failed_ = true;
  EndWithFault(sink_.Fault());
}

void Console::AtEnd(std::function<void()> action) {
  at_end_.push_back(std::move(action));
}

void Console::RunEndActions() {
  ending_ = true;
  auto actions = std::move(at_end_);
  at_end_.clear();
  for (auto& action : actions) action();
}

void Console::EndProgram() {
  RunEndActions();
  Flush();
  Exit(0, "");
}

void Console::EndWithFault(std::string_view what) {
  RunEndActions();
  // The report as far as it goes, unless it is the report that failed. Should this write fail in
  // turn, that failure ends the program with its own line, in place of this one.
  Flush();
  std::string line;
  if (!what.empty()) line = "webtrawl: " + std::string(what) + "\n";
  Exit(1, line);
}

void Console::EndOnSignal(int signal) {
  RunEndActions();
  Flush();
  Exit(128 + signal, "");
}

void Console::Exit(int status, std::string_view error_line) {
  sink_.Exit(status, error_line);
  // The compiler does not carry [[noreturn]] through a virtual call.
  std::abort();
}

}  // namespace webtrawl
