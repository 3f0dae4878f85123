/*
 * Asks the system anew at each call and keeps no result; only ShareOneHeap changes the process.
 */
#include "platform/process_limits.h"

#include <fcntl.h>
#include <sched.h>
#include <sys/resource.h>

#include <algorithm>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace webtrawl::platform {

std::optional<std::uint64_t> MemoryLimit() {
  std::optional<std::uint64_t> least;
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit;
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
      // UINT64_MAX stands in until a limit is found: 8 GiB, then 2 GiB, leaves 2 GiB.
      least = std::min<std::uint64_t>(least.value_or(UINT64_MAX), limit.rlim_cur);
    }
  }
  return least;
}

void ShareOneHeap() {
#if defined(__GLIBC__)
  ::mallopt(M_ARENA_MAX, 1);
#endif
}

std::optional<unsigned> FreeDescriptorNumbers(unsigned counted_up_to) {
  struct rlimit limit;
  // The loop below costs one system call a number, hence the cap.
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > counted_up_to) {
    return std::nullopt;
  }
  const int numbers = static_cast<int>(limit.rlim_cur);
  unsigned free_numbers = 0;
  for (int fd = 0; fd < numbers; ++fd) {
    // F_GETFD fails for a number not open: a limit of 256 with 0, 1 and 2 open gives 253.
    if (::fcntl(fd, F_GETFD) == -1) ++free_numbers;
  }
  return free_numbers;
}

unsigned AvailableCores() {
#if defined(__linux__)
  cpu_set_t set;
  // This fails where the kernel's CPU mask is larger than cpu_set_t; the count below then serves.
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    return static_cast<unsigned>(CPU_COUNT(&set));
  }
#endif
  const unsigned n = std::thread::hardware_concurrency();
  return n == 0 ? 1 : n;
}

}  // namespace webtrawl::platform
