// The command line of webtrawl-ci: its own options first, then the checker's arguments.
#ifndef WEBTRAWL_CI_INVOCATION_H_
#define WEBTRAWL_CI_INVOCATION_H_

#include <optional>
#include <string>
#include <vector>

#include "ci/kinds.h"
#include "ci/output_options.h"

namespace webtrawl::ci {

struct Invocation {
  std::optional<std::string> json_file;  // --json FILE
  KindSet fail_on = DefaultKinds();      // --fail-on KINDS
  bool help = false;                     // --help
  bool version = false;                  // --version
  OutputOptions output;                  // --format, --output, --ignore..., --baseline...
  std::vector<std::string> arguments;    // what the checker is run with
};

// Reads `args` (without argument 0). The options of webtrawl-ci come first: "--json FILE" or
// "--json=FILE", "--fail-on KINDS" or "--fail-on=KINDS" (a later one replaces an earlier one),
// "--help", "--version", and "--", which ends them. The first argument that does not begin with
// "--" and every argument after it go to the checker as they are (its options begin with "/",
// and its help arguments with "-" or "/"). Returns true and fills `invocation`; on an option it
// does not know, a missing value or an unknown kind returns false with the message in `error`.
bool ParseInvocation(const std::vector<std::string>& args, Invocation& invocation,
                     std::string& error);

// The usage line, for the message of a usage error.
extern const char kUsage[];

// What --help writes: the usage, the options, the kinds and the exit statuses.
std::string HelpText();

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_INVOCATION_H_
