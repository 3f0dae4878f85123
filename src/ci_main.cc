// webtrawl-ci: the checker's run for today's sites and for pipelines. Its options come from the
// command line and the project file; the run is the checker's own (RunProgram, in this process,
// in the site root), watched through the run's observer, with a sink whose pauses never read; its
// end writes the outputs and picks the exit status.
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "ci/baseline.h"
#include "ci/ci_sink.h"
#include "ci/config.h"
#include "ci/finish.h"
#include "ci/formats.h"
#include "ci/gather.h"
#include "ci/ignore.h"
#include "ci/invocation.h"
#include "ci/output_file.h"
#include "ci/paths.h"
#include "ci/plan.h"
#include "ci/result.h"
#include "ci/whole_file.h"
#include "common/run_context.h"
#include "common/terminal_sink.h"
#include "common/write_all.h"
#include "driver/command_line.h"
#include "start/stop_signals.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>

#include "start/win32_start.h"
#else
#include <unistd.h>

#include "start/posix_start.h"
#endif

#ifndef WEBTRAWL_VERSION
#define WEBTRAWL_VERSION "0"
#endif

namespace {

namespace ci = webtrawl::ci;
namespace fs = std::filesystem;

constexpr int kStandardOutput = 1;
constexpr int kStandardError = 2;

int UsageError(const std::string& message) {
  webtrawl::WriteAll(kStandardError, "webtrawl-ci: " + message + "\n" + ci::kUsage);
  return 2;
}

int Error(const std::string& message) {
  webtrawl::WriteAll(kStandardError, "webtrawl-ci: " + message + "\n");
  return 2;
}

// The help or the version on standard output: a text that does not get there is a failure (a
// reader that has gone away needs no message, as with the report).
int WriteText(const std::string& what, const std::string& text) {
  if (const int error = webtrawl::WriteAll(kStandardOutput, text); error != 0) {
    return error == EPIPE ? 2 : Error("cannot write " + what + ": " + std::strerror(error));
  }
  return 0;
}

// The known problems of --baseline, read before anything is written.
bool ReadBaseline(const std::string& name, std::set<std::string>& keys, std::string& error) {
  std::string text;
  if (const int code = ci::ReadWholeFile(name, text); code != 0) {
    error = "cannot read the baseline \"" + name + "\": " + std::strerror(code);
    return false;
  }
  if (!ci::ParseBaseline(text, keys, error)) {
    error = "the baseline \"" + name + "\", " + error;
    return false;
  }
  return true;
}

bool StandardOutputIsTerminal() {
#if defined(_WIN32)
  return ::_isatty(kStandardOutput) != 0;
#else
  return ::isatty(kStandardOutput) == 1;
#endif
}

// The options of the command line and of the project file, the command line winning.
bool ReadOptions(const std::vector<std::string>& args, ci::Invocation& invocation,
                 std::string& error, bool& usage) {
  usage = true;
  ci::Invocation given;
  if (!ci::ParseInvocation(args, given, error)) return false;
  if (given.help || given.version) {
    invocation = std::move(given);
    return true;
  }
  usage = false;
  const bool required = given.config.has_value();
  const std::string shown = given.config.value_or(
      given.root ? ci::NameOf(ci::PathOf(*given.root) / "webtrawl.toml") : "webtrawl.toml");
  ci::Invocation merged;
  if (!ci::LoadConfig(ci::PathOf(shown), shown, required, merged, error)) return false;
  usage = true;
  if (!ci::ParseInvocation(args, merged, error)) return false;
  invocation = std::move(merged);
  return true;
}

}  // namespace

#if defined(_WIN32)
// The arguments as UTF-8, the checker's form of names on Windows.
std::vector<std::string> Arguments() {
  int count = 0;
  wchar_t** wide = ::CommandLineToArgvW(::GetCommandLineW(), &count);
  std::vector<std::string> args;
  for (int i = 1; wide != nullptr && i < count; ++i) {
    args.push_back(webtrawl::start::Utf8Of(wide[i]));
  }
  if (wide != nullptr) ::LocalFree(wide);
  return args;
}

