#include "common/problem.h"

#include "common/short_string.h"

namespace webtrawl {

std::string ProblemAt(std::string_view fileName, std::uint32_t line) {
  std::string prefix;
  AppendProblemAt(prefix, fileName, line);
  return prefix;
}

void AppendProblemAt(std::string& out, std::string_view fileName, std::uint32_t line) {
  out += "@ ";
  out.append(fileName);
  out += ' ';
  char digits[10];
  std::size_t count = 0;
  do {
    digits[count++] = static_cast<char>('0' + line % 10);
    line /= 10;
  } while (line != 0);
  if (count < 4) out.append(4 - count, ' ');
  while (count > 0) out += digits[--count];
}

void EndProblem(RunContext& run) {
  if (run.options.Volubility >= 2) {
    run.console.Write(" <cr>");
    run.console.ReadLine();
  } else {
    run.console.LineEnd();
  }
}

void EndProblemIf(RunContext& run, bool stop) {
  if (stop) {
    EndProblem(run);
  } else {
    run.console.LineEnd();
  }
}

std::string DosErrorText(int code) {
  switch (code) {
    case 1:
      return "invalid function number";
    case 2:
      return "file not found";
    case 3:
      return "path not found";
    case 4:
      return "too many open files";
    case 5:
      return "file access denied";
    case 6:
      return "invalid file handle";
    case 12:
      return "invalid file access code";
    case 15:
      return "invalid drive number";
    case 18:
      return "not found";
    default:
      return "Error #" + Decimal(static_cast<std::int16_t>(code));
  }
}

void ReportDosError(RunContext& run, std::string_view prefix, std::string_view operation,
                    int code) {
  Console& out = run.console;
  out.Write(prefix);
  out.Write(' ');
  if (run.options.Volubility > 2) {
    out.Write(operation);
    out.Write(": ");
  }
  out.Write(DosErrorText(code));
  EndProblem(run);
}

}  // namespace webtrawl
