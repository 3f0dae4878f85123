#include "platform/worker_thread.h"

#include <windows.h>

#include <new>

namespace webtrawl::platform {

namespace {

struct Trampoline {
  void (*body)(void*);
  void* arg;
};

DWORD WINAPI Run(void* trampoline) {
  const Trampoline t = *static_cast<Trampoline*>(trampoline);
  delete static_cast<Trampoline*>(trampoline);
  t.body(t.arg);
  return 0;
}

}  // namespace

WorkerThread::~WorkerThread() {
  Join();
}

// Handles are the process's on Windows, and many: there is no table to copy.
bool WorkerThread::Start(void (*body)(void*), void* arg, std::size_t stack_bytes, OwnDescriptors) {
  if (started_) return false;
  auto* trampoline = new (std::nothrow) Trampoline{body, arg};
  if (trampoline == nullptr) return false;
  // The size is what the thread reserves of the address space; pages are committed as the stack
  // grows, with a guard page below them.
  HANDLE h = ::CreateThread(nullptr, stack_bytes, Run, trampoline,
                            STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
  if (h == nullptr) {
    delete trampoline;
    return false;
  }
  started_ = true;
  thread_ = reinterpret_cast<std::uintptr_t>(h);
  return true;
}

void WorkerThread::Join() {
  if (!started_) return;
  HANDLE h = reinterpret_cast<HANDLE>(thread_);
  ::WaitForSingleObject(h, INFINITE);
  ::CloseHandle(h);
  started_ = false;
  thread_ = 0;
}

bool HasOwnDescriptors() {
  return false;
}

}  // namespace webtrawl::platform
