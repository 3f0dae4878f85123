// The records of the link walk: one FileNode per distinct resolved name, and the RefEntry records
// of the links and anchors found in a file.
#ifndef WEBTRAWL_COMMON_FILE_NODE_H_
#define WEBTRAWL_COMMON_FILE_NODE_H_

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "common/ref_list.h"

namespace webtrawl {

// One slot of the index the registry builds of the anchors of a file with many: the hash of a
// text and the index + 1 of the first anchor with that text (0: an empty slot).
struct AnchorSlot {
  std::uint32_t hash = 0;
  std::uint32_t first = 0;
};

// How many anchors a node can sum up in the line that a lookup of it reads.
inline constexpr std::size_t kFewAnchors = 5;
static_assert(kFewAnchors <= 8, "FileNode::few_found holds a bit an anchor");

// One known file or directory.
// What a lookup of a link's target reads (the name, the flags and, for a file of few anchors, the
// anchors summed up) fills the node's first cache line, and the node starts one: a link to a file
// of few anchors reads one line of its node, and that line also records which of them a fragment
// found. The lists, and the anchors' index of a file of many, follow.
struct alignas(64) FileNode {
  // `few` before the anchors are summed up, and for a file of more than kFewAnchors.
  static constexpr std::uint8_t kNotSummedUp = 0xFF;
  static constexpr std::uint8_t kMany = 0xFE;

  std::string name;       // the resolved name; a directory keeps its trailing "/"
  bool exists = false;    // the probe found what the name asks for
  bool ingested = false;  // the file was read to its end
  // The anchors summed up once they are complete (Registry::SumUpAnchors): their count, when at
  // most kFewAnchors, and for each its TextHead and its length (255 for any longer); bit i of
  // `few_found` is set once a fragment found anchor i.
  std::uint8_t few = kNotSummedUp;
  std::uint8_t few_found = 0;
  std::uint32_t few_head[kFewAnchors] = {};
  std::uint8_t few_size[kFewAnchors] = {};
  // The anchors' index of a file of many: 1 << anchor_index_bits slots (none until the registry
  // builds it).
  std::uint8_t anchor_index_bits = 0;
  // Under /M, the file was read as a stylesheet (its links taken from its CSS, once).
  bool stylesheet = false;
  // The walk has met the name (Registry::Adopt); a node other threads made for a name the walk
  // has not reached yet is not known.
  bool known = false;
  RefList anchors;  // in source order; kept to the end of the run
  std::unique_ptr<AnchorSlot[]> anchor_index;
  RefList links;  // in source order; emptied as they are verified
  // Under /M, the page a folder (or a name without its ".html") serves; links to this node are
  // links to that one.
  FileNode* served = nullptr;
};
static_assert(sizeof(FileNode) <= 3 * 64, "a node takes three cache lines");
static_assert(offsetof(FileNode, known) < 64, "a lookup reads the first line alone");

// Whether a fragment found anchor `i` of `node`. Marked in the node for the anchors it sums up,
// and for others by setting the anchor's line to 0 (recorded lines start at 1); a mark made before
// the anchors were summed up counts as well.
inline bool AnchorFound(const FileNode& node, std::size_t i) {
  return (i < kFewAnchors && ((node.few_found >> i) & 1) != 0) || node.anchors[i].line == 0;
}
inline void MarkAnchorFound(FileNode& node, std::size_t i) {
  if (node.few <= kFewAnchors && i < node.few) {
    node.few_found = static_cast<std::uint8_t>(node.few_found | 1u << i);
  } else {
    node.anchors[i].line = 0;
  }
}

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_FILE_NODE_H_
