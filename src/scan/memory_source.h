// A file held in memory, served as blocks: for tests and benchmarks, and for any caller that
// already has the whole file.
#ifndef WEBTRAWL_SCAN_MEMORY_SOURCE_H_
#define WEBTRAWL_SCAN_MEMORY_SOURCE_H_

#include <cstddef>
#include <string_view>
#include <utility>
#include <vector>

#include "scan/block_source.h"

namespace webtrawl::scan {

class MemorySource : public BlockSource {
 public:
  // Serves `data` (which must outlive the source). Read number i delivers at most
  // `block_sizes[i]` bytes while that list lasts, then as much as is asked for. A size of 0 in the
  // list is taken as 1, so that a listed read never looks like the end of the file.
  explicit MemorySource(std::string_view data, std::vector<std::size_t> block_sizes = {})
      : data_(data), sizes_(std::move(block_sizes)) {}

  std::size_t ReadBlock(char* dst, std::size_t max) override;

 private:
  std::string_view data_;
  std::vector<std::size_t> sizes_;
  std::size_t pos_ = 0;
  std::size_t reads_ = 0;
};

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_MEMORY_SOURCE_H_
