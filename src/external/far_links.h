// The far URLs of a run and every place that links each: filled by the walk (as the run's
// FarUrlSink) in the report's order of pages, read by the check once the walk is over.
#ifndef WEBTRAWL_EXTERNAL_FAR_LINKS_H_
#define WEBTRAWL_EXTERNAL_FAR_LINKS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/far_urls.h"
#include "common/open_table.h"
#include "external/far_url.h"

namespace webtrawl::external {

// Decides whether a far URL (as written) is left unchecked; the caller's ignore patterns.
using IgnoreFarUrl = std::function<bool(std::string_view written)>;

class FarLinks final : public FarUrlSink {
 public:
  // One place that links a far URL.
  struct Place {
    std::uint32_t target = 0;  // index into targets()
    std::uint32_t page = 0;    // index into pages()
    std::uint32_t line = 0;
    std::string written;  // the link as the page has it
  };
  // One distinct URL to ask for.
  struct Target {
    FarUrl url;                  // its fragment is the first place's; see fragments
    bool wants_anchors = false;  // some place links it with a fragment
  };

  explicit FarLinks(IgnoreFarUrl ignore = {}) : ignore_(std::move(ignore)) {}

  // Keeps the place when `url` is one to ask for (ParseFarUrl) and the ignore predicate does not
  // leave it out; anything else is dropped.
  void Add(std::string_view url, std::string_view file, std::uint32_t line) override;

  const std::vector<Place>& places() const { return places_; }
  const std::vector<Target>& targets() const { return targets_; }
  const std::vector<std::string>& pages() const { return pages_; }

 private:
  IgnoreFarUrl ignore_;
  std::vector<Place> places_;
  std::vector<Target> targets_;
  std::vector<std::string> pages_;
  // The targets by their URL's keyed hash (the pages name the URLs): a slot gives a target's
  // index + 1.
  struct Slot {
    std::uint64_t hash = 0;
    std::uint32_t at = 0;  // 0: an empty slot
    bool Used() const { return at != 0; }
    std::uint64_t Hash() const { return hash; }
  };
  OpenTable<Slot> target_index_;
};

}  // namespace webtrawl::external

#endif  // WEBTRAWL_EXTERNAL_FAR_LINKS_H_
