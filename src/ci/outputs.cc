#include "ci/outputs.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "ci/baseline.h"
#include "ci/formats.h"
#include "ci/whole_file.h"
#include "verify/resolve.h"

#ifndef WEBTRAWL_VERSION
#define WEBTRAWL_VERSION "0"
#endif

namespace webtrawl::ci {
namespace {

// Writes `data` whole to `fd`. Returns 0, or the error of the write that failed.
int WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The checker's line on standard error without its program name and line end.
std::string_view FaultText(std::string_view error_line) {
  constexpr std::string_view kName = "webtrawl: ";
  if (error_line.starts_with(kName)) error_line.remove_prefix(kName.size());
  if (error_line.ends_with('\n')) error_line.remove_suffix(1);
  return error_line;
}

// Whether `name` is that of a page, which no output may replace.
bool PageName(std::string_view name) {
  const std::size_t slash = name.find_last_of("/\\");
  return verify::IsHtmlName(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

constexpr char kPage[] = "the name is that of a page (.htm, .html)";

std::string CannotWrite(Format format, const std::string& name, const std::string& error) {
  return "webtrawl-ci: cannot write the " + std::string(FormatName(format)) + " output to \"" +
         name + "\": " + error + "\n";
}

}  // namespace

// The report to the classic output files, and on to the terminal when standard output is
// classic. A file that cannot be written does not stop the run: its error is kept for the end.
class Outputs::ReportTee final : public ConsoleSink {
 public:
  ReportTee(ConsoleSink& terminal, bool to_terminal, std::vector<ReplacingFile*> files)
      : terminal_(terminal),
        to_terminal_(to_terminal),
        files_(std::move(files)),
        errors_(files_.size()) {}

  bool Write(std::string_view bytes) override {
    if (!files_.empty()) {
      held_ += bytes;
      if (held_.size() >= kHeld) WriteHeld();
    }
    if (to_terminal_) return terminal_.Write(bytes);
    tail_ += bytes;
    if (tail_.size() > 2 * kTail) tail_.erase(0, tail_.size() - kTail);
    return true;
  }
  bool Flush() override {
    WriteHeld();
    return !to_terminal_ || terminal_.Flush();
  }
  std::string Fault() const override { return to_terminal_ ? terminal_.Fault() : ""; }
  bool ReadLine() override { return false; }
  [[noreturn]] void Exit(int status, std::string_view error_line) override {
    terminal_.Exit(status, error_line);
    // The compiler does not carry [[noreturn]] through a virtual call.
    std::abort();
  }

  // The last line of the report's end that begins with "** " (what made the checker end with
  // its help screen: a parameter error, a root or a list file it could not use), without its
  // line end; empty when the report went to the terminal or holds none.
  std::string LastNotice() const {
    const std::size_t at = tail_.rfind("** ");
    if (at == std::string::npos) return "";
    return tail_.substr(at, tail_.find_first_of("\r\n", at) - at);
  }

  // The error of the file `file`, empty when every byte reached it.
  const std::string& Error(const ReplacingFile* file) {
    WriteHeld();
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (files_[i] == file) return errors_[i];
    }
    static const std::string kNone;
    return kNone;
  }

 private:
  static constexpr std::size_t kHeld = 64 * 1024;
  // The help screen is some 550 bytes; what stands before it is kept with it.
  static constexpr std::size_t kTail = 4096;
  void WriteHeld() {
    for (std::size_t i = 0; i < files_.size(); ++i) {
      if (errors_[i].empty()) files_[i]->Write(held_, errors_[i]);
    }
    held_.clear();
  }

  ConsoleSink& terminal_;
  bool to_terminal_;
  std::vector<ReplacingFile*> files_;
  std::vector<std::string> errors_;
  std::string held_;
  std::string tail_;  // the end of the report, when it does not go to the terminal
};

Outputs::Outputs(const OutputOptions& options, bool terminal, const char* no_color)
    : options_(options),
      stdout_format_(StdoutFormat(options, terminal)),
      colour_(stdout_format_ == Format::kText && UseColour(terminal, no_color)) {}

Outputs::~Outputs() = default;

bool Outputs::Prepare(std::string& error) {
  if (options_.baseline) {
    std::string text;
    if (const int code = ReadWholeFile(*options_.baseline, text); code != 0) {
      error = "cannot read the baseline \"" + *options_.baseline + "\": " + std::strerror(code);
      return false;
    }
    if (!ParseBaseline(text, baseline_, error)) {
      error = "the baseline \"" + *options_.baseline + "\", " + error;
      return false;
    }
  }
  files_.clear();
  for (const OutputFile& output : options_.outputs) {
    files_.emplace_back();
    if (PageName(output.name)) error = kPage;
    if (!error.empty() || !files_.back().Open(output.name, error)) {
      error = CannotWrite(output.format, output.name, error);
      error.erase(0, std::strlen("webtrawl-ci: "));
      error.pop_back();
      return false;
    }
  }
  if (options_.write_baseline) {
    baseline_file_.emplace();
    if (PageName(*options_.write_baseline)) error = kPage;
    if (!error.empty() || !baseline_file_->Open(*options_.write_baseline, error)) {
      error = "cannot write the baseline to \"" + *options_.write_baseline + "\": " + error;
      return false;
    }
  }
  return true;
}

ConsoleSink& Outputs::ReportSink(ConsoleSink& terminal) {
  std::vector<ReplacingFile*> classic;
  for (std::size_t i = 0; i < options_.outputs.size(); ++i) {
    if (options_.outputs[i].format == Format::kClassic) classic.push_back(&files_[i]);
  }
  const bool to_terminal = stdout_format_ == Format::kClassic;
  if (to_terminal && classic.empty()) return terminal;
  tee_ = std::make_unique<ReportTee>(terminal, to_terminal, std::move(classic));
  return *tee_;
}

Gather& Outputs::Watch(const RunContext& run, Result& result, KindSet fail_on, bool json) {
  run_ = &run;
  // Only the classic report has no columns.
  bool columns = json || stdout_format_ != Format::kClassic;
  for (const OutputFile& output : options_.outputs) columns |= output.format != Format::kClassic;
  gather_ = std::make_unique<Gather>(run, result, fail_on, options_.ignore,
                                     options_.baseline ? &baseline_ : nullptr, columns);
  return *gather_;
}

std::string Outputs::Render(Format format, const Result& result, ci::End end,
                            std::string_view fault, int exit_status,
                            const std::vector<std::string>& arguments) const {
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  switch (format) {
    case Format::kText:
      return TextFormat(gather_->records(), colour_);
    case Format::kJson:
      return result.Json(arguments, end, fault, exit_status);
    case Format::kGithub:
      return GithubFormat(gather_->records());
    case Format::kJunit:
      return JunitFormat(gather_->records(), gather_->pages(), seconds);
    case Format::kSarif:
      return SarifFormat(gather_->records(), WEBTRAWL_VERSION, end == End::kDone, exit_status);
    case Format::kClassic:
      break;
  }
  return "";
}

CiSink::Ending Outputs::End(CiSink::Ending ending, const Result& result, int status,
                            std::string_view error_line,
                            const std::vector<std::string>& arguments) {
  if (gather_ == nullptr) return ending;
  const ci::End end = status != 0      ? End::kFault
                      : result.help()  ? End::kHelp
                      : !result.done() ? End::kStopped
                                       : End::kDone;
  const std::string_view fault = FaultText(error_line);
  const int exit_status = ending.status;
  if (end == End::kHelp && tee_ != nullptr) {
    // The report that would say why is not on standard output: its line is shown here.
    if (const std::string notice = tee_->LastNotice(); !notice.empty()) {
      ending.error_text.insert(0, notice + "\n");
    }
  }
  if (stdout_format_ != Format::kClassic) {
    const std::string text = Render(stdout_format_, result, end, fault, exit_status, arguments);
    if (const int error = WriteAll(STDOUT_FILENO, text); error != 0) {
      ending.status = 2;
      // A reader that has gone away needs no line.
      if (error != EPIPE) {
        ending.error_text += std::string("webtrawl-ci: cannot write to standard output: ") +
                             std::strerror(error) + "\n";
      }
    }
  }
  for (std::size_t i = 0; i < files_.size(); ++i) {
    const OutputFile& output = options_.outputs[i];
    std::string error;
    if (output.format == Format::kClassic) {
      error = tee_->Error(&files_[i]);
    } else {
      files_[i].Write(Render(output.format, result, end, fault, exit_status, arguments), error);
    }
    if (error.empty()) files_[i].Commit(error);
    if (!error.empty()) {
      files_[i].Abandon();
      ending.status = 2;
      ending.error_text += CannotWrite(output.format, output.name, error);
    }
  }
  if (baseline_file_) {
    std::string error;
    if (baseline_file_->Write(BaselineText(gather_->baseline_keys()), error)) {
      baseline_file_->Commit(error);
    }
    if (!error.empty()) {
      baseline_file_->Abandon();
      ending.status = 2;
      ending.error_text += "webtrawl-ci: cannot write the baseline to \"" +
                           *options_.write_baseline + "\": " + error + "\n";
    }
  }
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
  ending.error_text += SummaryLine(gather_->records(), run_->stats.FilesTested, seconds);
  return ending;
}

}  // namespace webtrawl::ci
