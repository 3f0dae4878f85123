// The run's observer in webtrawl-ci: it leaves out what the ignore rules and the baseline say,
// finds the column of each problem it keeps and hands it on to the Result, which keeps it for the
// outputs and the exit status.
#ifndef WEBTRAWL_CI_GATHER_H_
#define WEBTRAWL_CI_GATHER_H_

#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ci/columns.h"
#include "ci/ignore.h"
#include "ci/result.h"
#include "common/run_observer.h"

namespace webtrawl::ci {

class Gather final : public RunObserver {
 public:
  // Hands on to `result`. A problem that `ignore` matches is dropped; one of a kind in `fail_on`
  // whose baseline key is in `baseline` (when not null) is dropped too, its key kept. Columns are
  // found only with `columns` (they cost a read of each page with a problem); without, they are
  // 0. Everything passed must outlive the observer.
  Gather(Result& result, KindSet fail_on, const IgnoreRules& ignore,
         const std::set<std::string>* baseline, bool columns)
      : result_(result),
        fail_on_(fail_on),
        ignore_(ignore),
        baseline_(baseline),
        find_columns_(columns) {}

  void OnProblem(const Problem& problem) override;
  void OnFileTested(std::string_view name) override { result_.OnFileTested(name); }
  void OnHelp() override { result_.OnHelp(); }
  void OnDone() override { result_.OnDone(); }
  void OnFarUrl(const FarUrlAnswer& answer) override { result_.OnFarUrl(answer); }

  // The baseline keys of every problem of a selected kind not ignored, known or not, in order.
  const std::vector<std::string>& baseline_keys() const { return keys_; }
  // An orphan found at the end, handed on to the result unless the ignore rules or the baseline
  // leave it out.
  void AddOrphan(std::string_view name);

 private:
  Result& result_;
  KindSet fail_on_;
  const IgnoreRules& ignore_;
  const std::set<std::string>* baseline_;
  bool find_columns_;
  ColumnFinder columns_;
  std::vector<std::string> keys_;

  // Whether a problem of `kind` is left out; keeps its baseline key.
  bool LeftOut(Kind kind, std::string_view file, std::string_view value, std::string_view target);
};

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_GATHER_H_
