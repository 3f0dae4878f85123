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

}  // namespace

void ReportNot83(FileScan& scan, std::string_view value, std::uint32_t line) {
  if (Is83(value)) return;
  scan.report.Problem({.kind = ProblemKind::kNot83,
                       .file = scan.name,
                       .line = line,
                       .value = value,
                       .stop = scan.options.Check83 == kStop});
}

void ReportNotLowerCase(FileScan& scan, std::string_view value, std::uint32_t line) {
  if (IsLowerCase(value)) return;
  scan.report.Problem({.kind = ProblemKind::kNotLowerCase,
                       .file = scan.name,
                       .line = line,
                       .value = value,
                       .stop = scan.options.CheckUpperCase == kStop});
}

void ReportEmptyValue(FileScan& scan, std::string_view value, std::uint32_t line) {
  if (!value.empty()) return;
  scan.report.Problem(
      {.kind = ProblemKind::kValueEmpty, .file = scan.name, .line = line, .value = value});
}

}  // namespace webtrawl::scan