int main() {
  webtrawl::start::PrepareStandardHandles();
  const std::vector<std::string> args = Arguments();
#else
int main(int argc, char** argv) {
  webtrawl::start::PrepareProcess();
  const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
#endif
  ci::Invocation invocation;
  std::string error;
  bool usage = true;
  if (!ReadOptions(args, invocation, error, usage)) {
    return usage ? UsageError(error) : Error(error);
  }
  if (invocation.help) return WriteText("the help", ci::HelpText());
  if (invocation.version) {
    return WriteText("the version", std::string("webtrawl-ci ") + WEBTRAWL_VERSION + "\n");
  }
  for (const ci::Output& output : invocation.outputs) {
    if (std::string why = ci::RefusedOutputName(output.file); !why.empty()) {
      return UsageError("refusing to write " + ci::OutputDescription(output.format) + " to \"" +
                        output.file + "\": " + why);
    }
  }
  ci::Plan plan;
  if (!ci::MakePlan(invocation, plan, error)) return Error(error);
  std::set<std::string> baseline;
  if (invocation.baseline && !ReadBaseline(*invocation.baseline, baseline, error)) {
    return Error(error);
  }

  ci::RunOutputs outputs;
  outputs.stdout_format = ci::StdoutFormat(invocation);
  outputs.colour = outputs.stdout_format == "text" &&
                   ci::UseColour(StandardOutputIsTerminal(), std::getenv("NO_COLOR"));
  for (const ci::Output& output : invocation.outputs) {
    auto target = std::make_unique<ci::OutputTarget>();
    target->output = output;
    switch (target->file.Open(output.file, error)) {
      case ci::OutputFile::Opened::kOpen:
        break;
      case ci::OutputFile::Opened::kRefused:
        for (auto& opened : outputs.files) opened->file.Discard();
        return UsageError("refusing to write " + ci::OutputDescription(output.format) + " to \"" +
                          output.file + "\": " + error);
      case ci::OutputFile::Opened::kFailed:
        for (auto& opened : outputs.files) opened->file.Discard();
        return Error("cannot write " + ci::OutputDescription(output.format) + " to \"" +
                     output.file + "\": " + error);
    }
    outputs.files.push_back(std::move(target));
  }
  // The checker runs in the site root: "/" in a link points there, and its roots and list file
  // are named from there.
  std::error_code ec;
  fs::current_path(plan.site_root, ec);
  if (ec) {
    for (auto& opened : outputs.files) opened->file.Discard();
    return Error("cannot enter the site root \"" + ci::NameOf(plan.site_root) +
                 "\": " + ec.message());
  }

  webtrawl::TerminalSink terminal(kStandardOutput, 0);
  // What the run gathers is made after the console that the sink serves; the end finds it here.
  ci::Result* result_at_end = nullptr;
  ci::Gather* gather_at_end = nullptr;
  ci::CiSink sink(terminal, [&](int status, std::string_view error_line) {
    if (result_at_end == nullptr) return ci::CiSink::Ending{2, std::string(error_line)};
    ci::FinishContext context{invocation, plan, outputs, *result_at_end, *gather_at_end};
    return ci::Finish(context, status, error_line);
  });
  if (outputs.stdout_format == "classic") sink.AddReportTarget(kStandardOutput, "");
  for (const auto& target : outputs.files) {
    if (target->output.format == "classic") {
      sink.AddReportTarget(target->file.fd(), target->output.file);
    }
  }
  // Memory that runs out again while the outputs are written still ends the run as a fault.
#if defined(_WIN32)
  webtrawl::start::Win32Start start(sink, 2, plan.checker_arguments, L"webtrawl-ci");
  const unsigned threads = 1;
#else
  webtrawl::start::PosixStart start(sink, 2, plan.checker_arguments, argc, argv, "webtrawl-ci");
  const unsigned threads = webtrawl::start::ThreadsFromEnvironment();
#endif
  webtrawl::RunContext& run = start.run;
  ci::Result result(run, invocation.fail_on);
  result.WatchReportLine(&sink.last_line());
  // Columns cost a second read of each page with a problem: only for an output that shows them.
  bool columns = outputs.stdout_format != "classic";
  for (const auto& target : outputs.files) {
    columns |= target->output.format != "classic" && target->output.format != "baseline";
  }
  ci::Gather gather(result, invocation.fail_on, invocation.ignore,
                    invocation.baseline ? &baseline : nullptr, columns);
  run.observer = &gather;
  gather_at_end = &gather;
  result_at_end = &result;
  // A stop signal ends the run at a whole line, through the end that writes the outputs.
  webtrawl::start::CatchStopSignals(start.console, terminal);
  // A far URL that an ignore pattern matches as written is not asked at all.
  const auto ignore_far_url = [&invocation](std::string_view url) {
    for (const std::string& pattern : invocation.ignore.links) {
      if (ci::GlobMatch(pattern, url)) return true;
    }
    return false;
  };
  webtrawl::RunProgram(run, start.files, threads, ignore_far_url);
}
