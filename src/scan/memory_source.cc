/*
 * Copies the next stretch of the held bytes into the caller's buffer and moves on, returning 0
 * once none are left.
 */
#include "scan/memory_source.h"

#include <algorithm>
#include <cstring>

namespace webtrawl::scan {

std::size_t MemorySource::ReadBlock(char* dst, std::size_t max) {
  std::size_t n = std::min(max, data_.size() - pos_);
  if (reads_ < sizes_.size()) n = std::min(n, std::max<std::size_t>(sizes_[reads_], 1));
  ++reads_;
  if (n > 0) std::memcpy(dst, data_.data() + pos_, n);
  pos_ += n;
  return n;
}

}  // namespace webtrawl::scan
