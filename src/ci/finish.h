// The end of a run of webtrawl-ci: how the checker's run ended, the JSON result written, and the
// exit status picked.
#ifndef WEBTRAWL_CI_FINISH_H_
#define WEBTRAWL_CI_FINISH_H_

#include <string>
#include <string_view>

#include "ci/ci_sink.h"
#include "ci/invocation.h"
#include "ci/result.h"

namespace webtrawl::ci {

// Creates (or empties) the JSON file `name` for writing. Returns its descriptor, or -1 with the
// system's text in `error`.
int OpenJsonFile(const std::string& name, std::string& error);

// The end of the checker's run that ended with `status` and `error_line` (the console's): the
// run ended by a fault when `status` is not 0, by the help when `result` saw it, went through
// when `result` saw its end, and was stopped short otherwise. Writes the result to `json_fd` and
// closes it when it is not -1. The exit status is ExitStatus's, or 2 when the result cannot be
// written; the text for standard error is `error_line`, then a line of webtrawl-ci's own when it
// ends with 2 on the help or a stop ("webtrawl-ci: ..."), or when the JSON file cannot be
// written.
CiSink::Ending Finish(const Invocation& invocation, const Result& result, int json_fd, int status,
                      std::string_view error_line);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_FINISH_H_
