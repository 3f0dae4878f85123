// A file read block by block through its handle in a file layer. A read that fails ends the
// stream as the end of the file does; its code is kept, so that the failure is reported and not
// taken for the end. With a stop flag, a stop asked for ends it too (stopped()).
#ifndef WEBTRAWL_VERIFY_FILE_BLOCKS_H_
#define WEBTRAWL_VERIFY_FILE_BLOCKS_H_

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "lfn/file_layer.h"
#include "lfn/files.h"
#include "scan/block_source.h"

namespace webtrawl::verify {

class FileBlocks : public scan::BlockSource {
 public:
  FileBlocks(lfn::FileLayer& files, lfn::BinaryFile& file,
             const std::atomic<bool>* stopping = nullptr)
      : files_(files), file_(file), stopping_(stopping) {}
  std::size_t ReadBlock(char* dst, std::size_t max) override {
    if (error_ != 0 || stopped_) return 0;
    if (stopping_ != nullptr && stopping_->load(std::memory_order_relaxed)) {
      stopped_ = true;
      return 0;
    }
    auto count = static_cast<std::uint16_t>(std::min<std::size_t>(max, 0xFFFF));
    std::size_t got = files_.BlockRead(file_, dst, count);
    if (got == 0) error_ = files_.IoResult();
    return got;
  }
  // The code of the read that ended the stream; 0 when it ended at the end of the file.
  int error() const { return error_; }
  // Whether a stop asked for ended it: what was read is then not the file.
  bool stopped() const { return stopped_; }

 private:
  lfn::FileLayer& files_;
  lfn::BinaryFile& file_;
  const std::atomic<bool>* stopping_;
  int error_ = 0;
  bool stopped_ = false;
};

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_FILE_BLOCKS_H_
