/*
 * Turns the end of a program under test into an exception that carries its report, and feeds
 * pauses from a fixed text.
 */
#include "testing/string_sink.h"

namespace webtrawl {
namespace {

std::string Describe(int status, const std::string& output, const std::string& error_line) {
  std::string text = "the program ended with exit status " + std::to_string(status);
  if (!error_line.empty()) text += ", standard error \"" + error_line + "\"";
  constexpr std::size_t kShown = 4000;
  text += "; the report";
  if (output.size() > kShown) text += " (its last " + std::to_string(kShown) + " bytes)";
  text += ":\n";
  text += output.size() > kShown ? output.substr(output.size() - kShown) : output;
  return text;
}

}  // namespace

// The parameters are already moved from when what_ is built, so Describe must read the members,
// which are declared before it.
ProgramEnded::ProgramEnded(int s, std::string o, std::string e)
    : status(s),
      output(std::move(o)),
      error_line(std::move(e)),
      what_(Describe(status, output, error_line)) {}

namespace testing {

bool StringSink::ReadLine() {
  if (input_pos_ >= input_.size()) return false;
  while (input_pos_ < input_.size()) {
    // With "a\nb" left, one call takes "a\n" and gives true; the next uses up "b" and gives false.
    if (input_[input_pos_++] == '\n') return true;
  }
  return false;
}

void StringSink::Exit(int status, std::string_view error_line) {
  throw ProgramEnded(status, captured_, std::string(error_line));
}

}  // namespace testing
}  // namespace webtrawl
