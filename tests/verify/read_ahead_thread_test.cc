// The limits of the process that decide how many workers start, each set in a child process.
#include "verify/read_ahead_thread.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>

namespace webtrawl::verify {
namespace {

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
}  // namespace
}  // namespace webtrawl::verify
