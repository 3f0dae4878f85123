#include "ci/invocation.h"

#include <string_view>

namespace webtrawl::ci {

const char kUsage[] = "Usage: webtrawl-ci [--json FILE] [--fail-on KINDS] [--] [ARGUMENTS...]\n";

bool ParseInvocation(const std::vector<std::string>& args, Invocation& invocation,
                     std::string& error) {
  Invocation parsed;
  std::size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string_view arg = args[i];
    if (!arg.starts_with("--")) break;
    if (arg == "--") {
      ++i;
      break;
    }
    if (arg == "--help") {
      parsed.help = true;
      continue;
    }
    if (arg == "--version") {
      parsed.version = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (name != "--json" && name != "--fail-on" && !IsOutputOption(name)) {
      error = "unknown option \"" + std::string(arg) + "\"";
      return false;
    }
    std::string value;
    if (equals != std::string_view::npos) {
      value = arg.substr(equals + 1);
    } else if (i + 1 < args.size()) {
      value = args[++i];
    } else {
      error = "option \"" + std::string(name) + "\" needs a value";
      return false;
    }
    if (IsOutputOption(name)) {
      if (!ParseOutputOption(name, value, parsed.output, error)) return false;
    } else if (name == "--json") {
      if (value.empty()) {
        error = "option \"--json\" needs a file name";
        return false;
      }
      parsed.json_file = value;
    } else if (!ParseKinds(value, parsed.fail_on, error)) {
      return false;
    }
  }
  parsed.arguments.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  invocation = std::move(parsed);
  return true;
}

std::string HelpText() {
  std::string text = kUsage;
  text +=
      "Runs webtrawl with ARGUMENTS in the current directory, without pauses, and passes its\n"
      "report through unchanged.\n"
      "\n"
      "  --json FILE      also write the result as JSON to FILE: every problem (kind, file,\n"
      "                   line, value), the files tested and the summary counts\n"
      "  --fail-on KINDS  the kinds of problem that make the exit status 1: a comma list of\n"
      "                   the names below, all, none and default\n"
      "  --help           this text;  --version  the version\n" +
      OutputOptionsHelp() +
      "\n"
      "Kinds (default: the first six):\n"
      "  missing-file missing-directory missing-fragment directory-found\n"
      "  non-directory-found unreadable-file\n"
      "  not-8.3 not-lower-case value-empty backslash make-relative local not-in-quotes\n"
      "  odd-a-ref base-not-handled treble-dot repeated-name unused-name\n"
      "\n"
      "Exit status: 0 no problem of a selected kind; 1 a problem of a selected kind;\n"
      "2 the run did not go through: the report could not be written, memory ran out,\n"
      "webtrawl ended with its help screen (a help argument, a parameter error, a root\n"
      "file that is missing or cannot be read, a list file that cannot be made) or stopped\n"
      "short at a tag too wide for its buffer, a usage error of webtrawl-ci, or a JSON file\n"
      "that cannot be written.\n";
  return text;
}

}  // namespace webtrawl::ci
