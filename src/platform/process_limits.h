// What the process may take of the system: its limits of memory and of descriptors, the cores
// it may run on, and how its heap is shared among threads.
#ifndef WEBTRAWL_PLATFORM_PROCESS_LIMITS_H_
#define WEBTRAWL_PLATFORM_PROCESS_LIMITS_H_

#include <cstdint>
#include <optional>

namespace webtrawl::platform {

// The smaller of the limits of the address space and of data (ulimit -v, -d), in bytes; none
// when neither is set (and on Windows, where there are none).
std::optional<std::uint64_t> MemoryLimit();

// Makes every thread allocate from the one heap of the process (the C library would give each
// thread that allocates a heap of its own, tens of megabytes of address space apiece). Nothing
// where the C library has no such heaps. Call before other threads start.
void ShareOneHeap();

// How many descriptor numbers below the limit of descriptors (ulimit -n) the process has not
// opened; none when that limit is above `counted_up_to` or there is none (Windows, whose handles
// have no such limit).
std::optional<unsigned> FreeDescriptorNumbers(unsigned counted_up_to);

// The cores the process may run on (its affinity where the system has one); at least 1.
unsigned AvailableCores();

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_PROCESS_LIMITS_H_
