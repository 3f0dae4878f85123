#include "platform/worker_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>

namespace webtrawl::platform {
namespace {

// Touches `bytes` of the stack, a kilobyte a frame.
std::size_t UseStack(std::size_t bytes) {
  volatile char frame[1024];
  frame[0] = static_cast<char>(bytes);
  if (bytes <= sizeof frame) return frame[0];
  return UseStack(bytes - sizeof frame) + frame[0];
}

struct Ran {
  std::atomic<int> times{0};
  bool own = true;
};

template <std::size_t kUsed>
void Body(void* arg) {
  auto* ran = static_cast<Ran*>(arg);
  UseStack(kUsed);
  ran->own = HasOwnDescriptors();
  ++ran->times;
}

// The body runs once, on its argument, and may use most of the stack asked for; Join waits for it
// and may be called again. A stack the system cannot give is no thread, and nothing runs.
TEST(WorkerThread, RunsTheBodyOnceOnTheStackAskedFor) {
  for (int starts = 0; starts < 2; ++starts) {
    Ran ran;
    WorkerThread thread;
    ASSERT_TRUE(thread.Start(&Body<(std::size_t{10} << 20)>, &ran, std::size_t{16} << 20));
    EXPECT_FALSE(thread.Start(&Body<0>, &ran, std::size_t{1} << 20)) << "one thread an object";
    thread.Join();
    EXPECT_EQ(ran.times.load(), 1);
    thread.Join();
    // Not asked for: the table is the process's.
    EXPECT_FALSE(ran.own);
  }
  Ran never;
  WorkerThread none;
  EXPECT_FALSE(none.Start(&Body<0>, &never, std::size_t{1} << 62));
  none.Join();
  EXPECT_EQ(never.times.load(), 0);
  // The thread that runs the tests was not started as a worker.
  EXPECT_FALSE(HasOwnDescriptors());
}

// A thread still running when its object goes is waited for.
TEST(WorkerThread, JoinsWhenItGoes) {
  Ran ran;
  {
    WorkerThread thread;
    ASSERT_TRUE(thread.Start(&Body<(std::size_t{64} << 10)>, &ran, std::size_t{1} << 20));
  }
  EXPECT_EQ(ran.times.load(), 1);
}

}  // namespace
}  // namespace webtrawl::platform
