/*
 * Answers with fixed values, except for the core count.
 */
#include "platform/process_limits.h"

#include <thread>

namespace webtrawl::platform {

std::optional<std::uint64_t> MemoryLimit() {
  return std::nullopt;
}

void ShareOneHeap() {}

std::optional<unsigned> FreeDescriptorNumbers(unsigned) {
  return std::nullopt;
}

unsigned AvailableCores() {
  const unsigned n = std::thread::hardware_concurrency();
  // Zero means the library cannot tell; one core is then assumed.
  return n == 0 ? 1 : n;
}

}  // namespace webtrawl::platform
