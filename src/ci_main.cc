// webtrawl-ci: the checker's run for a pipeline. The run is the checker's own (RunProgram, in
// this process), watched through the run's observer, with a sink whose pauses never read; its end
// writes the JSON result and picks the exit status.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ci/ci_sink.h"
#include "ci/finish.h"
#include "ci/invocation.h"
#include "ci/outputs.h"
#include "ci/result.h"
#include "common/run_context.h"
#include "common/terminal_sink.h"
#include "driver/command_line.h"
#include "start/posix_start.h"

#ifndef WEBTRAWL_VERSION
#define WEBTRAWL_VERSION "0"
#endif

namespace {

void WriteOut(int fd, const std::string& text) {
  [[maybe_unused]] ssize_t ignored = ::write(fd, text.data(), text.size());
}

}  // namespace

int main(int argc, char** argv) {
  namespace ci = webtrawl::ci;
  webtrawl::start::PrepareProcess();
  ci::Invocation invocation;
  std::string error;
  if (!ci::ParseInvocation(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc),
                           invocation, error)) {
    WriteOut(STDERR_FILENO, "webtrawl-ci: " + error + "\n" + ci::kUsage);
    return 2;
  }
  if (invocation.help) {
    WriteOut(STDOUT_FILENO, ci::HelpText());
    return 0;
  }
  if (invocation.version) {
    WriteOut(STDOUT_FILENO, std::string("webtrawl-ci ") + WEBTRAWL_VERSION + "\n");
    return 0;
  }
  // First, so that nothing is emptied when an output cannot be made (what it made goes with it).
  ci::Outputs outputs(invocation.output, ::isatty(STDOUT_FILENO) == 1, std::getenv("NO_COLOR"));
  if (!outputs.Prepare(error)) {
    WriteOut(STDERR_FILENO, "webtrawl-ci: " + error + "\n");
    return 2;
  }

  int json_fd = -1;
  if (invocation.json_file) {
    json_fd = ci::OpenJsonFile(*invocation.json_file, error);
    if (json_fd < 0) {
      WriteOut(STDERR_FILENO, "webtrawl-ci: cannot write the JSON result to \"" +
                                  *invocation.json_file + "\": " + error + "\n");
      return 2;
    }
  }

  webtrawl::TerminalSink terminal(STDOUT_FILENO, STDIN_FILENO);
  // What the run gathers is made after the console that the sink serves; the end finds it here.
  ci::Result* result_at_end = nullptr;
  ci::CiSink sink(outputs.ReportSink(terminal), [&](int status, std::string_view error_line) {
    if (result_at_end == nullptr) return ci::CiSink::Ending{2, std::string(error_line)};
    return outputs.End(ci::Finish(invocation, *result_at_end, json_fd, status, error_line),
                       *result_at_end, status, error_line, invocation.arguments);
  });
  // Memory that runs out again while the result is written still ends the run as a fault.
  webtrawl::start::PosixStart start(sink, 2, invocation.arguments, argc, argv, "webtrawl-ci");
  webtrawl::RunContext& run = start.run;
  ci::Result result(run, invocation.fail_on);
  run.observer = &outputs.Watch(run, result, invocation.fail_on, invocation.json_file.has_value());
  result_at_end = &result;
  webtrawl::RunProgram(run, start.files, webtrawl::start::ThreadsFromEnvironment());
}
