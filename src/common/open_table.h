// A table of slots filed by hash: open addressing with linear probing in a power of two slots,
// grown to twice its size before an entry would make it more than half full, so that a lookup
// ends in a probe or two. The hash is the caller's (KeyedHash under the run's key for anything the
// input fills, common/keyed_hash.h), given to every call, so that a caller that already holds it
// does not hash twice; the table never hashes a key itself.
//
// `Slot` is a plain record that the caller defines, holding its key (or a way to it) and value:
//   - Slot() is an empty slot, and `bool Used() const` is false exactly for an empty slot;
//   - `std::uint64_t Hash() const` of a used slot gives the hash it was filed under (the table
//     files it again by that when it grows), so a slot keeps its hash or can work it out.
// A lookup takes a `match(const Slot&)` that says whether a used slot is the one sought; it is
// asked only of used slots met from the hash's home slot on, and may compare the kept hash first
// so that a probe reads the key itself only when the hashes agree.
//
// Slots live in one array, in large pages once it is that large (common/large_pages.h) when the
// table is made for them, and move when the table grows, when it is
// cleared and when an entry is erased: a pointer to a slot is valid until the next Add, FindOrAdd
// that adds, Erase, Clear or Free. Not safe for use from two threads at once.
#ifndef WEBTRAWL_COMMON_OPEN_TABLE_H_
#define WEBTRAWL_COMMON_OPEN_TABLE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>

#include "common/large_pages.h"

namespace webtrawl {

// A fixed number of T in ordinary memory, each made as T() is; moved, never copied (LargeArray's
// shape, for tables that would not fill their large pages).
template <typename T>
class PlainArray {
 public:
  PlainArray() = default;
  explicit PlainArray(std::size_t size)
      : data_(size == 0 ? nullptr : std::make_unique<T[]>(size)), size_(size) {}
  PlainArray(PlainArray&& other) noexcept
      : data_(std::move(other.data_)), size_(std::exchange(other.size_, 0)) {}
  PlainArray& operator=(PlainArray&& other) noexcept {
    data_ = std::move(other.data_);
    size_ = std::exchange(other.size_, 0);
    return *this;
  }
  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T& operator[](std::size_t i) { return data_[i]; }
  const T& operator[](std::size_t i) const { return data_[i]; }
  T* begin() { return data_.get(); }
  T* end() { return data_.get() + size_; }

 private:
  std::unique_ptr<T[]> data_;
  std::size_t size_ = 0;
};

// `first_size` (a power of two) is the number of slots taken when the first entry comes; nothing
// is taken before. `large_pages`: for a table read at random that grows large (the registry's),
// whose slots then take whole large pages, a few more bytes for fewer misses in the TLB.
template <typename Slot, std::size_t first_size = 64, bool large_pages = false>
class OpenTable {
  static_assert(first_size >= 2 && (first_size & (first_size - 1)) == 0);
  using Array = std::conditional_t<large_pages, LargeArray<Slot>, PlainArray<Slot>>;

 public:
  static constexpr std::size_t kFirstSize = first_size;

  // Entries held.
  std::size_t size() const { return used_; }
  bool empty() const { return used_ == 0; }
  // Slots held, used or empty (0 before the first entry).
  std::size_t capacity() const { return slots_.size(); }

  // The first used slot, from the home slot of `hash` on, that `match` accepts, or null when an
  // empty slot comes first.
  template <typename Match>
  Slot* Find(std::uint64_t hash, Match&& match) {
    if (slots_.empty()) return nullptr;
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (!slot.Used()) return nullptr;
      if (match(static_cast<const Slot&>(slot))) return &slot;
    }
  }
  template <typename Match>
  const Slot* Find(std::uint64_t hash, Match&& match) const {
    return const_cast<OpenTable*>(this)->Find(hash, match);
  }

  // Asks for the home slot of `hash` to be brought into the cache ahead of a lookup; a hint that
  // changes nothing.
  [[gnu::always_inline]] void Warm(std::uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[hash & mask_]);
  }

  // The slot that Find(hash, match) gives, with `added` false; else, with `added` true, an empty
  // slot where the caller puts the new entry at once (used, filed under `hash`) before any other
  // call. The table grows, when it must, before it looks.
  template <typename Match>
  Slot& FindOrAdd(std::uint64_t hash, Match&& match, bool& added) {
    GrowForOneMore();
    for (std::size_t i = hash & mask_;; i = (i + 1) & mask_) {
      Slot& slot = slots_[i];
      if (!slot.Used()) {
        added = true;
        ++used_;
        return slot;
      }
      if (match(static_cast<const Slot&>(slot))) {
        added = false;
        return slot;
      }
    }
  }

  // Files `slot` (used) under slot.Hash() without looking for an equal entry: for keys the caller
  // knows are new. An entry of the same key added before stays where it is and is found first.
  void Add(Slot slot) {
    GrowForOneMore();
    Place(static_cast<Slot&&>(slot));
  }

  // Takes out the entry in `slot`, a slot of this table that is used. The entries after it that
  // would no longer be reached from their home slots move back, so no mark is left behind and a
  // table whose entries come and go stays the size of what it holds.
  void Erase(Slot& slot) {
    std::size_t hole = static_cast<std::size_t>(&slot - slots_.begin());
    for (std::size_t i = (hole + 1) & mask_; slots_[i].Used(); i = (i + 1) & mask_) {
      const std::size_t home = slots_[i].Hash() & mask_;
      // The entry at i may fill the hole unless its home lies after the hole, up to i itself.
      if (((i - home) & mask_) >= ((i - hole) & mask_)) {
        slots_[hole] = static_cast<Slot&&>(slots_[i]);
        hole = i;
      }
    }
    slots_[hole] = Slot();
    --used_;
  }

  // Empties the table and keeps its slots.
  void Clear() {
    for (Slot& slot : slots_) slot = Slot();
    used_ = 0;
  }
  // Empties the table and gives back its slots.
  void Free() {
    slots_ = Array();
    mask_ = 0;
    used_ = 0;
  }

  // Calls `visit(slot)` for each used slot, in the order of the slots.
  template <typename Visit>
  void ForEach(Visit&& visit) {
    for (Slot& slot : slots_) {
      if (slot.Used()) visit(slot);
    }
  }

 private:
  void GrowForOneMore() {
    if (2 * (used_ + 1) <= slots_.size()) return;
    Array old = std::move(slots_);
    slots_ = Array(old.empty() ? kFirstSize : 2 * old.size());
    mask_ = slots_.size() - 1;
    used_ = 0;
    for (Slot& slot : old) {
      if (slot.Used()) Place(static_cast<Slot&&>(slot));
    }
  }
  void Place(Slot&& slot) {
    std::size_t i = slot.Hash() & mask_;
    while (slots_[i].Used()) i = (i + 1) & mask_;
    slots_[i] = static_cast<Slot&&>(slot);
    ++used_;
  }

  Array slots_;
  std::size_t mask_ = 0;
  std::size_t used_ = 0;
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_OPEN_TABLE_H_
