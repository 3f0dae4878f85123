/*
 * Turns command-line arguments into an Invocation and writes the help text. ParseInvocation sorts
 * the arguments into operands, checker options, external settings and named options, and hands the
 * named ones to TakeOption. That looks the name up in the table kOptions, checks whether a value
 * is due and calls the entry's function, which validates the value and stores it. Errors travel
 * back as false with a message in `error`. The same table answers ShapeOf and OptionNames, so an
 * option added there is known to all of them.
 */
#include "ci/invocation.h"

#include <array>

#if defined(WEBTRAWL_HAVE_EXTERNAL)
#include "external/settings.h"
#endif

namespace webtrawl::ci {
namespace {

using Take = bool (*)(const std::string& value, Invocation& invocation, std::string& error);

struct OptionSpec {
  std::string_view name;
  bool takes_value;
  // Called only after TakeOption has checked the presence of a value against `takes_value`; a
  // flag's function gets an empty string.
  Take take;
};

// The formats of the outputs; what each writes is in finish.cc.
constexpr std::array<std::string_view, 6> kFormats = {"text",   "classic", "json",
                                                      "github", "junit",   "sarif"};

// Joins the names in the order of kFormats, for the error messages and the help text alike.
std::string FormatList() {
  std::string names;
  for (std::string_view format : kFormats) {
    names += names.empty() ? "" : ", ";
    names += format;
  }
  return names;
}

// `option` comes without its dashes, which the message adds.
bool CheckFormat(std::string_view option, const std::string& format, std::string& error) {
  if (IsFormat(format)) return true;
  error = (format.empty() ? std::string("an empty format") : "unknown format \"" + format + "\"") +
          " in --" + std::string(option) + " (formats: " + FormatList() + ")";
  return false;
}

// A file named by two outputs would be written twice, the last one winning: refused.
bool AddOutput(Output output, Invocation& invocation, std::string& error) {
  for (const Output& earlier : invocation.outputs) {
    // The same output again (from the project file and the command line) is that output.
    if (earlier == output) return true;
    // Equal outputs have returned above, so a match here means another format for the same file:
    // "text=a.txt" followed by "json=a.txt" is refused.
    if (earlier.file == output.file) {
      error = "the file \"" + output.file + "\" is given as more than one output";
      return false;
    }
  }
  invocation.outputs.push_back(std::move(output));
  return true;
}

// An empty glob matches only empty text, so it could not filter by any real page or link name.
bool NeedsPattern(std::string_view option, const std::string& pattern, std::string& error) {
  if (!pattern.empty()) return true;
  error = "option \"--" + std::string(option) + "\" needs a pattern";
  return false;
}

bool NeedsFile(std::string_view option, const std::string& file, std::string& error) {
  if (!file.empty()) return true;
  error = "option \"--" + std::string(option) + "\" needs a file name";
  return false;
}

// The output options: where each format goes.
bool TakeFormat(const std::string& value, Invocation& invocation, std::string& error) {
  if (!CheckFormat("format", value, error)) return false;
  invocation.format = value;
  return true;
}

bool TakeOutput(const std::string& value, Invocation& invocation, std::string& error) {
  // The first "=" divides format and file, so the file name may hold more of them: "json=a=b.json"
  // writes json to "a=b.json".
  const std::size_t equals = value.find('=');
  if (equals == std::string::npos) {
    error = "option \"--output\" needs FORMAT=FILE, not \"" + value + "\"";
    return false;
  }
  Output output{value.substr(0, equals), value.substr(equals + 1)};
  // The format is checked before the file, so "=out.txt" is reported as an empty format.
  if (!CheckFormat("output", output.format, error)) return false;
  if (output.file.empty()) {
    error = "option \"--output\" needs a file name after \"" + output.format + "=\"";
    return false;
  }
  return AddOutput(std::move(output), invocation, error);
}

// An option of one file, which a later one replaces (--json always has).
bool TakeOnlyOutput(std::string_view option, std::string_view format, const std::string& value,
                    Invocation& invocation, std::string& error) {
  // Checked before anything is erased, so a missing name leaves the earlier outputs in place.
  if (!NeedsFile(option, value, error)) return false;
  // This removes outputs of the format however they were given. "--output json=a --json b" leaves
  // only b, while "--json b --output json=a" keeps both, because --output just adds.
  std::erase_if(invocation.outputs, [&](const Output& o) { return o.format == format; });
  return AddOutput({std::string(format), value}, invocation, error);
}

// The ignore and baseline options: what is left out of the outputs and the exit status.
bool TakeIgnore(const std::string& value, Invocation& invocation, std::string& error) {
  if (!NeedsPattern("ignore", value, error)) return false;
  // Patterns pile up, after those already in the invocation, and do not replace them.
  invocation.ignore.links.push_back(value);
  return true;
}

bool TakeIgnoreFile(const std::string& value, Invocation& invocation, std::string& error) {
  if (!NeedsPattern("ignore-file", value, error)) return false;
  invocation.ignore.pages.push_back(value);
  return true;
}

bool TakeBaseline(const std::string& value, Invocation& invocation, std::string& error) {
  if (!NeedsFile("baseline", value, error)) return false;
  // There is one baseline to read, so a later --baseline replaces an earlier one.
  invocation.baseline = value;
  return true;
}

// The flags' lambdas set their field and return the assigned true, which is also the sign of
// success. No lambda here captures anything, which is what lets them convert to the function
// pointer type Take. A new entry also needs its lines in HelpText, which is written by hand.
constexpr OptionSpec kOptions[] = {
    {"help", false, [](const std::string&, Invocation& i, std::string&) { return i.help = true; }},
    {"version", false,
     [](const std::string&, Invocation& i, std::string&) { return i.version = true; }},
    {"classic", false,
     [](const std::string&, Invocation& i, std::string&) { return i.classic = true; }},
    {"all", false, [](const std::string&, Invocation& i, std::string&) { return i.all = true; }},
    {"orphans", false,
     [](const std::string&, Invocation& i, std::string&) { return i.orphans = true; }},
    {"root", true,
     [](const std::string& v, Invocation& i, std::string& e) {
       // Reached with "--root=" or an empty argument; an option with no value at all is stopped
       // earlier.
       if (v.empty()) {
         e = "option \"--root\" needs a folder";
         return false;
       }
       i.root = v;
       return true;
     }},
    {"config", true,
     [](const std::string& v, Invocation& i, std::string& e) {
       if (!NeedsFile("config", v, e)) return false;
       i.config = v;
       return true;
     }},
    {"fail-on", true,
     [](const std::string& v, Invocation& i, std::string& e) {
       // Records that the kinds were chosen explicitly, so that ParseInvocation does not add the
       // far kinds to them.
       i.fail_on_given = true;
       return ParseKinds(v, i.fail_on, e);
     }},
    // Output options.
    {"format", true, TakeFormat},
    {"output", true, TakeOutput},
    {"json", true,
     [](const std::string& v, Invocation& i, std::string& e) {
       return TakeOnlyOutput("json", "json", v, i, e);
     }},
    // What the problems are filtered by.
    {"ignore", true, TakeIgnore},
    {"ignore-file", true, TakeIgnoreFile},
    {"ignore-kind", true,
     [](const std::string& v, Invocation& i, std::string& e) {
       return ParseIgnoreKinds(v, i.ignore.kinds, e);
     }},
    {"baseline", true, TakeBaseline},
    {"write-baseline", true,
     [](const std::string& v, Invocation& i, std::string& e) {
       // "baseline" is not in kFormats, so "--output baseline=FILE" is refused and this option is
       // the way to ask for that output. It shares the outputs list all the same, so its file
       // cannot also be that of another format.
       return TakeOnlyOutput("write-baseline", "baseline", v, i, e);
     }},
};

// The result points into the constant table, so it stays valid; null means the name is unknown.
const OptionSpec* Find(std::string_view name) {
  for (const OptionSpec& spec : kOptions) {
    if (spec.name == name) return &spec;
  }
  return nullptr;
}

// --external, or one of its settings, added to the comma list `settings`.
bool TakeExternal(std::string_view arg, std::string& settings, std::string& error) {
#if defined(WEBTRAWL_HAVE_EXTERNAL)
  // The bare option carries no setting. The caller turns the check on after any successful return.
  if (arg == "--external") return true;
  // "--external-NAME=VALUE" leaves "NAME=VALUE", the form in which settings are read and kept.
  const std::string_view item = arg.substr(std::string_view("--external-").size());
  // A scratch object: the setting is read into it only to validate it, and what is kept is the
  // text in `settings`.
  external::Settings checked;
  // The settings are joined with commas, so a comma within a value would be read as the start of
  // another setting.
  if (item.find(',') != std::string_view::npos) {
    error = "option \"" + std::string(arg) + "\": a value cannot hold a comma";
    return false;
  }
  if (!external::ReadSetting(item, checked, error)) {
    // Puts the option as typed in front of the reader's own message.
    error = "option \"" + std::string(arg) + "\": " + error;
    return false;
  }
  if (!settings.empty()) settings += ',';
  settings += item;
  return true;
#else
  (void)settings;
  // Even the bare --external fails here, so a run that asked for the check does not go on without
  // it.
  error = "option \"" + std::string(arg) + "\": far URLs cannot be checked in this build";
  return false;
#endif
}

}  // namespace

const char kUsage[] = "Usage: webtrawl-ci [OPTIONS] [ROOT...] [-- CHECKER-OPTIONS...]\n";

// An exact comparison: case matters and an empty name is no format.
bool IsFormat(std::string_view format) {
  for (std::string_view known : kFormats) {
    if (known == format) return true;
  }
  return false;
}

// The views refer to string literals in the table, so they outlive the returned vector.
std::vector<std::string_view> OptionNames() {
  std::vector<std::string_view> names;
  for (const OptionSpec& spec : kOptions) names.push_back(spec.name);
  return names;
}

std::string StdoutFormat(const Invocation& invocation) {
  // An explicit format wins over --classic in whichever order the two were given, because
  // --classic sets only its own flag and the choice is made here.
  if (invocation.format) return *invocation.format;
  return invocation.classic ? "classic" : "text";
}

// Tells the parser, before it takes an option, whether the argument after it belongs to it.
OptionShape ShapeOf(std::string_view name) {
  const OptionSpec* spec = Find(name);
  if (spec == nullptr) return OptionShape::kUnknown;
  return spec->takes_value ? OptionShape::kValue : OptionShape::kFlag;
}

bool TakeOption(std::string_view name, const std::optional<std::string>& value,
                Invocation& invocation, std::string& error) {
  const OptionSpec* spec = Find(name);
  if (spec == nullptr) {
    error = "unknown option \"--" + std::string(name) + "\"";
    return false;
  }
  // Catches both mistakes: a flag with a value, as in "--all=1", and a valued option without one.
  // "--json=" passes, since an empty value is still a value, and is then refused by the option's
  // own function.
  if (spec->takes_value != value.has_value()) {
    error = spec->takes_value ? "option \"--" + std::string(name) + "\" needs a value"
                              : "option \"--" + std::string(name) + "\" takes no value";
    return false;
  }
  return spec->take(value.value_or(""), invocation, error);
}

bool ParseInvocation(const std::vector<std::string>& args, Invocation& invocation,
                     std::string& error) {
  // Parsing works on a copy that starts from what the caller already set, and is moved back only
  // at the end. A failure halfway therefore leaves `invocation` untouched, though `error` is
  // filled.
  Invocation parsed = invocation;
  // Roots given here take the place of the project file's.
  bool dashes = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // After the first "--" nothing is interpreted, so a second "--" is passed on like any other
    // argument.
    if (dashes) {
      parsed.after_dashes.push_back(arg);
      continue;
    }
    if (arg == "--") {
      dashes = true;
      continue;
    }
    // An empty argument and a lone "-" count as operands, as does everything that does not start
    // with a dash, such as "/U1" before the "--".
    if (arg.size() < 2 || arg[0] != '-') {
      parsed.operands.push_back(arg);
      continue;
    }
    // Handled ahead of the named options because the external family is not in kOptions.
    // "--external=x" fits neither test and ends as an unknown option.
    if (arg == "--external" || arg.starts_with("--external-")) {
      if (!TakeExternal(arg, parsed.external_settings, error)) return false;
      // A setting alone is enough to turn the check on.
      parsed.external = true;
      continue;
    }
    std::string name;
    std::optional<std::string> value;
    // The two short options are mapped to their long names. They cannot be combined or given a
    // value: "-hV" is unknown.
    if (arg[1] != '-') {
      if (arg == "-h") {
        name = "help";
      } else if (arg == "-V") {
        name = "version";
      } else {
        error = "unknown option \"" + arg + "\"";
        return false;
      }
    } else {
      const std::size_t equals = arg.find('=');
      // `equals` is counted from the start of the argument, so the two dashes are taken off: in
      // "--format=json" it is 8 and the name is 6 bytes long.
      name = arg.substr(2, equals == std::string::npos ? std::string::npos : equals - 2);
      if (equals != std::string::npos) {
        value = arg.substr(equals + 1);
      } else if (ShapeOf(name) == OptionShape::kValue) {
        // Only options known to need a value reach this, so a flag does not swallow the root that
        // follows it, and an unknown name falls through to TakeOption's error.
        if (i + 1 == args.size()) {
          error = "option \"--" + name + "\" needs a value";
          return false;
        }
        // Takes the next argument whatever it looks like, a leading dash included, and steps over
        // it so that the loop does not read it again.
        value = args[++i];
      }
    }
    if (!TakeOption(name, value, parsed, error)) return false;
  }
  // Decided after the loop, so the order of --external and --fail-on makes no difference. An
  // explicit choice stands as given: with "--fail-on none" the far kinds stay out.
  if (parsed.external && !parsed.fail_on_given) parsed.fail_on |= FarKinds();
  invocation = std::move(parsed);
  return true;
}

