#include "verify/registry.h"

#include <algorithm>
#include <cstring>

#include "common/keyed_hash.h"
#include "common/short_string.h"

namespace webtrawl::verify {
// Keyed, so that names made to share a slot cannot be made without the run's key.
std::size_t Registry::Hash(std::string_view text) {
  return static_cast<std::size_t>(KeyedHash(text));
}

FileNode* Registry::Find(std::string_view name, std::size_t hash) {
  Shard& shard = shards_[ShardOf(hash)];
  FileNode* node = nullptr;
  {
    Locked locked(*this, shard.lock);
    if (const Slot* slot = FindSlot(shard, name, hash)) node = slot->node;
  }
  return node != nullptr && node->known ? node : nullptr;
}

FileNode* Registry::Intern(std::string_view name, std::size_t hash) {
  Shard& shard = shards_[ShardOf(hash)];
  Locked locked(*this, shard.lock);
  if (const Slot* slot = FindSlot(shard, name, hash)) return slot->node;
  return &MakeNode(shard, name, hash);
}

void Registry::InternMany(std::span<Naming> names) {
  // Where other threads may change the tables only a lookup under the lock may read them.
  if (!shared_) {
    for (const Naming& n : names) UnsharedSlots(n.hash).Warm(n.hash);
  }
  constexpr std::size_t kNodeAhead = 2;
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!shared_ && i + kNodeAhead < names.size()) {
      const std::size_t hash = names[i + kNodeAhead].hash;
      const Slot* slot =
          UnsharedSlots(hash).Find(hash, [&](const Slot& s) { return s.hash == hash; });
      if (slot != nullptr) __builtin_prefetch(slot->node);
    }
    names[i].node = Intern(names[i].name, names[i].hash);
  }
}

const Registry::Slot* Registry::FindSlot(Shard& shard, std::string_view name, std::size_t hash) {
  return shard.slots.Find(
      hash, [&](const Slot& s) { return s.hash == hash && SameBytes(s.node->name, name); });
}

FileNode& Registry::MakeNode(Shard& shard, std::string_view name, std::size_t hash) {
  FileNode& node = NodeMemory();
  node.name = name;
  shard.slots.Add(Slot{hash, &node});
  return node;
}

FileNode& Registry::NodeMemory() {
  Locked locked(*this, nodes_.lock);
  std::vector<Block>& blocks = nodes_.blocks;
  if (blocks.empty() || blocks.back().used == blocks.back().size) {
    const std::size_t size =
        blocks.empty() ? kFirstBlock : std::min(kLargestBlock, 2 * blocks.back().size);
    blocks.push_back({LargeArray<FileNode>(size), size, 0});
  }
  Block& block = blocks.back();
  return block.nodes[block.used++];
}

FileNode& Registry::Adopt(FileNode& node) {
  known_.push_back(&node);
  node.known = true;
  return node;
}

FileNode& Registry::ReplaceWith(std::string_view name) {
  for (Shard& shard : shards_) {
    Locked locked(*this, shard.lock);
    shard.slots.Free();
  }
  known_.clear();
  generation_.fetch_add(1, std::memory_order_acq_rel);
  return NewNode(name);
}

namespace {

constexpr std::size_t kWalkAtMost = 16;

// A length as a node sums it up: exact below 255.
std::uint8_t SummedSize(std::size_t size) {
  return static_cast<std::uint8_t>(std::min<std::size_t>(size, 255));
}

}  // namespace

void Registry::SumUpAnchors(FileNode& node) {
  if (node.few != FileNode::kNotSummedUp) return;
  const RefList& anchors = node.anchors;
  if (anchors.size() > kFewAnchors) {
    node.few = FileNode::kMany;
    return;
  }
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    node.few_head[i] = anchors[i].head;
    node.few_size[i] = SummedSize(anchors[i].text.size());
  }
  node.few = static_cast<std::uint8_t>(anchors.size());
}

