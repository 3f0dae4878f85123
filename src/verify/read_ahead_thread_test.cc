#include "verify/read_ahead_thread.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <pthread.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <atomic>
#include <cstdint>
#include <functional>

namespace webtrawl::verify {
namespace {

#if !defined(_WIN32)
// What a body learns of the thread it runs on.
struct Seen {
  std::size_t stack = 0;  // the size of its stack
  bool ran = false;
};

// Touches `bytes` of the stack, a kilobyte a frame.
std::size_t UseStack(std::size_t bytes) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(bytes);
  if (bytes <= sizeof frame) return frame[0];
  return UseStack(bytes - sizeof frame) + frame[0];
}

template <std::size_t kUsed>
void Measure(void* arg) {
  auto* seen = static_cast<Seen*>(arg);
  pthread_attr_t attr;
  if (::pthread_getattr_np(::pthread_self(), &attr) == 0) {
    ::pthread_attr_getstacksize(&attr, &seen->stack);
    ::pthread_attr_destroy(&attr);
  }
  UseStack(kUsed);
  seen->ran = true;
}

// A worker's stack is the size asked for, whatever the process's own stack limit, and
// much of it can be used; a size the system cannot give is no thread, and nothing runs.
TEST(WorkerThread, RunsOnAStackOfTheSizeAskedFor) {
  struct Case {
    std::size_t asked;
    void (*body)(void*);
  };
  const Case cases[] = {
  // A sanitizer keeps most of a megabyte of its own at the top of each thread's stack.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    {std::size_t{256} << 10, &Measure<(std::size_t{192} << 10)>},
#endif
    {kWorkerStackBytes, &Measure<(kWorkerStackBytes / 2)>},
    {std::size_t{16} << 20, &Measure<(std::size_t{10} << 20)>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked) + " bytes of stack");
    Seen seen;
    WorkerThread thread;
    ASSERT_TRUE(thread.Start(c.body, &seen, c.asked));
    thread.Join();
    thread.Join();
    EXPECT_TRUE(seen.ran);
    EXPECT_GE(seen.stack, c.asked);
  }
  Seen never;
  WorkerThread none;
  EXPECT_FALSE(none.Start(&Measure<0>, &never, std::size_t{1} << 62));
  none.Join();
  EXPECT_FALSE(never.ran);
}

// Runs `body` in a child process whose limit `resource` is `value`, and returns the child's exit
// code (the body's answer, 0 to 100), or -1 when the limit cannot be set.
int InChild(int resource, rlim_t value, const std::function<int()>& body) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    rlimit limit{};
    ::getrlimit(resource, &limit);
    limit.rlim_cur = value;
    if (::setrlimit(resource, &limit) != 0) ::_exit(125);
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) == 125) return -1;
  return WEXITSTATUS(status);
}

// The workers may hold what the limit of descriptors leaves beside what is open and what the
// walk keeps: none when that leaves none, and all asked for when the limit is far away.
TEST(WorkerThread, DescriptorsLeftForTheWorkers) {
  int open_now = 0;
  for (int fd = 0; fd < 64; ++fd) open_now += ::fcntl(fd, F_GETFD) != -1;
  struct Case {
    rlim_t limit;
    unsigned kept;
    int workers;
  };
  const Case cases[] = {
      {8, 16, 0},
      {static_cast<rlim_t>(open_now + 16 + 3), 16, 3},
      {static_cast<rlim_t>(open_now + 16 + 30), 16, 8},
      {5000, 16, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("a limit of " + std::to_string(c.limit) + " descriptors");
    const int workers = InChild(RLIMIT_NOFILE, c.limit,
                                [&] { return static_cast<int>(WorkerDescriptors(8, c.kept)); });
    if (workers < 0) GTEST_SKIP() << "the limit of descriptors cannot be set here";
    EXPECT_EQ(workers, c.workers);
  }
}

TEST(WorkerThread, WorkersOnlyWhereTheMemoryLeavesThemRoom) {
  struct Case {
    rlim_t limit;
    int workers;
  };
  const Case cases[] = {
      {16u << 20, 0},
      {kMemoryForTheWalk, 0},
      {kMemoryForTheWalk + 2 * kMemoryPerWorker, 2},
      {rlim_t{1} << 40, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("a limit of " + std::to_string(c.limit) + " bytes");
    // The child asks, so the limit need not leave it room to do anything else.
    const int workers =
        InChild(RLIMIT_DATA, c.limit, [] { return static_cast<int>(WorkersInMemory(8)); });
    if (workers < 0) GTEST_SKIP() << "the limit of data cannot be set here";
    EXPECT_EQ(workers, c.workers);
  }
  EXPECT_EQ(WorkersInMemory(5), 5u);
}

TEST(WorkerThread, KnowsALimitOfMemory) {
  const int limited = InChild(RLIMIT_AS, rlim_t{1} << 40, [] { return MemoryIsLimited() ? 1 : 0; });
  if (limited < 0) GTEST_SKIP() << "the limit of the address space cannot be set here";
  EXPECT_EQ(limited, 1);
}
#endif

}  // namespace
}  // namespace webtrawl::verify
