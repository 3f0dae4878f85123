// The registry of known files: one FileNode for every distinct resolved name met during the run,
// shared by all root files. Nodes are never released; their addresses stay valid to the end of the
// run. Lookups are exact (same bytes, case counts) and take constant time.
#ifndef WEBTRAWL_VERIFY_REGISTRY_H_
#define WEBTRAWL_VERIFY_REGISTRY_H_

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_node.h"
#include "common/large_pages.h"
#include "common/open_table.h"

namespace webtrawl::verify {

class Registry {
 public:
  // The hash by which the registry files `name` (and a file its anchors), keyed for the run
  // (common/keyed_hash.h); Find with it gives what Find without it gives.
  static std::size_t Hash(std::string_view name);

  // The node named exactly `name`, or null; `hash` must be Hash(name).
  FileNode* Find(std::string_view name) { return Find(name, Hash(name)); }
  FileNode* Find(std::string_view name, std::size_t hash);

  // Hints for a lookup to come, which change nothing and may be wrong: WarmSlot asks for the
  // memory where Find(…, hash) starts to look to be brought near, and Guess returns the first node
  // whose name has that hash (whatever its name), or null, reading only the table.
  void WarmSlot(std::size_t hash) const;
  FileNode* Guess(std::size_t hash) const;

  // A new node for `name` with no links, no anchors and both flags clear; the newest node.
  FileNode& NewNode(std::string_view name);

  // Makes a new node for `name` the whole registry: earlier nodes are no longer found or walked.
  FileNode& ReplaceWith(std::string_view name);

  // The nodes, newest first.
  template <typename Visit>
  void ForEachNewestFirst(Visit&& visit) {
    std::size_t end = count_;  // the index after the last node of the block
    for (std::size_t b = blocks_.size(); b-- > 0 && end > first_;) {
      const std::size_t begin = end - std::min(end, blocks_[b].used);
      for (std::size_t i = end; i-- > std::max(begin, first_);) visit(blocks_[b].nodes[i - begin]);
      end = begin;
    }
  }

  // Sums up the anchors of `node` in the node itself (FileNode::few and what follows it), once:
  // a later call changes nothing. The node's anchors must be complete (its file read).
  static void SumUpAnchors(FileNode& node);

  // The index of the first anchor of `node` whose text is exactly `text`, or -1. The node's anchors
  // must be complete (its file read); they are summed up first if they were not.
  long FirstAnchor(FileNode& node, std::string_view text);

  // Sets `next_equal[i]`, for each anchor i of `node`, to the index of the next anchor after it
  // with the same text, or to 0 when none follows; `next_equal` gets one entry an anchor. The
  // node's anchors must be complete: what it finds serves FirstAnchor on the node afterwards.
  void NextEqualAnchors(FileNode& node, std::vector<std::size_t>& next_equal);

 private:
  // The nodes, in blocks that never move, each twice the one before up to a size at which the
  // allocations no longer count: nodes made one after the other lie side by side, apart from the
  // lists and names of their files, so that the walk's lookups touch few pages.
  // The largest blocks fill a large page each.
  struct Block {
    LargeArray<FileNode> nodes;
    std::size_t size = 0;
    std::size_t used = 0;
  };
  static constexpr std::size_t kFirstBlock = 16;
  static constexpr std::size_t kLargestBlock = kLargePage / sizeof(FileNode);
  std::vector<Block> blocks_;
  std::size_t count_ = 0;  // nodes made
  std::size_t first_ = 0;  // nodes before this one were dropped by ReplaceWith
  // The nodes by name. A slot keeps the name's hash beside the node, so a probe touches the
  // name itself only when the hashes agree; the names are the nodes' own.
  struct Slot {
    std::size_t hash = 0;
    FileNode* node = nullptr;
    bool Used() const { return node != nullptr; }
    std::uint64_t Hash() const { return hash; }
  };
  OpenTable<Slot, 64, true> slots_;
  // Files with many anchors get an index on their node, built once: a table of their texts by
  // hash, open addressing with linear probing, at most half full, each text's slot giving its
  // first anchor. A short list is walked.
  // Fills the index of `node`; with `next_equal`, also sets what NextEqualAnchors gives, from the
  // same pass.
  static void IndexAnchors(FileNode& node, std::vector<std::size_t>* next_equal);
};

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_REGISTRY_H_
