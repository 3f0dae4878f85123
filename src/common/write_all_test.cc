#include "common/write_all.h"

#include <gtest/gtest.h>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <string>
#include <thread>

namespace webtrawl {
namespace {

// A pipe whose writing end is non-blocking, as a parent process may hand one on: a write that
// finds it full gets EAGAIN.
struct NonBlockingPipe {
  NonBlockingPipe() {
    EXPECT_EQ(::pipe(fds), 0);
    EXPECT_EQ(::fcntl(fds[1], F_SETFL, ::fcntl(fds[1], F_GETFL) | O_NONBLOCK), 0);
  }
  ~NonBlockingPipe() {
    for (int fd : fds) {
      if (fd >= 0) ::close(fd);
    }
  }
  int fds[2] = {-1, -1};
};

// Far more than a pipe holds, with no two blocks alike, so that a lost or repeated block shows.
std::string Bytes(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + (i / 4093) % 26);
  return bytes;
}

TEST(WriteAll, WaitsForASlowReaderOfANonBlockingPipe) {
  NonBlockingPipe pipe;
  const std::string data = Bytes(1 << 20);
  std::string got;
  std::thread reader([&] {
    // Slow: the pipe is full many times over before it is drained.
    char buffer[4096];
    for (;;) {
      std::this_thread::sleep_for(std::chrono::microseconds(200));
      const ssize_t n = ::read(pipe.fds[0], buffer, sizeof buffer);
      if (n <= 0) break;
      got.append(buffer, static_cast<std::size_t>(n));
    }
  });
  EXPECT_EQ(WriteAll(pipe.fds[1], data), 0);
  ::close(pipe.fds[1]);
  pipe.fds[1] = -1;
  reader.join();
  EXPECT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data);
}

TEST(WriteAll, GivesTheErrorOfAWriteThatFails) {
  std::signal(SIGPIPE, SIG_IGN);
  {
    SCOPED_TRACE("a reader that has gone");
    NonBlockingPipe pipe;
    ::close(pipe.fds[0]);
    pipe.fds[0] = -1;
    EXPECT_EQ(WriteAll(pipe.fds[1], "report"), EPIPE);
  }
  {
    SCOPED_TRACE("a reader that goes while the writer waits");
    NonBlockingPipe pipe;
    std::thread closer([&] {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      ::close(pipe.fds[0]);
    });
    EXPECT_EQ(WriteAll(pipe.fds[1], Bytes(1 << 20)), EPIPE);
    closer.join();
    pipe.fds[0] = -1;
  }
  {
    SCOPED_TRACE("a descriptor that is not open");
    NonBlockingPipe pipe;
    const int fd = pipe.fds[1];
    ::close(fd);
    pipe.fds[1] = -1;
    EXPECT_EQ(WriteAll(fd, "report"), EBADF);
  }
  {
    SCOPED_TRACE("a full disk");
    const int fd = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(WriteAll(fd, "report"), ENOSPC);
    ::close(fd);
  }
}

}  // namespace
}  // namespace webtrawl

#endif  // !_WIN32
