// The records of the link walk: one FileNode per distinct resolved name, and the RefEntry records
// of the links and anchors found in a file.
#ifndef WEBTRAWL_COMMON_FILE_NODE_H_
#define WEBTRAWL_COMMON_FILE_NODE_H_

#include <cstdint>
#include <string>
#include <vector>

namespace webtrawl {

// One recorded link or anchor. `line` is the line of the tag that held it; an anchor whose line is
// set to 0 has been found by a fragment (recorded lines start at 1).
struct RefEntry {
  std::string text;
  std::uint32_t line = 0;
};

// One known file or directory.
struct FileNode {
  std::string name;               // the resolved name; a directory keeps its trailing "/"
  std::vector<RefEntry> links;    // in source order; emptied as they are verified
  std::vector<RefEntry> anchors;  // in source order; kept to the end of the run
  bool exists = false;            // the probe found what the name asks for
  bool ingested = false;          // the file was read to its end
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_FILE_NODE_H_
