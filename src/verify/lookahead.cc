#include "verify/lookahead.h"

#include "scan/classify_url.h"

namespace webtrawl::verify {

LinkLookahead::Ready* LinkLookahead::Reach(const FileNode& node, std::size_t i,
                                           std::string_view crd, const Registry& registry,
                                           const PageTargets& targets, bool modern) {
  // While the page's table of targets serves it, most of its links are found in that table,
  // whose memory is near, and few reach the registry: working them out ahead then costs more
  // than it saves.
  if (targets.Useful()) {
    owner_ = nullptr;
    return nullptr;
  }
  const std::size_t count = node.links.size();
  if (&node != owner_) {
    owner_ = &node;
    for (Entry& entry : ring_) entry.index = kNone;
    for (std::size_t k = i + 1; k <= i + kAhead && k < count; ++k)
      Prepare(node, k, crd, registry, modern);
  } else if (i + kAhead < count) {
    Prepare(node, i + kAhead, crd, registry, modern);
  }
  // The slot of a link nearer its turn was asked for some links ago: the node it points at is
  // asked for now.
  if (Entry* entry = At(i + kNodeAhead); entry != nullptr && entry->ready) {
    const Ready& value = entry->value;
    entry->guess = value.resolved ? registry.Guess(value.hash) : nullptr;
    if (entry->guess != nullptr) {
      const char* at = reinterpret_cast<const char*>(entry->guess);
      __builtin_prefetch(at);
      __builtin_prefetch(at + 64);
    }
  }
  // And nearer still, what a lookup reads through the node.
  if (Entry* entry = At(i + kAnchorsAhead); entry != nullptr && entry->guess != nullptr) {
    __builtin_prefetch(entry->guess->name.data());
    // A file of few anchors is looked up in its node alone.
    if (entry->guess->few > kFewAnchors) entry->guess->anchors.Warm();
  }
  Entry* entry = At(i);
  return entry != nullptr && entry->ready ? &entry->value : nullptr;
}

void LinkLookahead::Prepare(const FileNode& node, std::size_t i, std::string_view crd,
                            const Registry& registry, bool modern) {
  Entry& entry = ring_[i % ring_.size()];
  entry.index = i;
  entry.guess = nullptr;
  const std::string_view filePart = scan::SplitLink(node.links[i].text, modern).filePart;
  entry.ready = false;
  if (filePart.empty()) return;
  // The walk takes a link to the file of the link before it from that one.
  if (i > 0) {
    const std::string_view before = node.links[i - 1].text;
    if (modern) {
      if (scan::SplitLink(before, true).filePart == filePart) return;
    } else {
      // Its file part is this one when it begins with this one up to its end or its "#".
      const std::size_t n = filePart.size();
      if (before.starts_with(filePart) && (before.size() == n || before[n] == '#')) return;
    }
  }
  Ready& value = entry.value;
  value.resolved = false;
  entry.ready = true;
  ResolvedName(crd, filePart, value.name);
  // A climb out of the working directory is folded by the walk (Reenter).
  if (value.name.starts_with("../")) return;
  value.hash = Registry::Hash(value.name);
  registry.WarmSlot(value.hash);
  value.resolved = true;
}

}  // namespace webtrawl::verify
