// A thread that runs one routine on a stack of the size asked for, whatever the stack limit of
// the process (a thread made the usual way takes that limit for its stack, and a small one makes
// it fault). The stack is the program's own memory, given back when the thread is joined.
//
// A thread started with OwnDescriptors::kYes gets, where the system has them (Linux), a table of
// descriptors of its own: a copy of the process's table as it is when Start returns (Start waits
// for the copy), so that it holds nothing the process opens later, such as a pipe whose end the
// process closes to tell the other side it is done. What it opens
// afterwards takes no number of the process's table (nor its lock, which threads that open and
// close many files would otherwise contend for), and goes when the thread ends. Where the system
// refuses the copy, the thread shares the process's table like any other, and so it does in a
// build with the race detector, which takes the descriptors for one table.
#ifndef WEBTRAWL_PLATFORM_WORKER_THREAD_H_
#define WEBTRAWL_PLATFORM_WORKER_THREAD_H_

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace webtrawl::platform {

enum class OwnDescriptors : std::uint8_t { kNo, kYes };

class WorkerThread {
 public:
  WorkerThread() = default;
  ~WorkerThread();  // joins a thread still running
  WorkerThread(const WorkerThread&) = delete;
  WorkerThread& operator=(const WorkerThread&) = delete;

  // Runs `body(arg)` on a new thread with a stack of at least `stack_bytes`. False when the
  // system gives no thread or no memory for its stack; nothing is then started.
  bool Start(void (*body)(void*), void* arg, std::size_t stack_bytes,
             OwnDescriptors own = OwnDescriptors::kNo);
  // Waits for the thread to end and gives back its stack. Nothing when none was started.
  void Join();

 private:
  bool started_ = false;
  std::uintptr_t thread_ = 0;  // a pthread_t on POSIX, a HANDLE on Windows
  void* stack_ = nullptr;
  std::size_t mapped_ = 0;
  std::atomic<bool> copied_{false};  // the thread has its table (or was refused one)
};

// Whether the calling thread has a table of descriptors of its own (a WorkerThread that asked for
// one and got it). False on the threads the program did not start through WorkerThread.
bool HasOwnDescriptors();

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_WORKER_THREAD_H_
