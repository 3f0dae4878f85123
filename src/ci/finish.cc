#include "ci/finish.h"

#include <cerrno>
#include <cstring>
#include <functional>

#include "ci/baseline.h"
#include "ci/formats.h"
#include "common/write_all.h"

#ifndef WEBTRAWL_VERSION
#define WEBTRAWL_VERSION "0"
#endif

namespace webtrawl::ci {
namespace {

constexpr int kStandardOutput = 1;

// The checker's line on standard error without its program name and line end.
std::string_view FaultText(std::string_view error_line) {
  constexpr std::string_view kName = "webtrawl: ";
  if (error_line.starts_with(kName)) error_line.remove_prefix(kName.size());
  if (error_line.ends_with('\n')) error_line.remove_suffix(1);
  return error_line;
}

struct EndState {
  End end;
  std::string_view fault;
  int status;
  double seconds;  // the time of the run
};

// Writes `format` of the run through `write`. The classic report was written while the run went
// on; what is left of it here is the orphans' lines.
void WriteFormat(std::string_view format, bool colour, const FinishContext& context,
                 const EndState& state, const std::string& orphan_lines,
                 const std::function<bool(std::string_view)>& write) {
  const Result& result = context.result;
  const std::vector<Record>& records = result.findings();
  if (format == "classic") {
    write(orphan_lines);
  } else if (format == "json") {
    result.WriteJson(write, context.plan.checker_arguments, state.end, state.fault, state.status);
  } else if (format == "text") {
    write(TextFormat(records, colour));
  } else if (format == "github") {
    write(GithubFormat(records));
  } else if (format == "junit") {
    write(JunitFormat(records, result.tested_files(), state.seconds));
  } else if (format == "sarif") {
    write(SarifFormat(records, WEBTRAWL_VERSION, state.end == End::kDone, state.status));
  } else if (format == "baseline") {
    write(BaselineText(context.gather.baseline_keys()));
  }
}

}  // namespace

std::string OutputDescription(std::string_view format) {
  if (format == "classic") return "the report";
  if (format == "json") return "the JSON result";
  if (format == "baseline") return "the baseline";
  return "the " + std::string(format) + " output";
}

CiSink::Ending Finish(FinishContext& context, int status, std::string_view error_line) {
  Result& result = context.result;
  const End end = status != 0      ? End::kFault
                  : result.help()  ? End::kHelp
                  : !result.done() ? End::kStopped
                                   : End::kDone;
  std::string orphan_lines;
  if (end == End::kDone && context.invocation.orphans) {
    for (const std::string& orphan : Orphans(context.plan.pages, result.tested_files())) {
      const std::size_t before = result.findings().size();
      context.gather.AddOrphan(orphan);
      if (result.findings().size() != before)
        orphan_lines += result.findings().back().text + "\r\n";
    }
  }
  // A stop signal ends the run as it ends the checker's, with 128 + the signal's number.
  const bool signalled = status > 128 && error_line.empty();
  CiSink::Ending ending{signalled ? status : ExitStatus(end, result.selected_problem()),
                        std::string(error_line)};
  std::string fault(FaultText(error_line));
  if (signalled) {
    fault = "stopped by signal " + std::to_string(status - 128);
    ending.error_text += "webtrawl-ci: " + fault + ", so the site was not checked whole\n";
  }
  // A pause before it leaves the fault's line on the line of the problem.
  const std::size_t fault_at = result.help_line().find("** ");
  if (end == End::kHelp && fault_at != std::string::npos) {
    // The checker's own words for what went wrong, and for a root the problem it had.
    ending.error_text += "webtrawl-ci: webtrawl ended with its help screen after: ";
    ending.error_text += result.help_line().substr(fault_at);
    const std::vector<Record>& findings = result.findings();
    if (!findings.empty() && findings.back().file.empty()) {
      std::string_view text = findings.back().text;
      while (text.starts_with(' ')) text.remove_prefix(1);
      ending.error_text += " (" + std::string(text) + ")";
    }
    ending.error_text += "\n";
  } else if (end == End::kHelp) {
    ending.error_text +=
        "webtrawl-ci: webtrawl ended with its help screen (a help argument, a parameter error, a "
        "root file that is missing or cannot be read, or a list file that cannot be made)\n";
  } else if (end == End::kStopped) {
    ending.error_text +=
        "webtrawl-ci: webtrawl stopped short of the end of its run (a tag too wide for its "
        "buffer), so the site was not checked whole\n";
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - context.outputs.start)
          .count();
  const EndState state{end, fault, ending.status, seconds};
  const auto failed = [&ending](std::string_view format, std::string_view where, int error) {
    ending.status = 2;
    ending.error_text += "webtrawl-ci: cannot write " + OutputDescription(format) + " to " +
                         std::string(where) + ": " + std::strerror(error) + "\n";
  };
  // A reader of standard output that has gone away has said so with the report already.
  if (status == 0 || context.outputs.stdout_format != "classic") {
    int error = 0;
    WriteFormat(context.outputs.stdout_format, context.outputs.colour, context, state, orphan_lines,
                [&error](std::string_view piece) {
                  error = WriteAll(kStandardOutput, piece);
                  return error == 0;
                });
    // A reader that has gone away needs no line, as with the help.
    if (error == EPIPE) {
      ending.status = 2;
    } else if (error != 0) {
      failed(context.outputs.stdout_format, "standard output", error);
    }
  }
  for (const auto& target : context.outputs.files) {
    int error = 0;
    WriteFormat(target->output.format, false, context, state, orphan_lines,
                [&](std::string_view piece) {
                  error = WriteAll(target->file.fd(), piece);
                  return error == 0;
                });
    const std::string where = "\"" + target->output.file + "\"";
    if (error != 0) {
      target->file.Discard();
      failed(target->output.format, where, error);
    } else if (std::string why = target->file.Commit(); !why.empty()) {
      ending.status = 2;
      ending.error_text += "webtrawl-ci: cannot write " + OutputDescription(target->output.format) +
                           " to " + where + ": " + why + "\n";
    }
  }
  ending.error_text += SummaryLine(result.findings(), result.files_checked(), seconds);
  return ending;
}

}  // namespace webtrawl::ci
