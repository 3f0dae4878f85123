#include "scan/form_checks.h"

#include "common/problem.h"

namespace webtrawl::scan {
namespace {

bool Is83(std::string_view value) {
  // The count is set past any limit by a blank, so that the next round reports it.
  unsigned count = 0;
  unsigned limit = 8;
  for (char c : value) {
    if (count > limit) return false;
    ++count;
    if (static_cast<unsigned char>(c) > '/') continue;  // above every character that matters
    switch (c) {
      case ' ':
        count = 255;
        break;
      case '#':
        return true;
      case '.':
        // Only the first dot of a component starts the extension; a later one is an ordinary
        // character of it.
        if (limit != 3) {
          count = 0;
          limit = 3;
        }
        break;
      case '/':
        count = 0;
        limit = 8;
        break;
      default:
        break;
    }
  }
  return count <= limit;
}

bool IsLowerCase(std::string_view value) {
  for (char c : value) {
    if (c == '#') return true;
    if (c >= 'A' && c <= 'Z') return false;
  }
  return true;
}

}  // namespace

void WriteValueLine(RunContext& run, std::string_view name, std::uint32_t line,
                    std::string_view value, std::string_view closing) {
  Console& out = run.console;
  out.Write(ProblemAt(name, line));
  out.Write(" \"");
  out.Write(value);
  out.Write(closing);
}

void ReportNot83(RunContext& run, std::string_view name, std::string_view value,
                 std::uint32_t line) {
  if (Is83(value)) return;
  WriteValueLine(run, name, line, value, "\" not 8.3");
  EndProblemIf(run, run.options.Check83 == kStop);
  ++run.stats.LinksOver83;
}

void ReportNotLowerCase(RunContext& run, std::string_view name, std::string_view value,
                        std::uint32_t line) {
  if (IsLowerCase(value)) return;
  WriteValueLine(run, name, line, value, "\" not lower case");
  EndProblemIf(run, run.options.CheckUpperCase == kStop);
  ++run.stats.LinksUpperCase;
}

void ReportEmptyValue(RunContext& run, std::string_view name, std::string_view value,
                      std::uint32_t line) {
  if (!value.empty()) return;
  WriteValueLine(run, name, line, value, "\" value empty");
  EndProblem(run);
  ++run.stats.EmptyValues;
}

}  // namespace webtrawl::scan
