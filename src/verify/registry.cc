#include "verify/registry.h"

namespace webtrawl::verify {

FileNode* Registry::Find(std::string_view name) {
  auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

FileNode& Registry::NewNode(std::string_view name) {
  FileNode& node = nodes_.emplace_back();
  node.name = name;
  by_name_.emplace(node.name, &node);
  return node;
}

FileNode& Registry::ReplaceWith(std::string_view name) {
  by_name_.clear();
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
    for (std::size_t i = node.anchors.size(); i-- > 0;) index[node.anchors[i].text] = i;
  }
  auto found = index.find(text);
  return found == index.end() ? -1 : static_cast<long>(found->second);
}

}  // namespace webtrawl::verify
