// What webtrawl-ci gathers while the checker runs (every problem record, every file tested, the
// help that ends a run) and the JSON result made of it at the end. docs/webtrawl-ci.schema.json
// describes the result.
#ifndef WEBTRAWL_CI_RESULT_H_
#define WEBTRAWL_CI_RESULT_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ci/kinds.h"
#include "ci/record.h"
#include "common/run_context.h"
#include "common/run_observer.h"

namespace webtrawl::ci {

// How the checker's run ended.
enum class End : std::uint8_t {
  kDone,     // the run went through to its end
  kHelp,     // the help screen ended it (a help argument, a parameter error, a missing root, ...)
  kStopped,  // the checker stopped it short (a tag too wide for the buffer)
  kFault,    // a fault of the run itself: the report could not be written, memory ran out
};

// The exit status of webtrawl-ci: 2 for a run that did not go through (`end` not kDone), else 1
// when a problem of a selected kind was reported, else 0.
int ExitStatus(End end, bool selected_problem);

class Result final : public RunObserver {
 public:
  // Gathers from the run of `run`, which must outlive it; `fail_on` are the selected kinds. A
  // problem's column is the one it carries (Problem::column).
  Result(const RunContext& run, KindSet fail_on) : run_(run), fail_on_(fail_on) {}

  void OnProblem(const Problem& problem) override;
  void OnFileTested(std::string_view name) override;
  void OnHelp() override;
  void OnDone() override { done_ = true; }
  void OnFarUrl(const FarUrlAnswer& answer) override;

  // Whether the help screen was written.
  bool help() const { return help_; }
  // The report's last whole line is kept in `*line` (which must outlive the result): what it
  // holds when the help screen begins is help_line().
  void WatchReportLine(const std::string* line) { report_line_ = line; }
  // The report's last whole line before the help screen, or empty.
  const std::string& help_line() const { return help_line_; }
  // Whether the run went through to its end.
  bool done() const { return done_; }
  // Whether a problem of a selected kind was reported.
  bool selected_problem() const { return selected_ > 0; }

  // An HTML file under the site root that no root reached, `name` relative to the site root.
  void AddOrphan(std::string_view name);

  // Every problem, in the order of the report (the orphans last): what the formats are given.
  const std::vector<Record>& findings() const { return findings_; }
  // The count of files the run checked, as its summary gives it.
  std::uint32_t files_checked() const { return run_.stats.FilesTested; }
  // The files tested, as their list-file lines show them.
  const std::vector<std::string>& tested_files() const { return tested_; }

  // The JSON result, ending with a line end: the program and its version, `arguments` (the
  // checker's), the selected kinds, how the run ended, `fault` (the checker's line on standard
  // error without "webtrawl: " and the line end, empty when it wrote none) for kFault,
  // `exit_status`, every problem in the order of the report (with its column and resolved
  // target), the files tested (and
  // "arguments_bytes" and "tested_files_bytes" where one of them is not UTF-8), and the summary
  // counts from the run's Stats (null for a count whose check is off, where the summary shows
  // "?"); after the files tested, in a run that checks far URLs, each distinct far URL with its
  // answer ("far_url_answers").
  std::string Json(const std::vector<std::string>& arguments, End end, std::string_view fault,
                   int exit_status) const;
  // The same text handed to `write` in pieces, in order, until `write` returns false. The problems
  // and the files tested go out as they were gathered, never copied into one text: the end of a
  // run that ran out of memory has only the reserve it was given back to write them with.
  void WriteJson(const std::function<bool(std::string_view)>& write,
                 const std::vector<std::string>& arguments, End end, std::string_view fault,
                 int exit_status) const;

 private:
  const RunContext& run_;
  KindSet fail_on_;
  bool help_ = false;
  const std::string* report_line_ = nullptr;
  std::string help_line_;
  bool done_ = false;
  std::uint64_t selected_ = 0;
  // The array items, already in JSON, so that a site with many problems keeps no records.
  std::string problems_;
  std::string files_;
  std::string far_urls_;
  // The item at hand, whose storage is kept from one to the next.
  std::string item_;
  std::vector<Record> findings_;
  std::vector<std::string> tested_;
  bool tested_not_utf8_ = false;

  void AddItem(const Record& finding);
};

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_RESULT_H_
