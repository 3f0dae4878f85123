// The command line of webtrawl-ci, and the project file that holds any of its options.
//
// Options stand anywhere among the other arguments and apply to the whole run; "--" ends them.
// An option with a value takes it as the next argument or after "=" ("--root DIR",
// "--root=DIR"); a later one replaces an earlier one, except the options that add to a list
// (--output, --ignore, --ignore-file, --ignore-kind). The other arguments before "--" are the roots
// (files or folders) of the modern run, or, with --classic, the checker's own arguments as they
// are. The arguments after "--" are the checker's: its options ("/U1") in the modern run, where a
// root there is a root too.
#ifndef WEBTRAWL_CI_INVOCATION_H_
#define WEBTRAWL_CI_INVOCATION_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ci/ignore.h"
#include "ci/kinds.h"

namespace webtrawl::ci {

// Where one output goes: `format` ("text", "classic", "json", ...) on standard output when `file`
// is empty, else in `file`. The baseline that --write-baseline writes is an output of the format
// "baseline", which --format and --output do not take.
struct Output {
  std::string format;
  std::string file;
  bool operator==(const Output&) const = default;
};

struct Invocation {
  bool help = false;                  // -h, --help
  bool version = false;               // -V, --version
  bool classic = false;               // --classic: the checker's reading and defaults
  bool all = false;                   // --all: every HTML file under the site root is a root
  bool orphans = false;               // --orphans: report the pages no root reaches
  std::optional<std::string> root;    // --root DIR: the site root
  std::optional<std::string> config;  // --config FILE: the project file
  KindSet fail_on = DefaultKinds();   // --fail-on KINDS
  bool fail_on_given = false;         // whether --fail-on was given
  // --external and --external-NAME[=VALUE]: far URLs are checked, with these settings (a comma
  // list); without --fail-on the far kinds but far-redirected join the selection.
  bool external = false;
  std::string external_settings;
  // --format FORMAT: standard output's format (unset: text).
  std::optional<std::string> format;
  // --output FORMAT=FILE, --json FILE (json=FILE) and --write-baseline FILE (baseline=FILE), in
  // the order given; no file twice.
  std::vector<Output> outputs;
  IgnoreRules ignore;                       // --ignore, --ignore-file, --ignore-kind
  std::optional<std::string> baseline;      // --baseline FILE: the known problems
  std::vector<std::string> operands;        // the arguments that are not options, before "--"
  std::vector<std::string> after_dashes;    // the arguments after "--"
  std::vector<std::string> config_roots;    // `roots` of the project file
  std::vector<std::string> config_checker;  // `checker-options` of the project file
};

// Reads `args` (without argument 0) onto `invocation`, which holds the defaults or what a project
// file gave. Returns true; on an option it does not know, a missing or empty value or a value it
// cannot take, returns false with the message in `error` (naming the option).
bool ParseInvocation(const std::vector<std::string>& args, Invocation& invocation,
                     std::string& error);

// Takes one option, `name` without its leading dashes ("fail-on"), and its value (none for an
// option without one). The one place that knows each option; the project file goes through it
// too. Returns false with the message in `error` for an unknown name or a bad value.
bool TakeOption(std::string_view name, const std::optional<std::string>& value,
                Invocation& invocation, std::string& error);

// Whether the option `name` (without its dashes) exists, and whether it takes a value.
enum class OptionShape { kUnknown, kFlag, kValue };
OptionShape ShapeOf(std::string_view name);

// The long names of every option, in the order of the help.
std::vector<std::string_view> OptionNames();

// The formats that --format and --output know.
bool IsFormat(std::string_view format);

// The format on standard output: the one --format asked for, else text (--classic: the classic
// report, the checker's own).
std::string StdoutFormat(const Invocation& invocation);

// The usage line, for the message of a usage error.
extern const char kUsage[];

// What --help writes: the usage, the options, the kinds and the exit statuses.
std::string HelpText();

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_INVOCATION_H_
