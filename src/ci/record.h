// One problem as webtrawl-ci keeps it for its outputs: the record the checker handed over, copied,
// with what the formats show beside its line; or a page that webtrawl-ci found itself (an orphan:
// `line` 0, `file` and `value` the page's name).
#ifndef WEBTRAWL_CI_RECORD_H_
#define WEBTRAWL_CI_RECORD_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "ci/kinds.h"
#include "common/problem.h"
#include "common/run_context.h"

namespace webtrawl::ci {

struct Record {
  Kind kind = Kind::kMissingFile;
  bool selected = false;  // of a kind that --fail-on selects: it fails the run
  std::string file;       // the page it stands in; empty for a root named on the command line
  std::uint32_t line = 0;
  std::uint32_t column = 0;
  std::uint32_t other_line = 0;  // the second line of a repeated name, else 0
  std::string value;             // the link (or NAME, or tag) as written
  std::string target;            // ResolvedTarget
  std::string message;           // Message
  std::string text;              // the line as the report shows it, without its line end
};

// Whether `kind` is one of the broken-link kinds (DefaultKinds less orphan-page).
bool IsBrokenLink(Kind kind);

// The target of a link problem as the walk resolved it: the name it reached, and for a missing
// fragment that name, "#" and the fragment as written. Empty for a problem that is not about a
// link being followed (the form of a value, the anchors of a file).
std::string ResolvedTarget(const Problem& problem);

// What a problem says without its place: the report's line for it less its leading "@ file line "
// (' "gone.htm": file not found'), trimmed; for a link whose resolved target differs from the
// link as written, " (resolves to TARGET)" is added.
std::string Message(const RunContext& run, const Problem& problem, std::string_view target);

// The record of `problem`, whose kind is `kind`; `column` is its column (0 when not known).
Record MakeRecord(const RunContext& run, const Problem& problem, Kind kind, bool selected,
                  std::uint32_t column);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_RECORD_H_
