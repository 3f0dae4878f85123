// What the scan hands on of the addresses that leave the site, when far URLs are to be checked,
// and what their check tells a program that embeds the run.
#ifndef WEBTRAWL_COMMON_FAR_URLS_H_
#define WEBTRAWL_COMMON_FAR_URLS_H_

#include <cstdint>
#include <string_view>

namespace webtrawl {

// Takes every far URL of the run as the walk reports it, in the report's order of pages: `url`
// as written (its query included), found on `line` of `file`. The texts live only for the call.
class FarUrlSink {
 public:
  virtual ~FarUrlSink() = default;
  virtual void Add(std::string_view url, std::string_view file, std::uint32_t line) = 0;
};

// The answer to one distinct far URL (without its fragment), as the run's observer is told it.
struct FarUrlAnswer {
  std::string_view url;
  // "ok", "status" (an HTTP status of 400 or more), "unreachable" or "redirected" (permanently).
  std::string_view outcome;
  int status = 0;              // the last HTTP status; 0 when none came
  std::string_view final_url;  // where the redirects ended; empty when none came
  std::string_view reason;     // why it is unreachable
  bool cached = false;         // the answer came from the cache of earlier runs
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_FAR_URLS_H_
