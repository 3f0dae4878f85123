// What every part of a run shares: the options in force, the counters and the console. `main`
// makes one; each test makes a fresh one.
#ifndef WEBTRAWL_COMMON_RUN_CONTEXT_H_
#define WEBTRAWL_COMMON_RUN_CONTEXT_H_

#include "common/console.h"
#include "common/far_urls.h"
#include "common/options.h"
#include "common/run_observer.h"
#include "common/stats.h"

namespace webtrawl {

struct RunContext {
  explicit RunContext(Console& c) : console(c) {}
  Options options;
  Stats stats;
  Console& console;
  // Told of the problems, the files tested and the help; none in the checker's own program.
  RunObserver* observer = nullptr;
  // Takes the far URLs the walk meets while CheckFarUrls is set; none when this build cannot check
  // them.
  FarUrlSink* far_urls = nullptr;
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_RUN_CONTEXT_H_
