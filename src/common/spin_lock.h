// A lock for sections of a few dozen instructions that several threads seldom want at once: a
// thread that finds it held waits on the processor, then gives its time slice away, since the
// holder may be waiting for one (more threads than cores, or a process held to a few cores).
#ifndef WEBTRAWL_COMMON_SPIN_LOCK_H_
#define WEBTRAWL_COMMON_SPIN_LOCK_H_

#include <atomic>
#include <thread>

#include "common/thread_annotations.h"

namespace webtrawl {

// A hint to the processor that this thread waits in a loop.
inline void SpinPause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}

class CAPABILITY("spin lock") SpinLock {
 public:
  void lock() ACQUIRE() {
    for (int spins = 0; flag_.test_and_set(std::memory_order_acquire);) {
      while (flag_.test(std::memory_order_relaxed)) {
        if (++spins < kSpinsBeforeYield) {
          SpinPause();
        } else {
          std::this_thread::yield();
        }
      }
    }
  }
  bool try_lock() TRY_ACQUIRE(true) { return !flag_.test_and_set(std::memory_order_acquire); }
  void unlock() RELEASE() { flag_.clear(std::memory_order_release); }

 private:
  static constexpr int kSpinsBeforeYield = 256;
  std::atomic_flag flag_;
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_SPIN_LOCK_H_