// Assembles the help from fixed text and two generated parts, the external settings and the list
// of formats. The descriptions, the kinds and their defaults are literal text, so a change to any
// of them must be repeated here.
std::string HelpText() {
  std::string text = kUsage;
  // The lines about --external are printed in every build; only the list of its settings below
  // depends on how the program was built.
  text +=
      "Checks the links of the site under the site root, read as today's browsers read it,\n"
      "from the ROOTs (files, or folders meaning their index.html or index.htm; by default\n"
      "the site root's index.html, else index.htm), and exits by what it found.\n"
      "\n"
      "  --root DIR          the site root: where \"/\" points and ROOTs are taken from\n"
      "                      (default: the current folder)\n"
      "  --all               every HTML file under the site root is a root\n"
      "  --orphans           also report the HTML files under the site root that no root\n"
      "                      reaches (kind orphan-page)\n"
      "  --fail-on KINDS     the kinds of problem that make the exit status 1: a comma list\n"
      "                      of the names below, all, none and default\n"
      "  --format FORMAT     standard output's format (default: text; with --classic,\n"
      "                      classic)\n"
      "  --output FORMAT=FILE  also write FORMAT to FILE (repeatable)\n"
      "  --json FILE         the same as --output json=FILE\n"
      "  --ignore PATTERN    leave out the links whose text or resolved target matches the\n"
      "                      glob PATTERN (* any bytes, / included; ? one; [...] a set)\n"
      "                      (repeatable)\n"
      "  --ignore-file GLOB  leave out the problems of the pages that match GLOB (repeatable)\n"
      "  --ignore-kind KINDS leave out the problems of these kinds (a comma list)\n"
      "  --baseline FILE     fail only on the problems that are not in FILE\n"
      "  --write-baseline FILE  write the problems that fail the run to FILE, as a baseline\n"
      "  --config FILE       the project file (default: webtrawl.toml in the site root)\n"
      "  --classic           run the checker as webtrawl runs it: its reading, its defaults,\n"
      "                      and the other arguments as its own\n"
      "  --external          also check every http and https link to other sites, once a\n"
      "                      URL, and report the broken ones (webtrawl's /X)\n"
      "  --external-NAME[=VALUE]  a setting of that check (implies --external):\n";
#if defined(WEBTRAWL_HAVE_EXTERNAL)
  text += external::SettingsHelp("  --external-");
#endif
  text +=
      "  -h, --help          this text;  -V, --version  the version\n"
      "  -- CHECKER-OPTIONS  webtrawl's options (/U1, /D3, ...), applied after the defaults\n"
      "\n"
      "Formats: ";
  // Taken from kFormats, so this list cannot drift from what CheckFormat accepts, unlike the
  // descriptions that follow.
  text += FormatList();
  text +=
      "\n"
      "  text     one line per broken target: file:line:column: kind: link, up to three more\n"
      "           places and the count of the rest (colours on a terminal, unless NO_COLOR)\n"
      "  classic  the checker's own report;  json  the result (docs/webtrawl-ci.schema.json)\n"
      "  github   workflow annotations;  junit  JUnit XML, one test case per page\n"
      "  sarif    a SARIF 2.1.0 log\n"
      "\n"
      "Every run ends with a summary line on standard error: \"N broken links (K targets) in\n"
      "F files; M files checked in T s\".\n"
      "\n"
      "Kinds (default: the first six and orphan-page, and with --external far-status,\n"
      "far-unreachable and far-missing-fragment):\n"
      "  missing-file missing-directory missing-fragment directory-found\n"
      "  non-directory-found unreadable-file\n"
      "  not-8.3 not-lower-case value-empty backslash make-relative local not-in-quotes\n"
      "  odd-a-ref base-not-handled treble-dot repeated-name unused-name orphan-page\n"
      "  far-status far-unreachable far-redirected far-missing-fragment\n"
      "\n"
      "Exit status: 0 no problem of a selected kind; 1 a problem of a selected kind;\n"
      "2 the run did not go through: a usage error, a root, project file or baseline that\n"
      "cannot be read, an output that cannot be written, memory that ran out, or webtrawl\n"
      "ended with its help screen or stopped short at a tag too wide for its buffer.\n";
  return text;
}

}  // namespace webtrawl::ci
