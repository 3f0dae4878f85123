// The network side of the check of far URLs, and the cache of earlier answers, as the check sees
// them. Both need libcurl and SQLite, which a run without /X must not pay for (their libraries
// alone take longer to load than a small site takes to check): they live in a module of their
// own, webtrawl-network.so, loaded by LoadNetwork only when far URLs are checked.
//
// Fetch asks each far URL once over HTTP or HTTPS with libcurl's multi interface, politely (a
// bounded number of connections per host and in all, growing waits and Retry-After on 429, 503
// and time-outs) and cheaply (HEAD first, GET when HEAD is refused; a body read only for the
// anchors of an HTML page, and never beyond a bound).
//
// The cache keeps, in an SQLite file in WAL mode (so that runs at the same time can share it),
// each URL's status, where its redirects ended, when it was asked, its validators (ETag,
// Last-Modified) and, for an HTML page read for its fragments, its anchors. Nothing in it ever
// ends the run: every failure is a warning, and the caller goes on without it.
#ifndef WEBTRAWL_EXTERNAL_NETWORK_H_
#define WEBTRAWL_EXTERNAL_NETWORK_H_

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "external/settings.h"

namespace webtrawl::external {

struct FetchRequest {
  std::string url;   // as ParseFarUrl gives it
  std::string host;  // the requests to one host share its connections
  // The body of an HTML page is wanted for its anchors: asked with GET at once.
  bool want_body = false;
  // Validators of an earlier answer: the request is made conditional, and a 304 may come.
  std::string etag;
  std::string last_modified;
};

struct FetchAnswer {
  // The transfer failed before an HTTP status came (DNS, connect, TLS, a time-out, too many
  // redirects, a redirect to a scheme other than http and https): `reason` says why.
  bool unreachable = false;
  std::string reason;
  int status = 0;         // the last answer's status (after redirects)
  std::string final_url;  // where the redirects ended
  std::uint32_t redirects = 0;
  bool permanent = false;  // redirected, and by 301 or 308 at every hop
  std::string etag;
  std::string last_modified;
  bool html = false;  // the last answer's Content-Type is text/html or application/xhtml+xml
  std::string body;   // read only when asked and HTML; at most Settings::max_body bytes
  std::uint32_t attempts = 0;  // requests made, GET after HEAD and retries included
};

// What the check has done so far, for a progress line.
struct FetchProgress {
  std::size_t done = 0;
  std::size_t total = 0;
  std::size_t hosts = 0;    // hosts with a request running or waiting
  std::size_t broken = 0;   // answers of 400 and more, and unreachable ones
  std::size_t waiting = 0;  // requests waiting to be retried
};

using FetchProgressFn = std::function<void(const FetchProgress&)>;

struct CachedAnswer {
  int status = 0;
  std::string final_url;
  std::uint32_t redirects = 0;
  bool permanent = false;
  bool html = false;
  std::int64_t checked_at = 0;  // seconds since the epoch
  std::string etag;
  std::string last_modified;
  // The page's anchors, one a line, when it was read for them.
  std::optional<std::string> anchors;

  bool operator==(const CachedAnswer&) const = default;
};

class AnswerCache {
 public:
  virtual ~AnswerCache() = default;
  // The answer kept for `url`, if any. False, with the reason in `warning`, when the file cannot
  // be read.
  virtual bool Find(const std::string& url, std::optional<CachedAnswer>& answer,
                    std::string& warning) = 0;
  // Keeps the answers (replacing older ones for their URLs) in one transaction. False, with the
  // reason in `warning`, when it cannot: the file is read-only, locked past the wait, or full.
  virtual bool Store(const std::vector<std::pair<std::string, CachedAnswer>>& answers,
                     std::string& warning) = 0;
};

// What the module gives.
struct NetworkApi {
  // Asks every request and returns the answers in the same order. `progress`, when given, is
  // called now and then while the requests run, and once at the end.
  std::vector<FetchAnswer> (*fetch)(const std::vector<FetchRequest>& requests,
                                    const Settings& settings, const FetchProgressFn& progress);
  // Opens (or makes, with its folders) the cache file `path`, waiting up to `lock_ms` for a file
  // that another run holds. Null, with the reason in `warning`, when the file cannot be made or
  // opened, is not a cache of this program, or stays locked.
  std::unique_ptr<AnswerCache> (*open_cache)(const std::string& path, std::uint32_t lock_ms,
                                             std::string& warning);
};

// The module's table, loaded on the first call: from beside the running program, else from the
// folder it is installed in. Null, with the reason in `error`, when it cannot be loaded.
const NetworkApi* LoadNetwork(std::string& error);

// $XDG_CACHE_HOME/webtrawl/far-urls.sqlite, or ~/.cache/webtrawl/far-urls.sqlite when
// XDG_CACHE_HOME is unset or not absolute; empty when neither is known.
std::string DefaultCachePath();

}  // namespace webtrawl::external

// The one symbol of the module: its table.
extern "C" __attribute__((visibility("default"))) const webtrawl::external::NetworkApi*
WebtrawlNetworkApi();

#endif  // WEBTRAWL_EXTERNAL_NETWORK_H_
