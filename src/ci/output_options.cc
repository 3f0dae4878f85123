/*
 * Turns the output options of the command line into an OutputOptions, one name and value at a
 * time. A caller can ask IsOutputOption whether a name belongs here and then pass it with its
 * value to ParseOutputOption, which checks the value before storing it. Formats go through
 * ParseFormat, and the names of files to be written through Written, which looks at what earlier
 * options stored, so the options must be parsed into the same object. StdoutFormat is asked
 * afterwards, when the last --format is known.
 */
#include "ci/output_options.h"

namespace webtrawl::ci {
namespace {

// Keep in step with the branches of ParseOutputOption: a name listed here without a branch there
// ends as an unknown option.
constexpr std::string_view kOptions[] = {"--format",        "--output",      "--ignore",
                                         "--ignore-file",   "--ignore-kind", "--baseline",
                                         "--write-baseline"};

// The option's name is passed in for the message only, as --format and --output share this. On
// failure the format is left untouched.
bool ParseFormat(std::string_view name, std::string_view option, Format& format,
                 std::string& error) {
  if (const std::optional<Format> found = FormatNamed(name)) {
    format = *found;
    return true;
  }
  error = (name.empty() ? std::string("an empty format")
                        : "unknown format \"" + std::string(name) + "\"") +
          " in " + std::string(option) + " (formats: " + FormatNames() + ")";
  return false;
}

// Whether `name` is already taken by an output or the baseline to be written.
bool Written(const OutputOptions& options, std::string_view name) {
  for (const OutputFile& output : options.outputs) {
    if (output.name == name) return true;
  }
  // An unset baseline compares unequal to any name, so it needs no test of its own.
  return options.write_baseline == name;
}

}  // namespace

bool IsOutputOption(std::string_view name) {
  for (std::string_view option : kOptions) {
    if (option == name) return true;
  }
  return false;
}

bool ParseOutputOption(std::string_view name, std::string_view value, OutputOptions& options,
                       std::string& error) {
  const std::string option(name);
  if (name == "--format") {
    // Parsed into a local, so that a bad value leaves an earlier --format in place.
    Format format;
    if (!ParseFormat(value, name, format, error)) return false;
    options.format = format;
    return true;
  }
  // Comes before the test for an empty value, so that ParseIgnoreKinds judges an empty list
  // itself.
  if (name == "--ignore-kind") return ParseIgnoreKinds(value, options.ignore.kinds, error);
  if (value.empty()) {
    error = "option \"" + option + "\" needs a " +
            (name == "--ignore" || name == "--ignore-file" ? "pattern" : "file name");
    return false;
  }
  if (name == "--ignore") {
    options.ignore.links.emplace_back(value);
  } else if (name == "--ignore-file") {
    options.ignore.pages.emplace_back(value);
  } else if (name == "--baseline") {
    // Not checked against the files to be written: the same file may be read as the baseline and
    // written as the new one.
    options.baseline = value;
  } else if (name == "--output" || name == "--write-baseline") {
    std::string_view file = value;
    OutputFile output;
    if (name == "--output") {
      // Only the first "=" divides, so a file name may hold more of them: "sarif=b=c" gives the
      // format sarif and the file "b=c".
      const std::size_t equals = value.find('=');
      if (equals == std::string_view::npos) {
        error = "option \"--output\" needs FORMAT=FILE, not \"" + std::string(value) + "\"";
        return false;
      }
      // The format is checked before the file name, so "xml=" is reported as an unknown format.
      if (!ParseFormat(value.substr(0, equals), name, output.format, error)) return false;
      file = value.substr(equals + 1);
      if (file.empty()) {
        error = "option \"--output\" needs a file name after \"" +
                std::string(value.substr(0, equals)) + "=\"";
        return false;
      }
    }
    // Giving --write-baseline the same name again is no clash with itself. No output can have
    // taken that name in between, since Written would have refused it.
    const bool same_baseline = name == "--write-baseline" && options.write_baseline == file;
    if (!same_baseline && Written(options, file)) {
      error = "the file \"" + std::string(file) + "\" is given as more than one output";
      return false;
    }
    // Nothing has been stored up to here, so a refused file leaves the options as they were.
    if (name == "--output") {
      output.name = file;
      options.outputs.push_back(std::move(output));
    } else {
      options.write_baseline = file;
    }
  } else {
    error = "unknown option \"" + option + "\"";
    return false;
  }
  return true;
}

Format StdoutFormat(const OutputOptions& options, bool terminal) {
  if (options.format) return *options.format;
  return terminal ? Format::kText : Format::kClassic;
}

std::string OutputOptionsHelp() {
  // The literals join into one string, so each line of the text carries its own line end.
  return "  --format FORMAT  the format on standard output: text (the default on a terminal:\n"
         "                   one line per broken target), classic (the checker's report, the\n"
         "                   default elsewhere), json, github (workflow annotations), junit,\n"
         "                   sarif\n"
         "  --output FORMAT=FILE  also write FORMAT to FILE (repeatable)\n"
         "  --ignore PATTERN  leave out links whose text or resolved target matches the glob\n"
         "                   PATTERN (* any characters, / included; ? one; [...] a set)\n"
         "  --ignore-file GLOB  leave out the problems of the pages that match GLOB\n"
         "  --ignore-kind KINDS  leave out the problems of these kinds (a comma list)\n"
         "  --baseline FILE  fail only on problems that are not in FILE\n"
         "  --write-baseline FILE  write the problems that fail the run to FILE, as a baseline\n";
}

}  // namespace webtrawl::ci
