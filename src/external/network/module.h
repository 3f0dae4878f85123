// The module's own routines, which its table (WebtrawlNetworkApi) hands out; linked directly by
// the tests of the module.
#ifndef WEBTRAWL_EXTERNAL_NETWORK_MODULE_H_
#define WEBTRAWL_EXTERNAL_NETWORK_MODULE_H_

#include "external/network.h"

namespace webtrawl::external {

std::vector<FetchAnswer> Fetch(const std::vector<FetchRequest>& requests, const Settings& settings,
                               const FetchProgressFn& progress = {});

// The User-Agent of every request: "webtrawl/VERSION (+ADDRESS)".
std::string UserAgent();

std::unique_ptr<AnswerCache> OpenAnswerCache(const std::string& path, std::uint32_t lock_ms,
                                             std::string& warning);

}  // namespace webtrawl::external

#endif  // WEBTRAWL_EXTERNAL_NETWORK_MODULE_H_
