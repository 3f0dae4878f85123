// The records of the link walk: one FileNode per distinct resolved name, and the RefEntry records
// of the links and anchors found in a file.
#ifndef WEBTRAWL_COMMON_FILE_NODE_H_
#define WEBTRAWL_COMMON_FILE_NODE_H_

#include <string>

#include "common/ref_list.h"

namespace webtrawl {

// One known file or directory.
// What a lookup of a link's target reads (the name, the flags, the anchors) comes first, so that
// it lies in the node's first two cache lines.
struct FileNode {
  std::string name;       // the resolved name; a directory keeps its trailing "/"
  bool exists = false;    // the probe found what the name asks for
  bool ingested = false;  // the file was read to its end
  RefList anchors;        // in source order; kept to the end of the run
  RefList links;          // in source order; emptied as they are verified
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_FILE_NODE_H_
