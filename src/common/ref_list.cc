#include "common/ref_list.h"

#include <algorithm>
#include <cstring>

namespace webtrawl {
namespace {

// A file with few entries takes little; a file with many makes chunks of a size at which the
// allocations no longer count.
constexpr std::size_t kFirstChunk = 128;
constexpr std::size_t kLargestChunk = 64 * 1024;

}  // namespace

RefList::RefList(const RefList& other) {
  *this = other;
}

RefList& RefList::operator=(const RefList& other) {
  if (this == &other) return *this;
  RefList copy;
  copy.entries_.reserve(other.size());
  for (const RefEntry& entry : other) copy.push_back(entry);
  *this = std::move(copy);
  return *this;
}

void RefList::push_back(const RefEntry& entry) {
  entries_.push_back({Keep(entry.text), entry.line});
}

std::string_view RefList::Keep(std::string_view text) {
  if (text.empty()) return {};
  if (text.size() > room_) {
    next_chunk_ = std::min(kLargestChunk, next_chunk_ == 0 ? kFirstChunk : 2 * next_chunk_);
    const std::size_t size = std::max(next_chunk_, text.size());
    chunks_.push_back(std::make_unique_for_overwrite<char[]>(size));
    free_ = chunks_.back().get();
    room_ = size;
  }
  char* const at = free_;
  std::memcpy(at, text.data(), text.size());
  free_ += text.size();
  room_ -= text.size();
  return {at, text.size()};
}

}  // namespace webtrawl
