/*
 * Folds the links met by the walk into distinct targets, found by the hash of their normalized
 * URL, and keeps one place for each link that is not dropped.
 */
#include "external/far_links.h"

#include "common/keyed_hash.h"

namespace webtrawl::external {

void FarLinks::Add(std::string_view url, std::string_view file, std::uint32_t line) {
  std::optional<FarUrl> far = ParseFarUrl(url);
  if (!far || (ignore_ && ignore_(url))) return;
  // The pages come one after the other: only the last one can be this one again.
  if (pages_.empty() || pages_.back() != file) pages_.emplace_back(file);
  const std::uint64_t hash = KeyedHash(far->url);
  bool added = false;
  // The URL is compared as well as the hash, so two URLs with equal hashes remain separate
  // targets.
  Slot& slot = target_index_.FindOrAdd(
      hash, [&](const Slot& s) { return s.hash == hash && targets_[s.at - 1].url.url == far->url; },
      added);
  if (added) {
    slot = {hash, static_cast<std::uint32_t>(targets_.size() + 1)};
    targets_.push_back({*far, false});
  }
  const std::uint32_t at = slot.at - 1;
  Target& target = targets_[at];
  target.wants_anchors |= far->has_fragment && !far->fragment.empty();
  places_.push_back({at, static_cast<std::uint32_t>(pages_.size() - 1), line, std::string(url)});
}

}  // namespace webtrawl::external
