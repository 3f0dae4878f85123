/*
 * Stores entries in a vector and packs their texts end to end into a chain of chunks. Both
 * push_back and Append go through Keep, which copies into the free end of the newest chunk;
 * NewChunk puts another in front when that end is too short. free_, room_ and newest_size_
 * describe the newest chunk, so they must change together with newest_.
 */
#include "common/ref_list.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <new>
#include <utility>

namespace webtrawl {
namespace {

// A file with few entries takes little; a file with many makes chunks of a size at which the
// allocations no longer count.
constexpr std::size_t kFirstChunk = 128;
constexpr std::size_t kLargestChunk = 64 * 1024;
// What Clear keeps at most: the entries and the text of a file of a few hundred links.
constexpr std::size_t kKeptEntries = 256;
constexpr std::size_t kKeptChunk = 4096;

}  // namespace

RefList::RefList(const RefList& other) {
  *this = other;
}

RefList& RefList::operator=(const RefList& other) {
  if (this == &other) return *this;
  // Built aside first: if an allocation throws, this list still holds its old entries.
  RefList copy;
  copy.Append(other);
  *this = std::move(copy);
  return *this;
}

void RefList::Append(const RefList& other) {
  if (other.empty()) return;
  std::size_t text = 0;
  for (const RefEntry& entry : other) text += entry.text.size();
  entries_.reserve(entries_.size() + other.size());
  // One chunk for the summed texts spares the loop from making several as it goes.
  if (text > room_) NewChunk(text);
  for (const RefEntry& entry : other)
    entries_.push_back({Keep(entry.text), entry.line, entry.head});
}

RefList& RefList::operator=(RefList&& other) noexcept {
  if (this == &other) return *this;
  FreeChunks(nullptr);
  entries_ = std::move(other.entries_);
  newest_ = std::exchange(other.newest_, nullptr);
  free_ = std::exchange(other.free_, nullptr);
  room_ = std::exchange(other.room_, 0);
  next_chunk_ = std::exchange(other.next_chunk_, 0);
  newest_size_ = std::exchange(other.newest_size_, 0);
  // A moved-from vector is only promised to be valid, not empty.
  other.entries_.clear();
  return *this;
}

void RefList::NewChunk(std::size_t size) {
  void* const at = ::operator new(sizeof(Chunk) + size);
  newest_ = new (at) Chunk{newest_};
  free_ = newest_->bytes();
  room_ = newest_size_ = static_cast<std::uint32_t>(
      std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max()));
}

void RefList::FreeChunks(Chunk* keep) {
  while (newest_ != keep) {
    Chunk* const older = newest_->older;
    ::operator delete(newest_);
    newest_ = older;
  }
}

void RefList::Clear() {
  if (entries_.capacity() > kKeptEntries) {
    entries_ = {};
  } else {
    entries_.clear();
  }
  if (newest_ == nullptr || newest_size_ > kKeptChunk) {
    FreeChunks(nullptr);
    free_ = nullptr;
    room_ = 0;
    next_chunk_ = 0;
    return;
  }
  // The newest chunk stays, alone.
  Chunk* const kept = newest_;
  // Unlinked first, so that freeing the rest of the chain does not take the kept chunk too.
  newest_ = kept->older;
  FreeChunks(nullptr);
  kept->older = nullptr;
  newest_ = kept;
  free_ = kept->bytes();
  room_ = newest_size_;
}

void RefList::push_back(const RefEntry& entry) {
  entries_.push_back({Keep(entry.text), entry.line, TextHead(entry.text)});
}

std::string_view RefList::Keep(std::string_view text) {
  // Without this, an empty text in a new list would reach memcpy with a null free_.
  if (text.empty()) return {};
  if (text.size() > room_) {
    // Sizes run 128, 256, 512 and so on up to 65536. A text of 200000 bytes gets a chunk of its
    // own length, and the unused tail of the previous chunk is given up.
    next_chunk_ = static_cast<std::uint32_t>(
        std::min(kLargestChunk, next_chunk_ == 0 ? kFirstChunk : 2 * std::size_t{next_chunk_}));
    NewChunk(std::max<std::size_t>(next_chunk_, text.size()));
  }
  char* const at = free_;
  std::memcpy(at, text.data(), text.size());
  free_ += text.size();
  room_ -= static_cast<std::uint32_t>(text.size());
  return {at, text.size()};
}

}  // namespace webtrawl
