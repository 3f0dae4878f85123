#include "ci/invocation.h"

#include <string_view>

#if defined(WEBTRAWL_HAVE_EXTERNAL)
#include "external/settings.h"
#endif

namespace webtrawl::ci {
namespace {

// --external, or one of its settings, added to the comma list `settings`.
bool TakeExternal(std::string_view arg, std::string& settings, std::string& error) {
#if defined(WEBTRAWL_HAVE_EXTERNAL)
  if (arg == "--external") return true;
  const std::string_view item = arg.substr(std::string_view("--external-").size());
  external::Settings checked;
  if (item.find(',') != std::string_view::npos) {
    error = "option \"" + std::string(arg) + "\": a value cannot hold a comma";
    return false;
  }
  if (!external::ReadSetting(item, checked, error)) {
    error = "option \"" + std::string(arg) + "\": " + error;
    return false;
  }
  if (!settings.empty()) settings += ',';
  settings += item;
  return true;
#else
  (void)settings;
  error = "option \"" + std::string(arg) + "\": far URLs cannot be checked in this build";
  return false;
#endif
}

}  // namespace

const char kUsage[] =
    "Usage: webtrawl-ci [--json FILE] [--fail-on KINDS] [--external] [--] [ARGUMENTS...]\n";

bool ParseInvocation(const std::vector<std::string>& args, Invocation& invocation,
                     std::string& error) {
  Invocation parsed;
  bool fail_on_given = false;
  std::string external_settings;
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
    if (arg == "--external" || arg.starts_with("--external-")) {
      if (!TakeExternal(arg, external_settings, error)) return false;
      parsed.external = true;
      continue;
    }
    const std::size_t equals = arg.find('=');
    const std::string_view name = arg.substr(0, equals);
    if (name != "--json" && name != "--fail-on") {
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
    if (name == "--json") {
      if (value.empty()) {
        error = "option \"--json\" needs a file name";
        return false;
      }
      parsed.json_file = value;
    } else if (!ParseKinds(value, parsed.fail_on, error)) {
      return false;
    } else {
      fail_on_given = true;
    }
  }
  if (parsed.external) {
    parsed.arguments.push_back("/X" + external_settings);
    if (!fail_on_given) parsed.fail_on |= FarKinds();
  }
  parsed.arguments.insert(parsed.arguments.end(), args.begin() + static_cast<std::ptrdiff_t>(i),
                          args.end());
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
      "  --help           this text;  --version  the version\n"
      "  --external       also check every http and https link to other sites, once a URL,\n"
      "                   and report the broken ones (webtrawl's /X)\n"
      "  --external-NAME[=VALUE]  a setting of that check (implies --external):\n";
#if defined(WEBTRAWL_HAVE_EXTERNAL)
  text += external::SettingsHelp("  --external-");
#endif
  text +=
      "\n"
      "Kinds (default: the first six, and with --external far-status, far-unreachable\n"
      "and far-missing-fragment):\n"
      "  missing-file missing-directory missing-fragment directory-found\n"
      "  non-directory-found unreadable-file\n"
      "  not-8.3 not-lower-case value-empty backslash make-relative local not-in-quotes\n"
      "  odd-a-ref base-not-handled treble-dot repeated-name unused-name\n"
      "  far-status far-unreachable far-redirected far-missing-fragment\n"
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
