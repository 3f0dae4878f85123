#include "verify/page_targets.h"

#include <algorithm>
#include <cstring>

#include "common/short_string.h"

namespace webtrawl::verify {
namespace {

std::uint64_t Load64(const char* at) {
  std::uint64_t word;
  std::memcpy(&word, at, sizeof word);
  return word;
}

}  // namespace

// The length, the first eight bytes and the last sixteen: the parts of one page's links differ
// in their file names, near the end, or in their length. A longer part that differs from another
// only in its middle shares its hash, and is told apart by its bytes, only a little later.
std::uint32_t PageTargets::Hash(std::string_view part) {
  constexpr std::uint64_t kStep = 0x9E3779B97F4A7C15u;
  const char* const p = part.data();
  const std::size_t n = part.size();
  std::uint64_t h = (n + 1) * kStep;
  if (n >= 8) {
    h = (h ^ Load64(p)) * kStep;
    h = (h ^ Load64(p + n - 8)) * kStep;
    if (n > 16) h = (h ^ Load64(p + n - 16)) * kStep;
  } else {
    std::uint64_t word = 0;
    std::memcpy(&word, p, n);
    h = (h ^ word) * kStep;
  }
  h ^= h >> 29;
  h *= 0xBF58476D1CE4E5B9u;
  return static_cast<std::uint32_t>(h >> 32);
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
