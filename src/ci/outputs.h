// What webtrawl-ci writes besides the exit status, for one run: the format on standard output,
// the outputs to files, the baseline to write, and the summary line that ends every run on
// standard error. Made before the run (Prepare reads the baseline and creates every output file,
// so that a name that cannot be written fails before anything is checked), watching the run
// through its Gather, and ended by End, which the end of the run calls.
#ifndef WEBTRAWL_CI_OUTPUTS_H_
#define WEBTRAWL_CI_OUTPUTS_H_

#include <chrono>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ci/ci_sink.h"
#include "ci/gather.h"
#include "ci/output_options.h"
#include "ci/replacing_file.h"
#include "ci/result.h"
#include "common/console.h"
#include "common/run_context.h"

namespace webtrawl::ci {

class Outputs {
 public:
  // `terminal`: standard output is a terminal; `no_color`: the value of NO_COLOR, or null.
  Outputs(const OutputOptions& options, bool terminal, const char* no_color);
  Outputs(const Outputs&) = delete;
  Outputs& operator=(const Outputs&) = delete;
  ~Outputs();

  // Reads the baseline and creates the output files. An output or a baseline to write whose name
  // is that of a page (verify::IsHtmlName) is refused, so that no output replaces a page. Returns
  // false with the message (without "webtrawl-ci: ") in `error`.
  bool Prepare(std::string& error);

  // Where the checker's report goes: `terminal` (standard output) when its format is classic and
  // no file wants the report, else a sink of its own that writes the report to the classic
  // output file, and to `terminal` when standard output is classic, and ends through `terminal`.
  ConsoleSink& ReportSink(ConsoleSink& terminal);

  // The observer of `run`, handing on to `result`; made once. `json`: the JSON result is
  // written (--json), so columns are wanted even when no other output shows them.
  Gather& Watch(const RunContext& run, Result& result, KindSet fail_on, bool json);

  // The end of the run: `ending` is what Finish made of it (`status` and `error_line` are the
  // console's). Writes the format on standard output and every output file, and adds to
  // `ending` a line for each that cannot be written (the status then 2) and the summary line.
  CiSink::Ending End(CiSink::Ending ending, const Result& result, int status,
                     std::string_view error_line, const std::vector<std::string>& arguments);

 private:
  class ReportTee;
  // The text of `format` for the outputs. Not for the classic report.
  std::string Render(Format format, const Result& result, ci::End end, std::string_view fault,
                     int exit_status, const std::vector<std::string>& arguments) const;

  const OutputOptions& options_;
  Format stdout_format_;
  bool colour_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
  std::set<std::string> baseline_;
  std::vector<ReplacingFile> files_;  // one for each of options_.outputs, in order
  std::optional<ReplacingFile> baseline_file_;
  std::unique_ptr<ReportTee> tee_;
  std::unique_ptr<Gather> gather_;
  const RunContext* run_ = nullptr;
};

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_OUTPUTS_H_
