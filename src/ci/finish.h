// The end of a run of webtrawl-ci: how the checker's run ended, the orphans found, every output
// written and put in place, and the exit status picked.
#ifndef WEBTRAWL_CI_FINISH_H_
#define WEBTRAWL_CI_FINISH_H_

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ci/ci_sink.h"
#include "ci/gather.h"
#include "ci/invocation.h"
#include "ci/output_file.h"
#include "ci/plan.h"
#include "ci/result.h"

namespace webtrawl::ci {

// One output file and the format it holds.
struct OutputTarget {
  Output output;
  OutputFile file;
};

// Where the outputs of a run go, and how the text format is shown.
struct RunOutputs {
  std::string stdout_format = "text";
  bool colour = false;  // the text format on standard output in colour (UseColour)
  std::vector<std::unique_ptr<OutputTarget>> files;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// What the end needs, all of it made before the run.
struct FinishContext {
  const Invocation& invocation;
  const Plan& plan;
  RunOutputs& outputs;
  Result& result;
  Gather& gather;
};

// The end of the checker's run that ended with `status` and `error_line` (the console's): the
// run ended by a fault when `status` is not 0, by the help when the result saw it, went through
// when the result saw its end, and was stopped short otherwise. A run that went through with
// --orphans adds the orphans that the ignore rules and the baseline leave in to the result, and
// their lines ("Orphan page: "NAME"") to the
// classic report. Then every output is written in its format and put in place. The exit status is
// ExitStatus's, or 2 when an output cannot be written; the text for standard error is the summary
// line (SummaryLine) after
// `error_line`, then a line of webtrawl-ci's own when it ends with 2 on the help or a stop
// ("webtrawl-ci: ..."; for the help, the checker's line about the fault when the report's last
// line before it holds one, "** ...", with the problem of a root before it), or for each output
// that cannot be written.
CiSink::Ending Finish(FinishContext& context, int status, std::string_view error_line);

// What an output in `format` is called in a message ("the JSON result").
std::string OutputDescription(std::string_view format);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_FINISH_H_