void Registry::IndexAnchors(FileNode& node, std::vector<std::size_t>* next_equal) {
  const RefList& anchors = node.anchors;
  std::size_t bits = 5;
  while ((std::size_t{1} << bits) < 2 * anchors.size()) ++bits;
  const std::size_t size = std::size_t{1} << bits;
  node.anchor_index = std::make_unique<AnchorSlot[]>(size);
  node.anchor_index_bits = static_cast<std::uint8_t>(bits);
  AnchorSlot* const index = node.anchor_index.get();
  const std::size_t mask = size - 1;
  // From the last anchor back, so that a text's slot ends with its first anchor, and each anchor
  // meets there the next one of its text.
  for (std::size_t i = anchors.size(); i-- > 0;) {
    const std::string_view text = anchors[i].text;
    const auto hash = static_cast<std::uint32_t>(Hash(text));
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
      AnchorSlot& slot = index[s];
      if (slot.first == 0) {
        slot = {hash, static_cast<std::uint32_t>(i + 1)};
        break;
      }
      if (slot.hash == hash && SameText(anchors[slot.first - 1], text, anchors[i].head)) {
        if (next_equal != nullptr) (*next_equal)[i] = slot.first - 1;
        slot.first = static_cast<std::uint32_t>(i + 1);
        break;
      }
    }
  }
}

long Registry::FirstAnchor(FileNode& node, std::string_view text) {
  SumUpAnchors(node);
  const std::uint32_t head = TextHead(text);
  if (node.few <= kFewAnchors) {
    // Compared in the node, as the long walk below compares in the entries; only a text longer
    // than its head that agrees with one there is read in the list.
    const std::uint8_t size = SummedSize(text.size());
    std::uint32_t agree = 0;
    for (std::size_t i = 0; i < kFewAnchors; ++i) {
      agree |= static_cast<std::uint32_t>((node.few_head[i] == head) & (node.few_size[i] == size))
               << i;
    }
    agree &= (1u << node.few) - 1;
    if (agree == 0) return -1;
    if (text.size() <= 4) return __builtin_ctz(agree);
    for (; agree != 0; agree &= agree - 1) {
      const auto i = static_cast<std::size_t>(__builtin_ctz(agree));
      if (SameText(node.anchors[i], text, head)) return static_cast<long>(i);
    }
    return -1;
  }
  const RefList& anchors = node.anchors;
  if (anchors.size() <= kWalkAtMost) {
    // The entries whose head and length agree, all marked first: where the walk stops depends on
    // the fragment, and a loop that stopped there would be guessed wrong at every other lookup.
    static_assert(kWalkAtMost <= 32);
    std::uint32_t agree = 0;
    for (std::size_t i = 0; i < anchors.size(); ++i) {
      const RefEntry& entry = anchors[i];
      agree |= static_cast<std::uint32_t>((entry.head == head) & (entry.text.size() == text.size()))
               << i;
    }
    if (agree == 0) return -1;
    // A head holds a short text whole.
    if (text.size() <= 4) return __builtin_ctz(agree);
    for (; agree != 0; agree &= agree - 1) {
      const auto i = static_cast<std::size_t>(__builtin_ctz(agree));
      if (SameText(anchors[i], text, head)) return static_cast<long>(i);
    }
    return -1;
  }
  if (node.anchor_index == nullptr) IndexAnchors(node, nullptr);
  const AnchorSlot* const index = node.anchor_index.get();
  const auto hash = static_cast<std::uint32_t>(Hash(text));
  const std::size_t mask = (std::size_t{1} << node.anchor_index_bits) - 1;
  for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
    const AnchorSlot& slot = index[s];
    if (slot.first == 0) return -1;
    if (slot.hash == hash && SameText(anchors[slot.first - 1], text, head)) {
      return static_cast<long>(slot.first - 1);
    }
  }
}

void Registry::NextEqualAnchors(FileNode& node, std::vector<std::size_t>& next_equal) {
  const RefList& anchors = node.anchors;
  next_equal.assign(anchors.size(), 0);
  // Most files hold few anchors: comparing each with those after it is then cheaper than a table.
  if (anchors.size() <= kWalkAtMost) {
    for (std::size_t i = 0; i < anchors.size(); ++i) {
      for (std::size_t j = i + 1; j < anchors.size(); ++j) {
        if (SameText(anchors[j], anchors[i].text, anchors[i].head)) {
          next_equal[i] = j;
          break;
        }
      }
    }
    return;
  }
  IndexAnchors(node, &next_equal);
}

}  // namespace webtrawl::verify
