// Clang's thread-safety attributes, and a mutex and its scoped lock that carry them. With
// -Wthread-safety, clang checks at compile time that a field marked GUARDED_BY(mu) is touched only
// with `mu` held, that a function marked REQUIRES(mu) is called only with it held, and that every
// lock taken is let go. Other compilers see the macros as nothing.
//
// The standard mutex and locks carry no attributes, so code that clang is to check locks a Mutex
// through a MutexLock (or any type marked CAPABILITY through a LockGuard). A MutexLock holds a
// std::unique_lock<std::mutex> underneath, which is what a std::condition_variable waits with
// (native()): a wait lets the mutex go and takes it again before it returns, so the analysis,
// which sees it held throughout, is right about every line before and after the wait. A
// predicate that reads guarded fields runs with the mutex held, and says so:
//
//   cv.wait(lock.native(), [&]() REQUIRES(mutex_) { return !queue_.empty(); });
#ifndef WEBTRAWL_COMMON_THREAD_ANNOTATIONS_H_
#define WEBTRAWL_COMMON_THREAD_ANNOTATIONS_H_

#include <mutex>

#if defined(__clang__)
#define WEBTRAWL_THREAD_ANNOTATION(x) __attribute__((x))
#else
#define WEBTRAWL_THREAD_ANNOTATION(x)
#endif

// A type whose objects are locks ("mutex" in the messages).
#define CAPABILITY(x) WEBTRAWL_THREAD_ANNOTATION(capability(x))
// A type whose objects hold a lock from their construction to their destruction.
#define SCOPED_CAPABILITY WEBTRAWL_THREAD_ANNOTATION(scoped_lockable)
// A field read and written only with the lock held.
#define GUARDED_BY(x) WEBTRAWL_THREAD_ANNOTATION(guarded_by(x))
// A pointer whose target is read and written only with the lock held.
#define PT_GUARDED_BY(x) WEBTRAWL_THREAD_ANNOTATION(pt_guarded_by(x))
// Locks taken in this order.
#define ACQUIRED_BEFORE(...) WEBTRAWL_THREAD_ANNOTATION(acquired_before(__VA_ARGS__))
#define ACQUIRED_AFTER(...) WEBTRAWL_THREAD_ANNOTATION(acquired_after(__VA_ARGS__))
// Called with the locks held, which it leaves held.
#define REQUIRES(...) WEBTRAWL_THREAD_ANNOTATION(requires_capability(__VA_ARGS__))
#define REQUIRES_SHARED(...) WEBTRAWL_THREAD_ANNOTATION(requires_shared_capability(__VA_ARGS__))
// Takes the locks (of the object itself when none is named), which the caller then holds.
#define ACQUIRE(...) WEBTRAWL_THREAD_ANNOTATION(acquire_capability(__VA_ARGS__))
#define ACQUIRE_SHARED(...) WEBTRAWL_THREAD_ANNOTATION(acquire_shared_capability(__VA_ARGS__))
// Lets the locks go (of the object itself when none is named), which the caller held.
#define RELEASE(...) WEBTRAWL_THREAD_ANNOTATION(release_capability(__VA_ARGS__))
#define RELEASE_SHARED(...) WEBTRAWL_THREAD_ANNOTATION(release_shared_capability(__VA_ARGS__))
// Takes the locks when it returns the value given first.
#define TRY_ACQUIRE(...) WEBTRAWL_THREAD_ANNOTATION(try_acquire_capability(__VA_ARGS__))
#define TRY_ACQUIRE_SHARED(...) \
  WEBTRAWL_THREAD_ANNOTATION(try_acquire_shared_capability(__VA_ARGS__))
// Called without the locks held: it takes them itself.
#define EXCLUDES(...) WEBTRAWL_THREAD_ANNOTATION(locks_excluded(__VA_ARGS__))
// Tells the analysis that the lock is held here (checked at run time, if at all, by the function).
#define ASSERT_CAPABILITY(x) WEBTRAWL_THREAD_ANNOTATION(assert_capability(x))
// Returns a reference to the lock named.
#define RETURN_CAPABILITY(x) WEBTRAWL_THREAD_ANNOTATION(lock_returned(x))
// The function is not checked: for locking the analysis cannot follow, which its comment explains.
#define NO_THREAD_SAFETY_ANALYSIS WEBTRAWL_THREAD_ANNOTATION(no_thread_safety_analysis)

namespace webtrawl {

// A std::mutex that the analysis knows as a lock.
class CAPABILITY("mutex") Mutex {
 public:
  Mutex() = default;
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  void lock() ACQUIRE() { mutex_.lock(); }
  void unlock() RELEASE() { mutex_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return mutex_.try_lock(); }

 private:
  friend class MutexLock;
  std::mutex mutex_;
};

// Holds a Mutex from construction (or from lock(), when made with std::defer_lock) to
// destruction, and may let it go and take it again in between, as std::unique_lock does.
class SCOPED_CAPABILITY MutexLock {
 public:
  explicit MutexLock(Mutex& mutex) ACQUIRE(mutex) : lock_(mutex.mutex_) {}
  // Not yet held: lock() or LockSoon() takes it.
  MutexLock(Mutex& mutex, std::defer_lock_t) EXCLUDES(mutex)
      : lock_(mutex.mutex_, std::defer_lock) {}
  ~MutexLock() RELEASE() {}
  MutexLock(const MutexLock&) = delete;
  MutexLock& operator=(const MutexLock&) = delete;

  void lock() ACQUIRE() { lock_.lock(); }
  void unlock() RELEASE() { lock_.unlock(); }
  bool try_lock() TRY_ACQUIRE(true) { return lock_.try_lock(); }
  // Takes the mutex, trying up to `tries` times, with `between()` after each miss, before it
  // sleeps on it: for a mutex held a few microseconds at a time, where a thread that sleeps on it
  // costs the one that lets it go a wake.
  template <typename Between>
  void LockSoon(int tries, Between between) ACQUIRE() {
    for (int i = 0; i < tries; ++i) {
      if (lock_.try_lock()) return;
      between();
    }
    lock_.lock();
  }
  bool owns_lock() const { return lock_.owns_lock(); }

  // What a std::condition_variable waits with. Locking or unlocking it directly is not seen by
  // the analysis: only the waits use it.
  std::unique_lock<std::mutex>& native() { return lock_; }

 private:
  std::unique_lock<std::mutex> lock_;
};

// Holds any lock of a type marked CAPABILITY (with lock() and unlock()) for its scope, as
// std::lock_guard does.
template <typename Lockable>
class SCOPED_CAPABILITY LockGuard {
 public:
  explicit LockGuard(Lockable& lockable) ACQUIRE(lockable) : lockable_(lockable) {
    lockable_.lock();
  }
  ~LockGuard() RELEASE() { lockable_.unlock(); }
  LockGuard(const LockGuard&) = delete;
  LockGuard& operator=(const LockGuard&) = delete;

 private:
  Lockable& lockable_;
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_THREAD_ANNOTATIONS_H_
