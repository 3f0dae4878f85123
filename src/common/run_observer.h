// What a run can tell a program that embeds it, beside the report: every problem record as it is
// written, every file tested as its list-file line is written, the help screen that ends the
// run, and the run's own end. A run that ends with neither the help nor its own end was stopped
// short (a tag too wide for the buffer) or failed. The checker alone runs with no observer;
// webtrawl-ci keeps the records for its result.
#ifndef WEBTRAWL_COMMON_RUN_OBSERVER_H_
#define WEBTRAWL_COMMON_RUN_OBSERVER_H_

#include <string_view>

namespace webtrawl {

struct Problem;
struct FarUrlAnswer;

class RunObserver {
 public:
  virtual ~RunObserver() = default;

  // A problem's line is being written. The record's strings live only for the call.
  virtual void OnProblem(const Problem& problem) = 0;
  // A file is verified: `name` as its list-file line shows it. Lives only for the call.
  virtual void OnFileTested(std::string_view name) = 0;
  // The help screen is written and will end the run (a help argument, a parameter error, a root
  // that does not exist, a list file that cannot be written).
  virtual void OnHelp() = 0;
  // The run went through to its end: the summary and the last line are written.
  virtual void OnDone() = 0;
  // A distinct far URL has been checked (only in a run that checks them), in the order of the
  // report. The record's strings live only for the call.
  virtual void OnFarUrl(const FarUrlAnswer& /*answer*/) {}
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_RUN_OBSERVER_H_
