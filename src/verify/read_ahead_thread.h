// The threads that read ahead, and what they may take of the process. A worker runs on a stack
// of its own size, kWorkerStackBytes, whatever the stack limit of the process, and opens its files
// in a table of descriptors of its own where the system gives one (platform/worker_thread.h).
#ifndef WEBTRAWL_VERIFY_READ_AHEAD_THREAD_H_
#define WEBTRAWL_VERIFY_READ_AHEAD_THREAD_H_

#include <cstddef>
#include <cstdint>

#include "platform/worker_thread.h"

namespace webtrawl::verify {

// Enough for the scan, which keeps its blocks on the heap and calls no deeper than a few dozen
// frames; a sanitizer's frames are many times larger.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr std::size_t kWorkerStackBytes = std::size_t{8} << 20;
#else
inline constexpr std::size_t kWorkerStackBytes = std::size_t{1} << 20;
#endif

// Joins a thread still running when it goes.
class WorkerThread {
 public:
  // Runs `body(arg)` on a new thread with a stack of `stack_bytes`, and a table of descriptors
  // of its own where the system gives one. False when the system gives no thread or no memory
  // for its stack; nothing is then started.
  bool Start(void (*body)(void*), void* arg, std::size_t stack_bytes = kWorkerStackBytes) {
    return thread_.Start(body, arg, stack_bytes, platform::OwnDescriptors::kYes);
  }
  // Waits for the thread to end and gives back its stack. Nothing when none was started.
  void Join() { thread_.Join(); }

 private:
  platform::WorkerThread thread_;
};

// What the process may take: whether its address space or its data is limited (ulimit -v, -d).
bool MemoryIsLimited();
// Under such a limit, every thread allocates from the one heap of the process: the C library
// gives each thread that allocates a heap of its own, tens of megabytes of address space apiece,
// which a limit that one thread fits in cannot hold, and memory a worker frees could not serve
// the walk. Call before the workers start.
void ShareOneHeapUnderALimit();

// How many descriptors the workers may hold open at once, so that the walk's own opens never
// fail for theirs: the numbers the process may still open (below its limit) less `kept` for the
// walk; 0 when that leaves none. `wanted` when there is no limit to speak of. A worker with a
// table of its own takes no number of the walk's, but one the system refused a table shares the
// walk's, and the count holds for it.
unsigned WorkerDescriptors(unsigned wanted, unsigned kept);

// How many workers a limit of the address space or of data leaves room for: none below
// kMemoryForTheWalk, then one for each kMemoryPerWorker above it, at most `wanted`; `wanted` when
// there is no limit. A thread's first use of its thread-local storage needs memory that the C
// library cannot do without (it ends the process when it gets none), so a worker starts only
// where it is sure to have it.
inline constexpr std::uint64_t kMemoryForTheWalk = 64u << 20;
inline constexpr std::uint64_t kMemoryPerWorker = 16u << 20;
unsigned WorkersInMemory(unsigned wanted);

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_READ_AHEAD_THREAD_H_
