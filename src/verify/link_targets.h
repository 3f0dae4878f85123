// The targets of a file's links, worked out once the file is read, by whichever thread read it:
// for each link, the node (Registry::Intern) of the name its file part resolves to from the
// file's CRD, and whether the file part holds "...". The walk then meets each link with its
// target in hand, and resolves and looks up a name itself only where none was worked out: a link
// with no file part, a name that climbs out of the working directory (which the walk folds back
// in), a file whose links resolve from the site root, or memory that ran out here.
#ifndef WEBTRAWL_VERIFY_LINK_TARGETS_H_
#define WEBTRAWL_VERIFY_LINK_TARGETS_H_

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "common/file_node.h"
#include "common/options.h"
#include "common/ref_list.h"
#include "verify/registry.h"

namespace webtrawl::verify {

class LinkTargets {
 public:
  // Works out the targets of `links`, the links of a file scanned with `options` whose scan left
  // `link_prefix` and `crd`, resolved from `crd`, interning their names in `registry`. Nothing is
  // worked out under /M for a file whose base is off the site (every link is far) or where a name
  // that starts with "/" resolves from the site root. Memory that runs out leaves the targets
  // not worked out from there on.
  void Fill(const RefList& links, std::string_view link_prefix, std::string_view crd,
            const Options& options, Registry& registry);
  // None: nothing worked out.
  void Clear() {
    entries_.clear();
    registry_ = nullptr;
    generation_ = 0;
  }

  // The node of link `i`, or null when it was not worked out; only for a registry of the
  // generation of the one that filled it (Valid).
  FileNode* node(std::size_t i) const {
    return i < entries_.size() ? reinterpret_cast<FileNode*>(entries_[i] & ~kTrebleDot) : nullptr;
  }
  // Whether the file part of link `i`, which has a node, holds "...".
  bool treble_dot(std::size_t i) const { return (entries_[i] & kTrebleDot) != 0; }
  // Asks for what the walk reads of the targets of the links after link `i` to be brought near:
  // the nodes some links ahead, then the anchors of those whose nodes were asked for before.
  // Inlined always: a function that only asks for memory changes nothing the compiler can see,
  // and a call of it that is not inlined first is dropped.
  [[gnu::always_inline]] void Warm(std::size_t i) const {
    if (const FileNode* ahead = node(i + kNodeAhead)) {
      // The flags, and the line that holds where the anchors are.
      __builtin_prefetch(ahead);
      __builtin_prefetch(reinterpret_cast<const char*>(ahead) + 64);
    }
    if (const FileNode* next = node(i + kAnchorsAhead);
        next != nullptr && next->few > kFewAnchors) {
      next->anchors.Warm();
    }
  }
  // The same for the first links, whose turn comes before Warm reaches them: their nodes.
  [[gnu::always_inline]] void WarmFirst() const {
    for (std::size_t i = 0; i < kNodeAhead; ++i) {
      if (const FileNode* first = node(i)) {
        __builtin_prefetch(first);
        __builtin_prefetch(reinterpret_cast<const char*>(first) + 64);
      }
    }
  }
  // Whether the nodes are `registry`'s, and still are (none that Intern gave before a
  // ReplaceWith).
  bool Valid(const Registry& registry) const {
    return !entries_.empty() && registry_ == &registry && generation_ == registry.generation();
  }
  std::size_t bytes() const { return entries_.capacity() * sizeof(std::uintptr_t); }

 private:
  // How far ahead Warm asks (measured: nearer leaves the walk waiting on each node).
  static constexpr std::size_t kNodeAhead = 4;
  static constexpr std::size_t kAnchorsAhead = 2;
  // A node's address with its lowest bit, which alignment leaves clear, set for a "...".
  static constexpr std::uintptr_t kTrebleDot = 1;
  static_assert(alignof(FileNode) > 1);
  std::vector<std::uintptr_t> entries_;
  const Registry* registry_ = nullptr;
  std::uint32_t generation_ = 0;
};

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_LINK_TARGETS_H_
