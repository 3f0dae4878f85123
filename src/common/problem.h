// Problem lines and pauses.
//
// A problem line is composed by the part that finds the problem: ProblemAt(file, line), a blank, a
// double quote, the offending value and the check's words (which begin with the closing quote),
// written without a line end and then ended through EndProblem or EndProblemIf.
#ifndef WEBTRAWL_COMMON_PROBLEM_H_
#define WEBTRAWL_COMMON_PROBLEM_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_context.h"

namespace webtrawl {

// "@ ", the file name, a blank and the line right-aligned in 4 columns ('@ a.htm    7'; a longer
// number takes its full width). A long file name is shown whole.
std::string ProblemAt(std::string_view fileName, std::uint32_t line);
// ProblemAt appended to `out`, which keeps its storage: the walk builds one for every link.
void AppendProblemAt(std::string& out, std::string_view fileName, std::uint32_t line);

// At Volubility 2 or more writes " <cr>" (no line end) and waits for a line on standard input;
// otherwise writes a line end.
void EndProblem(RunContext& run);

// EndProblem when `stop` is set, else a plain line end.
void EndProblemIf(RunContext& run, bool stop);

// The text of a DOS error code ("file not found"); "Error #" and the code for one not in the table.
std::string DosErrorText(int code);

// Writes `prefix`, a blank, above Volubility 2 `operation` and ": ", then the text of `code`, and
// ends the line with EndProblem.
void ReportDosError(RunContext& run, std::string_view prefix, std::string_view operation, int code);

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_PROBLEM_H_
