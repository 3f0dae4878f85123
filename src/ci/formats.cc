/*
 * Builds the closing summary in one pass over the records, counting broken links and gathering
 * their distinct targets and pages as views into `records`, which are used only while the caller's
 * vector is alive.
 */
#include <cstdio>
#include <set>

#include "ci/formats.h"

namespace webtrawl::ci {
std::string SummaryLine(const std::vector<Record>& records, std::uint32_t files_checked,
                        double seconds) {
  std::size_t broken = 0;
  std::set<std::string_view> targets;
  std::set<std::string_view> files;
  for (const Record& record : records) {
    if (!IsBrokenLink(record.kind)) continue;
    ++broken;
    // Without a resolved target the link as written stands in, so two such links count as one
    // target only when their text is equal.
    targets.insert(record.target.empty() ? record.value : record.target);
    files.insert(record.file);
  }
  char time[32];
  std::snprintf(time, sizeof time, "%.2f", seconds < 0 ? 0.0 : seconds);
  return std::to_string(broken) + " broken links (" + std::to_string(targets.size()) +
         " targets) in " + std::to_string(files.size()) + " files; " +
         std::to_string(files_checked) + " files checked in " + time + " s\n";
}

}  // namespace webtrawl::ci
