// The read-ahead when memory runs out on the walk, in a child process whose address space is cut
// to what it uses.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <new>
#include <thread>

#include "common/options.h"
#include "testing/native_dos.h"
#include "testing/string_sink.h"
#include "verify/read_ahead.h"
#include "verify/registry.h"

namespace webtrawl::verify {
namespace {

// Memory can run out on the walk while it holds the lock the workers share (here as a new
// root pass copies its options). The program then ends through its one end, which stops the
// read-ahead from where the walk stands: Stop must not wait for that lock. And where the walk
// has asked the read-ahead to give way, the call gives up instead, the workers stop and the
// walk goes on without them. Each runs in a child process whose address space is cut to what
// it uses, with 20 seconds to end.
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
ReadAhead* ending = nullptr;

TEST(ReadAheadMemory, MemoryThatRunsOutUnderTheLockEndsTheRun) {
  for (bool give_way : {false, true}) {
    SCOPED_TRACE(give_way ? "giving way" : "ending the run");
    const pid_t pid = ::fork();
    if (pid == 0) {
      ::alarm(20);
      Options options;
      options.BatCmd.assign(std::size_t{64} << 20, 'x');
      testing::StringConsole console;
      const std::unique_ptr<platform::DosServices> services = testing::NativeDos(console);
      Registry registry(true);
      lfn::FileLayer files(*services, console);
      files.SelectBackEnd();
      ReadAhead ahead(4, files, console);
      ending = &ahead;
      // The program's end, as far as the read-ahead sees it.
      std::set_new_handler([] {
        ending->Stop();
        ::_exit(ending->workers() == 0 ? 10 : 11);
      });
      if (give_way) ahead.GiveWayWhenMemoryRunsOut();
      // The least of a few looks: a thread that has just started may map room for a heap of its
      // own for a moment.
      std::uint64_t pages = UINT64_MAX;
      for (int look = 0; look < 5; ++look) {
        std::uint64_t now = 0;
        std::ifstream("/proc/self/statm") >> now;
        pages = std::min(pages, now);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      }
      const rlim_t room = pages * static_cast<rlim_t>(::sysconf(_SC_PAGESIZE)) + (16u << 20);
      const rlimit limit{room, room};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(125);
      ahead.Begin(options, registry);
      ::_exit(ahead.workers() == 0 && ahead.Take("a.htm", "", "") == nullptr ? 20 : 21);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the child ended by signal " << WTERMSIG(status);
    if (WEXITSTATUS(status) == 125) GTEST_SKIP() << "the address space cannot be limited here";
    EXPECT_EQ(WEXITSTATUS(status), give_way ? 20 : 10);
  }
}
#endif

}  // namespace
}  // namespace webtrawl::verify
