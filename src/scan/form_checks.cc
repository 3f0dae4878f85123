#include "scan/form_checks.h"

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

// The problem `kind` of `value` on `line` of the scan's file.
void ValueProblem(FileScan& scan, ProblemKind kind, std::string_view value, std::uint32_t line,
                  bool stop) {
  scan.report.Problem(
      {.kind = kind, .file = scan.name, .line = line, .value = value, .stop = stop});
}

}  // namespace

void ReportNot83(FileScan& scan, std::string_view value, std::uint32_t line) {
  if (!Is83(value))
    ValueProblem(scan, ProblemKind::kNot83, value, line, scan.options.Check83 == kStop);
}

void ReportNotLowerCase(FileScan& scan, std::string_view value, std::uint32_t line) {
  if (!IsLowerCase(value)) {
    ValueProblem(scan, ProblemKind::kNotLowerCase, value, line,
                 scan.options.CheckUpperCase == kStop);
  }
}

void ReportEmptyValue(FileScan& scan, std::string_view value, std::uint32_t line) {
  if (value.empty()) ValueProblem(scan, ProblemKind::kValueEmpty, value, line, true);
}

}  // namespace webtrawl::scan
