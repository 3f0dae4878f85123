// Writing a whole buffer to a file descriptor, however the descriptor was set up: the routine
// every writer of the report or of a result on a standard handle goes through.
#ifndef WEBTRAWL_COMMON_WRITE_ALL_H_
#define WEBTRAWL_COMMON_WRITE_ALL_H_

#include <string_view>

namespace webtrawl {

// Writes every byte of `data` to `fd` and returns 0, or the errno of the write that failed
// (EIO for a write that takes nothing); after a failure an unknown part of `data` has been
// written. A write that would block is no failure: a descriptor set non-blocking (O_NONBLOCK on a
// pipe, socket or terminal whose reader is slow, EAGAIN or EWOULDBLOCK) is waited on until it
// takes more, and the write goes on. A write that a signal interrupts (EINTR) is made again.
// A reader that has gone away gives EPIPE, provided SIGPIPE is ignored.
//
// On Windows the handle behind the descriptor is written directly, and its errors are given as
// errno values: ENOSPC for a full disk, EPIPE for a reader that has gone, EBADF for a handle that
// is not open, EIO otherwise. A pipe in no-wait mode that takes nothing is waited on too.
int WriteAll(int fd, std::string_view data);

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_WRITE_ALL_H_
