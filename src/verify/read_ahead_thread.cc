/*
 * Caps the number of workers by the memory and descriptor limits of the process, leaving the
 * wanted count alone where no limit is reported.
 */
#include "verify/read_ahead_thread.h"

#include <algorithm>
#include <optional>

#include "platform/process_limits.h"

namespace webtrawl::verify {

bool MemoryIsLimited() {
  return platform::MemoryLimit().has_value();
}

void ShareOneHeapUnderALimit() {
  if (MemoryIsLimited()) platform::ShareOneHeap();
}

unsigned WorkersInMemory(unsigned wanted) {
  const std::optional<std::uint64_t> least = platform::MemoryLimit();
  if (!least) return wanted;
  if (*least <= kMemoryForTheWalk) return 0;
  // The minimum is taken in 64 bits, so the cast cannot truncate; a limit of 100 MiB gives 36 /
  // 16, at most 2 workers.
  return static_cast<unsigned>(
      std::min<std::uint64_t>(wanted, (*least - kMemoryForTheWalk) / kMemoryPerWorker));
}

unsigned WorkerDescriptors(unsigned wanted, unsigned kept) {
  // A limit of thousands leaves room for a few workers whatever the process holds open.
  constexpr unsigned kPlenty = 4096;
  const std::optional<unsigned> free_numbers = platform::FreeDescriptorNumbers(kPlenty);
  if (!free_numbers) return wanted;
  // Comparing first keeps the unsigned subtraction from wrapping: 10 free with 8 kept allows 2.
  return *free_numbers <= kept ? 0 : std::min(wanted, *free_numbers - kept);
}

}  // namespace webtrawl::verify
