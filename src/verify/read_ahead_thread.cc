#include "verify/read_ahead_thread.h"

#include <algorithm>
#include <new>
#include <system_error>

#if !defined(_WIN32)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>
#endif
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace webtrawl::verify {

#if defined(_WIN32)
// Nothing is read ahead on Windows (the workers read through POSIX calls); the tests that start
// workers there get threads of the usual stack.
WorkerThread::~WorkerThread() {
  Join();
}

bool WorkerThread::Start(void (*body)(void*), void* arg, std::size_t) {
  try {
    thread_ = std::thread(body, arg);
  } catch (const std::system_error&) {
    return false;
  }
  return true;
}

void WorkerThread::Join() {
  if (thread_.joinable()) thread_.join();
}

bool MemoryIsLimited() {
  return false;
}

void ShareOneHeapUnderALimit() {}

unsigned WorkerDescriptors(unsigned wanted, unsigned) {
  return wanted;
}

unsigned WorkersInMemory(unsigned wanted) {
  return wanted;
}
#else
namespace {

struct Trampoline {
  void (*body)(void*);
  void* arg;
};

void* Run(void* trampoline) {
  const Trampoline t = *static_cast<Trampoline*>(trampoline);
  delete static_cast<Trampoline*>(trampoline);
  t.body(t.arg);
  return nullptr;
}

}  // namespace

WorkerThread::~WorkerThread() {
  Join();
}

bool WorkerThread::Start(void (*body)(void*), void* arg, std::size_t stack_bytes) {
  const auto page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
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
  auto* trampoline = new (std::nothrow) Trampoline{body, arg};
  ok = ok && trampoline != nullptr && ::pthread_create(&thread_, &attr, Run, trampoline) == 0;
  ::pthread_attr_destroy(&attr);
  if (!ok) {
    delete trampoline;
    ::munmap(mapped, size + page);
    return false;
  }
  started_ = true;
  stack_ = mapped;
  mapped_ = size + page;
  return true;
}

void WorkerThread::Join() {
  if (!started_) return;
  ::pthread_join(thread_, nullptr);
  started_ = false;
  ::munmap(stack_, mapped_);
  stack_ = nullptr;
}

bool MemoryIsLimited() {
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit;
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) return true;
  }
  return false;
}

void ShareOneHeapUnderALimit() {
#if defined(__GLIBC__)
  if (MemoryIsLimited()) ::mallopt(M_ARENA_MAX, 1);
#endif
}

unsigned WorkersInMemory(unsigned wanted) {
  std::uint64_t least = UINT64_MAX;
  for (int resource : {RLIMIT_AS, RLIMIT_DATA}) {
    struct rlimit limit;
    if (::getrlimit(resource, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
      least = std::min<std::uint64_t>(least, limit.rlim_cur);
  }
  if (least == UINT64_MAX) return wanted;
  if (least <= kMemoryForTheWalk) return 0;
  return static_cast<unsigned>(
      std::min<std::uint64_t>(wanted, (least - kMemoryForTheWalk) / kMemoryPerWorker));
}

unsigned WorkerDescriptors(unsigned wanted, unsigned kept) {
  struct rlimit limit;
  // A limit of thousands leaves room for a few workers whatever the process holds open.
  constexpr rlim_t kPlenty = 4096;
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur > kPlenty) {
    return wanted;
  }
  const int numbers = static_cast<int>(limit.rlim_cur);
  int free_numbers = 0;
  for (int fd = 0; fd < numbers; ++fd) {
    if (::fcntl(fd, F_GETFD) == -1) ++free_numbers;
  }
  const int left = free_numbers - static_cast<int>(kept);
  return left <= 0 ? 0 : std::min(wanted, static_cast<unsigned>(left));
}
#endif

}  // namespace webtrawl::verify
