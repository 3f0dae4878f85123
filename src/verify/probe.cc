/*
 * Looks up one name and records the outcome, setting each field of the facts before the first
 * return so that a reused object keeps nothing from an earlier probe.
 */
#include "verify/probe.h"

#include "platform/dos_errors.h"
#include "verify/resolve.h"

namespace webtrawl::verify {

void ProbeName(lfn::FileLayer& files, std::string_view probe_name, lfn::FindRecord& find,
               ProbeFacts& facts) {
  facts.find_error = platform::kFileNotFound;
  facts.attribute = 0;
  facts.long_search = false;
  facts.disk_name.clear();
  facts.open_error = 0;
  facts.read_error = 0;
  if (NamesNoFile(probe_name)) return;
  files.FindFirst(probe_name, kProbeMask, find);
  facts.find_error = files.LastDosError();
  if (facts.find_error != 0) return;
  facts.attribute = find.attribute;
  facts.long_search = find.search_handle != 0;
  facts.disk_name = find.name;
  // Reached only after a successful search, once the results are copied out.
  files.FindClose(find);
}

}  // namespace webtrawl::verify
