// Problems as records, and the one writer that turns a record into its line and its pause.
//
// The part of the program that finds a problem fills a Problem (what kind, in which file and on
// which line, the offending value, whether the line pauses, and what else the kind's line shows)
// and hands it to WriteProblem. Nothing else writes a problem line, so a new kind of problem is
// a new ProblemKind and its line here, and a new form of output is a new writer of the records.
#ifndef WEBTRAWL_COMMON_PROBLEM_H_
#define WEBTRAWL_COMMON_PROBLEM_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_context.h"

namespace webtrawl {

// Each kind with the line WriteProblem makes of it. "@ file line" is ProblemAt(file, line);
// value is the record's value.
enum class ProblemKind : std::uint8_t {
  // A value cut out of a tag: '@ file line "value' and the kind's words.
  kNot83,         // '" not 8.3'
  kNotLowerCase,  // '" not lower case'
  kValueEmpty,    // '" value empty'
  kBackslash,     // '" has "\"'
  kMakeRelative,  // '" make relative?'
  kLocal,         // '": local?'
  kNotInQuotes,   // '": not in quotes'
  kOddARef,       // '@ file line <A value ...> eh?' (value: the A tag's first four characters)
  kBaseNotFullyHandled,  // '@ file line <BASE HREF= ...> not (yet?) fully handled OK ?'
  // A link being followed: '@ file line "value":' (value: the link as written; nothing for a root
  // file, whose file is empty) and the words.
  kTrebleDot,        // ' treble-dot'
  kAlreadyNotFound,  // ' already not found'
  kNonDirectory,     // ' non-directory found'
  kDirectoryFound,   // ' directory found'
  kNameNotFound,     // ' NAME not found'
  kDosError,         // ' ', above Volubility 2 `operation` and ': ', then DosErrorText(code);
                     // with `on_disk`, then '; case differs from "on_disk" on disk'
  kNoIndexFile,      // ' no index file' (a folder that serves no page)
  kAboveSiteRoot,    // ' above the site root' (never looked up)
  kCaseDiffers,      // ' case differs from "on_disk" on disk' (found here in any case only)
  // The anchors of a file (value: the NAME).
  kRepeated,    // '@ file line other_line "value" repeated'
  kUnusedName,  // '@ file line "value": unused NAME.' (the line is not aligned)
  // A far URL checked over the network (value: the URL as written): '@ file line "value": ' and
  kFarStatus,        // 'HTTP status ' and `code`
  kFarUnreachable,   // 'unreachable (' `detail` ')'
  kFarRedirected,    // 'permanently redirected to ' `detail`
  kFarNameNotFound,  // 'NAME not found' (the fragment names no anchor of the far page)
};

struct Problem {
  ProblemKind kind = ProblemKind::kNot83;
  std::string_view file{};  // the file the problem stands in
  std::uint32_t line = 0;
  std::string_view value{};
  // The line pauses (EndProblem) when set, else it ends with a plain line end.
  bool stop = true;
  std::string_view operation{};  // kDosError: the operation that failed ("Open")
  int code = 0;                  // kDosError: the DOS error code
  std::uint32_t other_line = 0;  // kRepeated: the line of the next equal NAME
  // What the line does not show, for a program that embeds the run. A link being followed: the
  // name it resolved to (its directory joined and dot segments removed, no fragment), empty
  // when the walk had not got that far. Never set by the checker: the column of the value on its
  // line, from 1, or 0 when not known.
  std::string_view target{};
  std::uint32_t column = 0;
  // kDosError, kCaseDiffers: the name on disk that differs from the one looked up only in
  // letter case
  std::string_view on_disk{};
  std::string_view detail{};  // kFarUnreachable: the reason; kFarRedirected: the target
};

// Writes the line of `problem` and ends it with EndProblemIf(run, problem.stop). A control
// character of a name or value is shown as AppendShown shows it, so that no line of the report is
// cut or overwritten by one.
void WriteProblem(RunContext& run, const Problem& problem);

// Appends to `text` the line of `problem` as WriteProblem writes it, without its end (no pause,
// no line end). The options of `run` decide what the line shows (the operation of a DOS error
// above Volubility 2). The bytes of the names and values are kept as they are: WriteProblem
// then shows control characters as AppendShown does.
void AppendProblemLine(std::string& text, const RunContext& run, const Problem& problem);

// Appends `text` to `out` with every byte below 32 written as "%" and two upper-case hex digits,
// as a link would escape it ("a%0Ab.htm").
void AppendShown(std::string& out, std::string_view text);

// "@ ", the file name, a blank and the line right-aligned in 4 columns ('@ a.htm    7'; a longer
// number takes its full width). A long file name is shown whole.
std::string ProblemAt(std::string_view fileName, std::uint32_t line);
// ProblemAt appended to `out`, which keeps its storage.
void AppendProblemAt(std::string& out, std::string_view fileName, std::uint32_t line);

// At Volubility 2 or more writes " <cr>" (no line end) and waits for a line on standard input;
// otherwise writes a line end.
void EndProblem(RunContext& run);

// EndProblem when `stop` is set, else a plain line end.
void EndProblemIf(RunContext& run, bool stop);

// The text of a DOS error code ("file not found"); "Error #" and the code for one not in the table.
std::string DosErrorText(int code);

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_PROBLEM_H_
