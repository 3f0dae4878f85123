#include "platform/worker_thread.h"

#include <pthread.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <new>

namespace webtrawl::platform {

namespace {

thread_local bool own_descriptors = false;

#if defined(__linux__) && !defined(__SANITIZE_THREAD__)
constexpr bool kTablesOfTheirOwn = true;
#else
// The race detector knows a descriptor by its number, in one table for the process: two threads
// that each open number 4 in a table of their own would look to it like one descriptor used by
// both out of order.
constexpr bool kTablesOfTheirOwn = false;
#endif

struct Trampoline {
  void (*body)(void*);
  void* arg;
  OwnDescriptors own;
  std::atomic<bool>* copied;
};

void* Run(void* trampoline) {
  const Trampoline t = *static_cast<Trampoline*>(trampoline);
  delete static_cast<Trampoline*>(trampoline);
#if defined(__linux__)
  if (kTablesOfTheirOwn && t.own == OwnDescriptors::kYes) {
    own_descriptors = ::unshare(CLONE_FILES) == 0;
    t.copied->store(true);
    t.copied->notify_one();
  }
#endif
  t.body(t.arg);
  return nullptr;
}

pthread_t& AsThread(std::uintptr_t& slot) {
  static_assert(sizeof(pthread_t) <= sizeof(std::uintptr_t));
  return *reinterpret_cast<pthread_t*>(&slot);
}

}  // namespace

WorkerThread::~WorkerThread() {
  Join();
}

bool WorkerThread::Start(void (*body)(void*), void* arg, std::size_t stack_bytes,
                         OwnDescriptors own) {
  if (started_) return false;
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
  if (stack_bytes > SIZE_MAX / 2) return false;
  const std::size_t size =
      (std::max<std::size_t>(stack_bytes, PTHREAD_STACK_MIN) + page - 1) / page * page;
  // A page below the stack that no one may touch: a stack that overflows faults there, rather
  // than writing over what lies beneath.
  void* mapped = ::mmap(nullptr, size + page, PROT_READ | PROT_WRITE,
                        MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (mapped == MAP_FAILED) return false;
  ::mprotect(mapped, page, PROT_NONE);
  pthread_attr_t attr;
  bool ok = ::pthread_attr_init(&attr) == 0;
  ok = ok && ::pthread_attr_setstack(&attr, static_cast<char*>(mapped) + page, size) == 0;
  copied_ = false;
  auto* trampoline = new (std::nothrow) Trampoline{body, arg, own, &copied_};
  ok = ok && trampoline != nullptr &&
       ::pthread_create(&AsThread(thread_), &attr, Run, trampoline) == 0;
  ::pthread_attr_destroy(&attr);
  if (!ok) {
    delete trampoline;
    ::munmap(mapped, size + page);
    return false;
  }
  started_ = true;
  stack_ = mapped;
  mapped_ = size + page;
  if (kTablesOfTheirOwn && own == OwnDescriptors::kYes) copied_.wait(false);
  return true;
}

void WorkerThread::Join() {
  if (!started_) return;
  ::pthread_join(AsThread(thread_), nullptr);
  started_ = false;
  ::munmap(stack_, mapped_);
  stack_ = nullptr;
}

bool HasOwnDescriptors() {
  return own_descriptors;
}

}  // namespace webtrawl::platform
