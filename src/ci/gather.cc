#include "ci/gather.h"

#include "ci/baseline.h"

namespace webtrawl::ci {

void Gather::OnProblem(const Problem& problem) {
  const Kind kind = KindOf(problem);
  if (!ignore_.empty() &&
      ignore_.Ignores(kind, problem.file, problem.value, ResolvedTarget(problem))) {
    return;
  }
  const bool selected = fail_on_.test(static_cast<std::size_t>(kind));
  if (selected) {
    keys_.push_back(BaselineKey(problem.file, problem.value, kind));
    if (baseline_ != nullptr && baseline_->contains(keys_.back())) return;
  }
  Problem found = problem;
  if (find_columns_) found.column = columns_.Column(problem.file, problem.line, problem.value);
  records_.push_back(MakeRecord(run_, found, kind, selected, found.column));
  result_.OnProblem(found);
}

void Gather::OnFileTested(std::string_view name) {
  pages_.emplace_back(name);
  result_.OnFileTested(name);
}

}  // namespace webtrawl::ci
