/*
 * Turns the way the checker's run ended into an exit status, a text for standard error and, when
 * asked for, a JSON file. The file is opened by one call and its descriptor handed to the other,
 * which writes through it and closes it. The status is picked before the JSON is written, because
 * the JSON records it, and a failed write can still change it afterwards.
 */
#include "ci/finish.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace webtrawl::ci {
namespace {

// Writes `data` whole to `fd`. Returns 0, or the error of the write that failed.
int WriteAll(int fd, std::string_view data) {
  // A write may take only part of the data, so each turn drops what was taken and tries the rest.
  // An interrupted call is simply repeated.
  while (!data.empty()) {
    const ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of 0 bytes sets no errno, so EIO stands in: otherwise the loop could spin, or 0 be
    // returned for data that was not written.
    if (n <= 0) return n < 0 ? errno : EIO;
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return 0;
}

// The checker's line on standard error without its program name and line end.
std::string_view FaultText(std::string_view error_line) {
  constexpr std::string_view kName = "webtrawl: ";
  if (error_line.starts_with(kName)) error_line.remove_prefix(kName.size());
  if (error_line.ends_with('\n')) error_line.remove_suffix(1);
  return error_line;
}

}  // namespace

int OpenJsonFile(const std::string& name, std::string& error) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) error = std::strerror(errno);
  return fd;
}

CiSink::Ending Finish(const Invocation& invocation, const Result& result, int json_fd, int status,
                      std::string_view error_line) {
  // The order decides: a fault wins over the help, and the help over a missing end.
  const End end = status != 0      ? End::kFault
                  : result.help()  ? End::kHelp
                  : !result.done() ? End::kStopped
                                   : End::kDone;
  CiSink::Ending ending{ExitStatus(end, result.selected_problem()), std::string(error_line)};
  if (end == End::kHelp) {
    ending.error_text +=
        "webtrawl-ci: webtrawl ended with its help screen (a help argument, a parameter error, a "
        "root file that is missing or cannot be read, or a list file that cannot be made)\n";
  } else if (end == End::kStopped) {
    ending.error_text +=
        "webtrawl-ci: webtrawl stopped short of the end of its run (a tag too wide for its "
        "buffer), so the site was not checked whole\n";
  }
  if (json_fd >= 0) {
    int error = 0;
    result.WriteJson(
        [&](std::string_view piece) {
          // The error is kept outside the lambda for the message below; the result only tells the
          // writer whether the piece went out.
          error = WriteAll(json_fd, piece);
          return error == 0;
        },
        invocation.arguments, end, FaultText(error_line), ending.status);
    // A file system that writes late reports its failure at the close.
    if (::close(json_fd) != 0 && error == 0 && errno != EINTR) error = errno;
    if (error != 0) {
      // Whatever part of the JSON did get written still holds the earlier status, since that was
      // passed in above.
      ending.status = 2;
      ending.error_text += "webtrawl-ci: cannot write the JSON result to \"" +
                           *invocation.json_file + "\": " + std::strerror(error) + "\n";
    }
  }
  return ending;
}

}  // namespace webtrawl::ci
