// The records of the link walk: one FileNode per distinct resolved name, and the RefEntry records
// of the links and anchors found in a file.
#ifndef WEBTRAWL_COMMON_FILE_NODE_H_
#define WEBTRAWL_COMMON_FILE_NODE_H_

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

// One known file or directory.
// What a lookup of a link's target reads (the name, the flags and the front of the anchors' list)
// fills the node's first cache line, and the node starts one: a link to a file of few anchors
// reads one line of its node. The anchors' index, for a file of many, and the rest follow.
struct alignas(64) FileNode {
  std::string name;       // the resolved name; a directory keeps its trailing "/"
  bool exists = false;    // the probe found what the name asks for
  bool ingested = false;  // the file was read to its end
  // The anchors' index, a power of two slots (none until the registry builds it).
  std::uint32_t anchor_slots = 0;
  RefList anchors;  // in source order; kept to the end of the run
  std::unique_ptr<AnchorSlot[]> anchor_index;
  RefList links;  // in source order; emptied as they are verified
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_FILE_NODE_H_
