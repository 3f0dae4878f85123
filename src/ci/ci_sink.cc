/*
 * Buffers the report for its targets and, on the side, follows the bytes to know the last finished
 * line. Write updates that line first, whether or not there is a target, then passes full buffers
 * to Flush. The first failed write is remembered for Fault, and Exit lets the end function choose
 * the status and the error text.
 */
#include "ci/ci_sink.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "common/write_all.h"

namespace webtrawl::ci {
namespace {

constexpr std::size_t kFlushAt = 1 << 16;
constexpr std::size_t kLineKept = 1 << 12;

void Keep(std::string& line, std::string_view bytes) {
  // The min keeps the subtraction from wrapping: with 4096 bytes held the room is 0 and nothing
  // more is added.
  line.append(bytes.substr(0, kLineKept - std::min(kLineKept, line.size())));
}
constexpr int kStandardError = 2;

}  // namespace

bool CiSink::Write(std::string_view bytes) {
  if (const std::size_t end = bytes.rfind('\n'); end == std::string_view::npos) {
    Keep(line_, bytes);
  } else {
    // Looks for the line feed before the last one. If there is none, the finished line began in an
    // earlier call and its start is still in line_; otherwise it lies wholly in `bytes`.
    const std::size_t start = end == 0 ? std::string_view::npos : bytes.rfind('\n', end - 1);
    if (start == std::string_view::npos) {
      Keep(line_, bytes.substr(0, end));
      last_line_ = std::move(line_);
    } else {
      last_line_.clear();
      Keep(last_line_, bytes.substr(start + 1, end - start - 1));
    }
    if (last_line_.ends_with('\r')) last_line_.pop_back();
    line_.clear();
    Keep(line_, bytes.substr(end + 1));
  }
  if (targets_.empty()) return true;
  buffer_.append(bytes);
  return buffer_.size() < kFlushAt || Flush();
}

bool CiSink::Flush() {
  if (buffer_.empty()) return true;
  for (const Target& target : targets_) {
    if (const int error = WriteAll(target.fd, buffer_); error != 0) {
      error_ = error;
      failed_name_ = target.name;
      break;
    }
  }
  buffer_.clear();
  // The error is never reset, so a later flush that has bytes to write also returns false.
  return error_ == 0;
}

std::string CiSink::Fault() const {
  if (failed_name_.empty()) {
    // A reader that has gone away wants no more, and needs no message.
    if (error_ == EPIPE) return "";
    return std::string("cannot write the report: ") + std::strerror(error_);
  }
  return "cannot write the report to \"" + failed_name_ + "\": " + std::strerror(error_);
}

void CiSink::Exit(int status, std::string_view error_line) {
  const Ending ending = end_(status, error_line);
  WriteAll(kStandardError, ending.error_text);
  // The error line is empty because the text has just been written above.
  terminal_.Exit(ending.status, "");
  // The compiler does not carry [[noreturn]] through a virtual call.
  std::abort();
}

}  // namespace webtrawl::ci
