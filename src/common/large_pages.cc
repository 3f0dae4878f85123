#include "common/large_pages.h"

#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace webtrawl {
namespace {

// A piece nearly as large as a large page takes one whole: what is lost then is little.
constexpr std::size_t kLargeFrom = kLargePage - kLargePage / 16;

std::size_t Rounded(std::size_t bytes) {
  return bytes < kLargeFrom ? bytes : (bytes + kLargePage - 1) / kLargePage * kLargePage;
}

std::align_val_t AlignmentFor(std::size_t bytes) {
  return std::align_val_t{bytes < kLargeFrom ? kLineAlignment : kLargePage};
}

}  // namespace

void* AllocateLarge(std::size_t bytes) {
  const std::size_t rounded = Rounded(bytes);
  void* const at = ::operator new(rounded, AlignmentFor(bytes));
#if defined(MADV_HUGEPAGE)
  // Only a hint: what the system cannot give in large pages stays in small ones.
  if (bytes >= kLargeFrom) madvise(at, rounded, MADV_HUGEPAGE);
#endif
  return at;
}

void FreeLarge(void* at, std::size_t bytes) {
  // Without the size: not every compiler declares the sized form by default.
  ::operator delete(at, AlignmentFor(bytes));
}

}  // namespace webtrawl
