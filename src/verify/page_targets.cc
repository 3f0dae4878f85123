#include "verify/page_targets.h"

#include <algorithm>

#include "common/keyed_hash.h"
#include "common/short_string.h"

namespace webtrawl::verify {
// Keyed, as the registry's hash is: the parts come from the page.
std::uint32_t PageTargets::Hash(std::string_view part) {
  return static_cast<std::uint32_t>(KeyedHash(part));
}

void PageTargets::Forget() {
  Empty();
  ++pages_;
  useful_ = kept_ < kTrial || hits_ * kPartsPerHit >= kept_ || pages_ % kPagesPerRetry == 0;
}

void PageTargets::Empty() {
  used_ = 0;
  page_ = nullptr;
  keys_.clear();
  if (++stamp_ != 0) return;
  // Once in four thousand million files the stamp comes round again: the slots it marked then
  // must not count as in use.
  std::fill(slots_.begin(), slots_.end(), Slot());
  stamp_ = 1;
}

const PageTargets::Target* PageTargets::Find(const FileNode& page, std::string_view part,
                                             std::uint32_t hash) const {
  if (&page != page_) return nullptr;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.stamp != stamp_) return nullptr;
    if (slot.hash == hash && SameBytes(KeyOf(slot), part)) return &slot.target;
  }
}

void PageTargets::Add(const FileNode& page, std::string_view part, std::uint32_t hash,
                      Target target) {
  if (&page != page_) {
    if (used_ != 0) Empty();
    page_ = &page;
  }
  if (target.node == nullptr) return;
  if (2 * (used_ + 1) > slots_.size()) {
    if (slots_.size() == kLargestSize) return;
    Grow();
  }
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  for (; slots_[i].stamp == stamp_; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.hash == hash && SameBytes(KeyOf(slot), part)) return;
  }
  slots_[i] = Slot{static_cast<std::uint32_t>(keys_.size()),
                   static_cast<std::uint32_t>(part.size()), hash, stamp_, target};
  keys_.append(part);
  ++used_;
  ++kept_;
}

void PageTargets::Insert(const Slot& slot) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = slot.hash & mask;
  while (slots_[i].stamp == stamp_) i = (i + 1) & mask;
  slots_[i] = slot;
  ++used_;
}

void PageTargets::Grow() {
  moving_.clear();
  for (const Slot& slot : slots_) {
    if (slot.stamp == stamp_) moving_.push_back(slot);
  }
  slots_.assign(2 * slots_.size(), Slot());
  used_ = 0;
  // The parts stay where they are in keys_; only their slots move.
  for (const Slot& slot : moving_) Insert(slot);
}

}  // namespace webtrawl::verify
