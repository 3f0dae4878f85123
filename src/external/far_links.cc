#include "external/far_links.h"

namespace webtrawl::external {

void FarLinks::Add(std::string_view url, std::string_view file, std::uint32_t line) {
  std::optional<FarUrl> far = ParseFarUrl(url);
  if (!far || (ignore_ && ignore_(url))) return;
  // The pages come one after the other: only the last one can be this one again.
  if (pages_.empty() || pages_.back() != file) pages_.emplace_back(file);
  const auto [it, added] =
      target_index_.try_emplace(far->url, static_cast<std::uint32_t>(targets_.size()));
  if (added) targets_.push_back({*far, false});
  Target& target = targets_[it->second];
  target.wants_anchors |= far->has_fragment && !far->fragment.empty();
  places_.push_back(
      {it->second, static_cast<std::uint32_t>(pages_.size() - 1), line, std::string(url)});
}

}  // namespace webtrawl::external
