#include "verify/registry.h"

namespace webtrawl::verify {

FileNode* Registry::Find(std::string_view name) {
  if (slots_.empty()) return nullptr;
  const std::size_t hash = TextHash()(name);
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const Slot& slot = slots_[i];
    if (slot.node == nullptr) return nullptr;
    if (slot.hash == hash && slot.node->name == name) return slot.node;
  }
}

FileNode& Registry::NewNode(std::string_view name) {
  FileNode& node = nodes_.emplace_back();
  node.name = name;
  if (2 * (used_ + 1) > slots_.size()) {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : 2 * old.size(), Slot());
    used_ = 0;
    for (const Slot& slot : old) {
      if (slot.node != nullptr) Insert(slot.hash, slot.node);
    }
  }
  Insert(TextHash()(node.name), &node);
  return node;
}

void Registry::Insert(std::size_t hash, FileNode* node) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i].node != nullptr) i = (i + 1) & mask;
  slots_[i] = Slot{hash, node};
  ++used_;
}

FileNode& Registry::ReplaceWith(std::string_view name) {
  slots_.clear();
  used_ = 0;
  anchor_index_.clear();
  first_ = nodes_.size();
  return NewNode(name);
}

long Registry::FirstAnchor(const FileNode& node, std::string_view text) {
  constexpr std::size_t kWalkAtMost = 16;
  if (node.anchors.size() <= kWalkAtMost) {
    for (std::size_t i = 0; i < node.anchors.size(); ++i) {
      if (node.anchors[i].text == text) return static_cast<long>(i);
    }
    return -1;
  }
  auto [it, made] = anchor_index_.try_emplace(&node);
  auto& index = it->second;
  if (made) {
    for (std::size_t i = node.anchors.size(); i-- > 0;)
      index[std::string(node.anchors[i].text)] = i;
  }
  auto found = index.find(text);
  return found == index.end() ? -1 : static_cast<long>(found->second);
}

}  // namespace webtrawl::verify
