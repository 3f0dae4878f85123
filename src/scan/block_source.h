// The file that the tag extractor reads, as a stream of raw blocks. The scanner knows nothing of
// handles or file systems: the caller adapts its own file access to this interface.
#ifndef WEBTRAWL_SCAN_BLOCK_SOURCE_H_
#define WEBTRAWL_SCAN_BLOCK_SOURCE_H_

#include <cstddef>

namespace webtrawl::scan {

class BlockSource {
 public:
  virtual ~BlockSource() = default;
  // Reads up to `max` bytes into `dst`; returns how many arrived, 0 at the end of the file. A read
  // that fails also returns 0 and so ends the scan; a source that can fail keeps the failure for
  // its owner to report.
  virtual std::size_t ReadBlock(char* dst, std::size_t max) = 0;
};

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_BLOCK_SOURCE_H_
