// What clang's thread-safety analysis must say about code that uses common/thread_annotations.h:
// compiled by `make thread-safety` with clang's -verify, which fails unless every warning marked
// "expected" below comes, on its line, and no other. So the locks of the wrappers are known to
// the analysis, each misuse is caught, and the uses the code makes of them pass clean. It is
// only compiled, never linked or run.
#include <condition_variable>
#include <deque>

#include "common/thread_annotations.h"

namespace {

using webtrawl::LockGuard;
using webtrawl::Mutex;
using webtrawl::MutexLock;

class CAPABILITY("spin lock") Spin {
 public:
  void lock() ACQUIRE() {}
  void unlock() RELEASE() {}
};

struct Queue {
  Mutex mutex;
  std::condition_variable ready;
  std::deque<int> items GUARDED_BY(mutex);
  int* slot PT_GUARDED_BY(mutex) = nullptr;
  Spin spin;
  int handed GUARDED_BY(spin) = 0;

  void PushLocked(int item) REQUIRES(mutex) { items.push_back(item); }
  void Push(int item) EXCLUDES(mutex) {
    MutexLock lock(mutex);
    PushLocked(item);
  }
};

// The uses the code makes: none of them is reported.
int Clean(Queue& q) {
  {
    LockGuard spin(q.spin);
    ++q.handed;
  }
  q.Push(1);
  MutexLock lock(q.mutex);
  q.ready.wait(lock.native(), [&]() REQUIRES(q.mutex) { return !q.items.empty(); });
  const int first = q.items.front();
  lock.unlock();
  lock.LockSoon(4, [] {});
  q.items.pop_front();
  *q.slot = first;
  return first;
}

int Deferred(Queue& q) {
  MutexLock lock(q.mutex, std::defer_lock);
  if (!lock.try_lock()) lock.lock();
  return q.items.front();
}

void Unlocked(Queue& q) {
  q.items.clear();  // expected-warning {{requires holding mutex 'q.mutex'}}
  q.PushLocked(2);  // expected-warning {{function 'PushLocked' requires holding mutex 'q.mutex'}}
  *q.slot = 3;      // expected-warning {{value pointed to by 'slot' requires holding mutex}}
  ++q.handed;       // expected-warning {{requires holding spin lock 'q.spin'}}
}

int AfterUnlock(Queue& q) {
  MutexLock lock(q.mutex);
  lock.unlock();
  return q.items.front();  // expected-warning {{requires holding mutex 'q.mutex'}}
}

int AfterScope(Queue& q) {
  { LockGuard spin(q.spin); }
  return q.handed;  // expected-warning {{'handed' requires holding spin lock 'q.spin'}}
}

bool WaitUnmarked(Queue& q) {
  MutexLock lock(q.mutex);
  q.ready.wait(lock.native(), [&] {
    return !q.items.empty();  // expected-warning {{requires holding mutex 'q.mutex'}}
  });
  return true;
}

void Twice(Queue& q) {
  MutexLock lock(q.mutex);
  q.Push(4);  // expected-warning {{cannot call function 'Push' while mutex 'q.mutex' is held}}
}

void KeptLocked(Queue& q) {
  q.mutex.lock();  // expected-note {{mutex acquired here}}
}  // expected-warning {{mutex 'q.mutex' is still held at the end of function}}

void Suppressed(Queue& q) NO_THREAD_SAFETY_ANALYSIS {
  q.items.clear();
}

}  // namespace

int main() {
  Queue q;
  Clean(q);
  Deferred(q);
  Unlocked(q);
  AfterUnlock(q);
  AfterScope(q);
  WaitUnmarked(q);
  Twice(q);
  KeptLocked(q);
  Suppressed(q);
}
