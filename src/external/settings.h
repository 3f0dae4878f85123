// The settings of the check of far URLs, and how they are read. One table of names serves both
// programs: webtrawl takes them as the comma list after /X ("/Xredirects,timeout=10"), webtrawl-ci
// as --external-NAME[=VALUE].
#ifndef WEBTRAWL_EXTERNAL_SETTINGS_H_
#define WEBTRAWL_EXTERNAL_SETTINGS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace webtrawl::external {

struct Settings {
  bool report_redirects = false;             // redirects: permanent redirects are reported
  bool fragments = false;                    // fragments: fragments of far HTML pages are checked
  std::uint32_t connect_timeout_ms = 10000;  // connect-timeout=SECONDS
  std::uint32_t timeout_ms = 30000;          // timeout=SECONDS, for each request
  std::uint32_t retries = 3;                 // retries=N, after 429, 503 and time-outs
  std::uint32_t retry_wait_ms = 1000;        // retry-wait=SECONDS, the first; doubled each time
  std::uint32_t max_retry_wait_ms = 60000;   // max-retry-wait=SECONDS, Retry-After included
  std::uint32_t per_host = 4;                // per-host=N connections to one host
  std::uint32_t connections = 64;            // connections=N in all
  std::size_t max_body = 1u << 20;           // max-body=BYTES read of a page for its anchors
  std::string ca_file;                       // ca-file=FILE, trusted beside the system's CAs
  std::string cache_file;                    // cache=FILE; empty: the user's cache folder
  bool no_cache = false;                     // no-cache
  std::uint32_t max_age_s = 86400;           // max-age=SECONDS an answer is used unasked
  std::uint32_t cache_lock_ms = 5000;        // cache-lock-timeout=SECONDS
  // resolve=HOST:PORT:ADDRESS (repeatable): HOST on PORT is reached at ADDRESS, unlooked-up.
  std::vector<std::string> resolve;
  // resolved-only: a host not in the resolve list is never looked up, and no connection is made
  // to an address outside the loopback network, nor through a proxy (for tests).
  bool resolved_only = false;

  bool operator==(const Settings&) const = default;
};

// Reads one setting, "NAME" or "NAME=VALUE" (seconds may have a fraction: "0.2"), into
// `settings`. False with a message in `error` for an unknown name, a missing, unexpected or
// malformed value.
bool ReadSetting(std::string_view item, Settings& settings, std::string& error);

// Reads a comma list of settings, left to right (a later one wins); an empty list sets nothing.
bool ReadSettings(std::string_view list, Settings& settings, std::string& error);

// The names, one a line with what each does, for the help of webtrawl-ci and the manual.
std::string SettingsHelp(std::string_view prefix);

}  // namespace webtrawl::external

#endif  // WEBTRAWL_EXTERNAL_SETTINGS_H_
