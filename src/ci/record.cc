/*
 * Turns a problem the checker reports into a record holding its own copies of the strings.
 * MakeRecord renders the report line once, resolves the target, and derives the message from both;
 * Message renders the line itself for a caller with a problem and a target. Both go through
 * MessageOf, so the wording agrees.
 */
#include "ci/record.h"

namespace webtrawl::ci {

bool IsBrokenLink(Kind kind) {
  // A page that nothing links to is no broken link, though it fails the run by default.
  return kind != Kind::kOrphanPage && DefaultKinds().test(static_cast<std::size_t>(kind));
}

std::string ResolvedTarget(const Problem& problem) {
  std::string target(problem.target);
  // Target "a.htm" and value "#nope" give "a.htm#nope"; a value without "#" leaves the target as
  // it is.
  if (problem.kind == ProblemKind::kNameNotFound) {
    const std::size_t hash = problem.value.find('#');
    if (hash != std::string_view::npos) target += problem.value.substr(hash);
  }
  return target;
}

namespace {

std::string MessageOf(std::string_view line, const Problem& problem, std::string_view target) {
  const std::string at = ProblemAt(problem.file, problem.line);
  std::string_view text = line;
  // Strips the place only where the line begins exactly as ProblemAt writes it; otherwise the text
  // stays whole.
  if (!problem.file.empty() && text.starts_with(at)) text.remove_prefix(at.size());
  while (text.starts_with(' ')) text.remove_prefix(1);
  std::string message(text);
  // "../gone.htm#top" reaching "gone.htm" gets the suffix, "x.htm" reaching "x.htm" does not, nor
  // does a root with an empty value.
  if (!target.empty() && !problem.value.empty() && target != problem.value) {
    message += " (resolves to ";
    message += target;
    message += ')';
  }
  return message;
}

}  // namespace

std::string Message(const RunContext& run, const Problem& problem, std::string_view target) {
  std::string line;
  AppendProblemLine(line, run, problem);
  return MessageOf(line, problem, target);
}

Record MakeRecord(const RunContext& run, const Problem& problem, Kind kind, bool selected,
                  std::uint32_t column) {
  Record record;
  record.kind = kind;
  record.selected = selected;
  record.file = problem.file;
  record.line = problem.line;
  record.column = column;
  if (problem.kind == ProblemKind::kRepeated) record.other_line = problem.other_line;
  record.value = problem.value;
  record.target = ResolvedTarget(problem);
  // The text and the target must be set before the message, which is built from them.
  AppendProblemLine(record.text, run, problem);
  record.message = MessageOf(record.text, problem, record.target);
  return record;
}

}  // namespace webtrawl::ci
