/*
 * Passes each problem and orphan through LeftOut, which applies the ignore rules, then the
 * baseline, and forwards what remains to the result.
 */
#include "ci/gather.h"

#include "ci/baseline.h"
#include "ci/record.h"

namespace webtrawl::ci {

bool Gather::LeftOut(Kind kind, std::string_view file, std::string_view value,
                     std::string_view target) {
  if (!ignore_.empty() && ignore_.Ignores(kind, file, value, target)) return true;
  // A kind that does not fail the run is reported without a key or a baseline lookup.
  if (!fail_on_.test(static_cast<std::size_t>(kind))) return false;
  keys_.push_back(BaselineKey(file, value, kind));
  return baseline_ != nullptr && baseline_->contains(keys_.back());
}

void Gather::OnProblem(const Problem& problem) {
  if (LeftOut(KindOf(problem), problem.file, problem.value, ResolvedTarget(problem))) return;
  Problem found = problem;
  // Done after the filter, so dropped problems cost no page read.
  if (find_columns_) found.column = columns_.Column(problem.file, problem.line, problem.value);
  result_.OnProblem(found);
}

void Gather::AddOrphan(std::string_view name) {
  if (!LeftOut(Kind::kOrphanPage, name, name, "")) result_.AddOrphan(name);
}

}  // namespace webtrawl::ci
