// The registry of files: one FileNode for every distinct resolved name met during the run, shared
// by all root files. Worker threads name the files the links of what they read reach (Intern), so
// that each link comes to the walk with its target's node; the walk alone makes a node known and
// writes to it. Nodes are never released; their addresses stay valid to the end of the run.
// Lookups are exact (same bytes, case counts) and take constant time.
#ifndef WEBTRAWL_VERIFY_REGISTRY_H_
#define WEBTRAWL_VERIFY_REGISTRY_H_

#include <algorithm>
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_node.h"
#include "common/large_pages.h"
#include "common/open_table.h"
#include "common/spin_lock.h"

namespace webtrawl::verify {

class Registry {
 public:
  // `shared`: worker threads name files (Intern) while the walk runs; every table is then locked
  // for each call. A registry of one thread takes no lock.
  explicit Registry(bool shared = false) : shared_(shared) {}
  Registry(const Registry&) = delete;
  Registry& operator=(const Registry&) = delete;

  // The hash by which the registry files `name` (and a file its anchors), keyed for the run
  // (common/keyed_hash.h); Find with it gives what Find without it gives.
  static std::size_t Hash(std::string_view name);

  // The walk's side. A node is known once the walk has made it (NewNode or Adopt): Find finds
  // only known nodes, and the report walks them in the order they became known.

  // The known node named exactly `name`, or null; `hash` must be Hash(name).
  FileNode* Find(std::string_view name) { return Find(name, Hash(name)); }
  FileNode* Find(std::string_view name, std::size_t hash);

  // The node for `name`, which must not be known, made known with no links, no anchors and both
  // flags clear; the newest known node.
  FileNode& NewNode(std::string_view name) { return Adopt(*Intern(name, Hash(name))); }
  // The same for a node that Intern gave and that is not known yet.
  FileNode& Adopt(FileNode& node);

  // Makes a new node for `name` the whole registry: earlier nodes are no longer found or walked,
  // and what Intern gave before is not theirs (generation() changes).
  FileNode& ReplaceWith(std::string_view name);

  // The known nodes, newest first.
  template <typename Visit>
  void ForEachNewestFirst(Visit&& visit) {
    for (std::size_t i = known_.size(); i-- > 0;) visit(*known_[i]);
  }

  // Any thread's side: the node named exactly `name`, known or not, made when there is none.
  // Its address stays valid to the end of the run; only the walk writes to it. `hash` must be
  // Hash(name). Memory that runs out throws std::bad_alloc and leaves the registry as it was.
  FileNode* Intern(std::string_view name, std::size_t hash);
  // Intern for each of `names`, setting its `node`: on one thread the lookups are asked for ahead,
  // so that each finds its memory near.
  struct Naming {
    std::string_view name;
    std::size_t hash = 0;
    FileNode* node = nullptr;
  };
  void InternMany(std::span<Naming> names);
  // Changes with each ReplaceWith: nodes that Intern gave under another generation are no
  // longer the registry's.
  std::uint32_t generation() const { return generation_.load(std::memory_order_acquire); }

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
  // Where threads share the registry, the names are filed in shards by the top bits of their
  // hash, each with its lock, its table and its nodes, so that threads naming files seldom meet.
  static constexpr unsigned kShardBits = 6;
  // The nodes, in blocks that never move, each twice the one before up to a size at which the
  // allocations no longer count. The largest blocks fill a large page each; nodes made one after
  // the other lie side by side.
  struct Block {
    LargeArray<FileNode> nodes;
    std::size_t size = 0;
    std::size_t used = 0;
  };
  static constexpr std::size_t kFirstBlock = 16;
  static constexpr std::size_t kLargestBlock = kLargePage / sizeof(FileNode);
  // A slot keeps the name's hash beside the node, so a probe touches the name itself only when
  // the hashes agree; the names are the nodes' own.
  struct Slot {
    std::size_t hash = 0;
    FileNode* node = nullptr;
    bool Used() const { return node != nullptr; }
    std::uint64_t Hash() const { return hash; }
  };
  struct alignas(64) Shard {
    SpinLock lock;
    OpenTable<Slot, 64, true> slots GUARDED_BY(lock);
  };
  // The blocks of nodes, one set for all shards, so that the nodes fill large pages whatever
  // their shard: a walk that reads nodes all over them would otherwise miss in the address
  // translation at most of them.
  struct alignas(64) Nodes {
    SpinLock lock;
    std::vector<Block> blocks GUARDED_BY(lock);
  };
  // One thread files every name in one shard, whose nodes then lie side by side in the order they
  // were made, in few large pages.
  std::size_t ShardOf(std::size_t hash) const { return shared_ ? hash >> (64 - kShardBits) : 0; }
  // Takes a shard's lock only where other threads may hold it: for the analysis of the locks it
  // holds the lock, which no other thread could hold otherwise.
  struct SCOPED_CAPABILITY Locked {
    Locked(const Registry& registry, SpinLock& held) ACQUIRE(held) NO_THREAD_SAFETY_ANALYSIS
        : lock(registry.shared_ ? &held : nullptr) {
      if (lock != nullptr) lock->lock();
    }
    ~Locked() RELEASE() NO_THREAD_SAFETY_ANALYSIS {
      if (lock != nullptr) lock->unlock();
    }
    SpinLock* lock;
  };
  // The table for `hash` of a registry that one thread alone uses, which needs no lock.
  const OpenTable<Slot, 64, true>& UnsharedSlots(std::size_t hash) const NO_THREAD_SAFETY_ANALYSIS {
    return shards_[ShardOf(hash)].slots;
  }
  // The slot of the node named `name` in `shard`, or null.
  static const Slot* FindSlot(Shard& shard, std::string_view name, std::size_t hash)
      REQUIRES(shard.lock);
  FileNode& MakeNode(Shard& shard, std::string_view name, std::size_t hash) REQUIRES(shard.lock);
  // A node's memory, made as FileNode() is.
  FileNode& NodeMemory() EXCLUDES(nodes_.lock);

  const bool shared_;
  std::array<Shard, std::size_t{1} << kShardBits> shards_;
  Nodes nodes_;
  std::vector<FileNode*> known_;  // in the order they became known
  std::atomic<std::uint32_t> generation_{0};
  // Files with many anchors get an index on their node, built once: a table of their texts by
  // hash, open addressing with linear probing, at most half full, each text's slot giving its
  // first anchor. A short list is walked.
  // Fills the index of `node`; with `next_equal`, also sets what NextEqualAnchors gives, from the
  // same pass.
  static void IndexAnchors(FileNode& node, std::vector<std::size_t>* next_equal);
};

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_REGISTRY_H_
