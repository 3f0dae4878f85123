// The check of far URLs at the end of a walk: each distinct URL that the walk met (FarLinks)
// answered from the cache of earlier runs or asked over the network (Fetch), the cache brought
// up to date, and each broken one reported at every place that links it, in the report's order
// of pages:
//   '@ page line "URL": HTTP status N'           4xx and 5xx, after the retries
//   '@ page line "URL": unreachable (REASON)'    DNS, connect, TLS, time-out, redirects
//   '@ page line "URL": permanently redirected to TARGET'   with the setting "redirects"
//   '@ page line "URL#F": NAME not found'        with "fragments": F is no anchor of the page
// Those lines never pause. The run's observer is told each URL's answer (OnFarUrl).
#ifndef WEBTRAWL_EXTERNAL_FAR_CHECK_H_
#define WEBTRAWL_EXTERNAL_FAR_CHECK_H_

#include "common/run_context.h"
#include "external/far_links.h"
#include "external/settings.h"

namespace webtrawl::external {

// What the check did, for its callers and tests.
struct FarCheckCounts {
  std::size_t urls = 0;        // distinct URLs
  std::size_t asked = 0;       // asked over the network (conditionally or not)
  std::size_t from_cache = 0;  // answered by the cache unasked, or by a 304
  std::size_t broken = 0;      // URLs with a problem line
};

// Checks the URLs of `links` by `settings` and writes their problem lines to run's console.
// Warnings (a cache that cannot be used) and the progress line go to `stderr_fd`.
FarCheckCounts CheckFarUrls(RunContext& run, const FarLinks& links, const Settings& settings,
                            int stderr_fd = 2);

}  // namespace webtrawl::external

#endif  // WEBTRAWL_EXTERNAL_FAR_CHECK_H_
