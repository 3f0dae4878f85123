// The links or the anchors of one file: the entries in source order, and their texts, which the
// list keeps itself. Texts are copied into chunks that never move, so an entry's text stays valid
// while further entries are added, and the list costs a few allocations a file rather than one a
// link.
#ifndef WEBTRAWL_COMMON_REF_LIST_H_
#define WEBTRAWL_COMMON_REF_LIST_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

namespace webtrawl {

// The first four bytes of `text` (zero past its end) as one word: with the length, a short text
// whole, and enough of a longer one to tell most texts apart without reading them.
inline std::uint32_t TextHead(std::string_view text) {
  const auto* const p = reinterpret_cast<const unsigned char*>(text.data());
  // Byte by byte below four, so that no copy of a length known only now costs a library call.
  switch (text.size()) {
    case 0:
      return 0;
    case 1:
      return p[0];
    case 2:
      return p[0] | std::uint32_t{p[1]} << 8;
    case 3:
      return p[0] | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16;
    default: {
      std::uint32_t head;
      std::memcpy(&head, p, 4);
      return head;
    }
  }
}

// One recorded link or anchor. `line` is the line of the tag that held it; an anchor whose line is
// set to 0 has been found by a fragment (recorded lines start at 1). In a RefList, `text` points
// into the list's own storage, and `head` is TextHead(text), set by the list (what a caller gives
// is not used): a look for a text among a list's entries compares their heads and lengths, in the
// entries themselves, and reads a text only when both agree and it is longer than its head.
struct RefEntry {
  std::string_view text;
  std::uint32_t line = 0;
  std::uint32_t head = 0;
};

// Whether `entry`, an entry of a RefList, has the text `text`, whose TextHead is `head`.
inline bool SameText(const RefEntry& entry, std::string_view text, std::uint32_t head) {
  if (entry.head != head || entry.text.size() != text.size()) return false;
  return text.size() <= 4 ||
         std::memcmp(entry.text.data() + 4, text.data() + 4, text.size() - 4) == 0;
}

class RefList {
 public:
  RefList() = default;
  // A list moved from is empty, and takes entries of its own again.
  RefList(RefList&& other) noexcept { *this = std::move(other); }
  RefList& operator=(RefList&& other) noexcept;
  // A copy keeps texts of its own.
  RefList(const RefList& other);
  RefList& operator=(const RefList& other);
  ~RefList() { FreeChunks(nullptr); }

  // Appends copies of the entries of `other`, whose texts take one new piece of storage of
  // their length at most.
  void Append(const RefList& other);

  // Empties the list, keeping some of its storage for the entries to come: what a file of
  // ordinary size needs, no more, so that a list used again costs no allocation and holds no
  // more than such a file's. The texts of the entries it held are no longer valid.
  void Clear();

  // Appends `entry`, its text copied into the list's storage: the stored entry's text stays valid
  // until the list is cleared, assigned or destroyed, and no earlier entry's text moves.
  void push_back(const RefEntry& entry);

  std::size_t size() const { return entries_.size(); }
  bool empty() const { return entries_.empty(); }
  // An entry's line may be changed in place; its text is the list's.
  RefEntry& operator[](std::size_t i) { return entries_[i]; }
  const RefEntry& operator[](std::size_t i) const { return entries_[i]; }
  const RefEntry& back() const { return entries_.back(); }
  std::vector<RefEntry>::const_iterator begin() const { return entries_.begin(); }
  std::vector<RefEntry>::const_iterator end() const { return entries_.end(); }

  // Asks for the entries to be brought into the cache ahead of a look at them (SameText reads
  // no more of a short text); changes nothing, and reads nothing but the vector of entries.
  [[gnu::always_inline]] void Warm() const {
    if (entries_.empty()) return;
    __builtin_prefetch(entries_.data());
    __builtin_prefetch(&entries_.back());
  }

 private:
  // A chunk of texts: this header, then the bytes. Each chunk names the one made before it, so
  // that the list keeps one pointer for all of them, and a node with two lists stays small.
  struct Chunk {
    Chunk* older;
    char* bytes() { return reinterpret_cast<char*>(this + 1); }
  };
  // A copy of `text` in the chunks.
  std::string_view Keep(std::string_view text);
  // Makes a chunk of `size` bytes the newest.
  void NewChunk(std::size_t size);
  // Frees the chunks from the newest down to `keep`, which stays (with the ones before it).
  void FreeChunks(Chunk* keep);

  std::vector<RefEntry> entries_;
  char* free_ = nullptr;  // the unused end of the newest chunk
  Chunk* newest_ = nullptr;
  // The unused length of the newest chunk, and its whole length; a length over the largest
  // uint32_t counts as that (a longer text then takes a chunk of its own).
  std::uint32_t room_ = 0;
  std::uint32_t newest_size_ = 0;
  std::uint32_t next_chunk_ = 0;
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_REF_LIST_H_
