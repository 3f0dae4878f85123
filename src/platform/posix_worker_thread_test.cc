#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <string>
#include <thread>

#include "platform/worker_thread.h"

namespace webtrawl::platform {
namespace {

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

// A worker's stack is the size asked for, whatever the process's own stack limit, and much of it
// can be used.
TEST(PosixWorkerThread, RunsOnAStackOfTheSizeAskedFor) {
  struct Case {
    std::size_t asked;
    void (*body)(void*);
  };
  const Case cases[] = {
  // A sanitizer keeps most of a megabyte of its own at the top of each thread's stack.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    {std::size_t{256} << 10, &Measure<(std::size_t{192} << 10)>},
#endif
    {std::size_t{1} << 20, &Measure<(std::size_t{1} << 19)>},
    {std::size_t{16} << 20, &Measure<(std::size_t{10} << 20)>},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.asked) + " bytes of stack");
    Seen seen;
    WorkerThread thread;
    ASSERT_TRUE(thread.Start(c.body, &seen, c.asked, OwnDescriptors::kYes));
    thread.Join();
    EXPECT_TRUE(seen.ran);
    EXPECT_GE(seen.stack, c.asked);
  }
}

// What the body opens, and leaves open.
struct Opened {
  int fd = -1;
  bool own = false;
};

void OpenAndLeave(void* arg) {
  auto* opened = static_cast<Opened*>(arg);
  opened->own = HasOwnDescriptors();
  opened->fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
}

// With a table of its own, a worker's descriptors are not the process's: what it leaves open goes
// with the thread, and its numbers stay free for the rest of the process. Without one, they are
// the process's.
TEST(PosixWorkerThread, ATableOfItsOwnKeepsItsDescriptorsFromTheProcess) {
#if !defined(__linux__)
  GTEST_SKIP() << "only Linux gives a thread a table of its own";
#elif defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the race detector takes the descriptors for one table";
#endif
  for (OwnDescriptors own : {OwnDescriptors::kYes, OwnDescriptors::kNo}) {
    SCOPED_TRACE(own == OwnDescriptors::kYes ? "a table of its own" : "the process's table");
    Opened opened;
    WorkerThread thread;
    ASSERT_TRUE(thread.Start(&OpenAndLeave, &opened, std::size_t{1} << 20, own));
    thread.Join();
    ASSERT_GE(opened.fd, 0);
    EXPECT_EQ(opened.own, own == OwnDescriptors::kYes);
    if (own == OwnDescriptors::kYes) {
      EXPECT_EQ(::fcntl(opened.fd, F_GETFD), -1) << "descriptor " << opened.fd;
    } else {
      EXPECT_NE(::fcntl(opened.fd, F_GETFD), -1);
      ::close(opened.fd);
    }
  }
}

// What the process opens once Start has returned is not in the worker's table: a pipe whose write
// end the process closes reaches its end for the reader, whatever the worker does.
struct Later {
  std::atomic<int> fd{-1};
  int seen = 0;  // what fcntl gives of the number in the worker
};

void LookLater(void* arg) {
  auto* later = static_cast<Later*>(arg);
  while (later->fd.load() < 0) std::this_thread::yield();
  later->seen = ::fcntl(later->fd.load(), F_GETFD);
}

TEST(PosixWorkerThread, ItsTableIsTheProcessesWhenStartReturns) {
#if !defined(__linux__)
  GTEST_SKIP() << "only Linux gives a thread a table of its own";
#elif defined(__SANITIZE_THREAD__)
  GTEST_SKIP() << "the race detector takes the descriptors for one table";
#endif
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    Later later;
    WorkerThread thread;
    ASSERT_TRUE(thread.Start(&LookLater, &later, std::size_t{1} << 20, OwnDescriptors::kYes));
    const int fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    later.fd = fd;
    thread.Join();
    ::close(fd);
    EXPECT_EQ(later.seen, -1);
  }
}

}  // namespace
}  // namespace webtrawl::platform
