// The options of webtrawl-ci that choose what it writes and what it leaves out: the format on
// standard output, further outputs to files, the ignore rules and the baseline.
#ifndef WEBTRAWL_CI_OUTPUT_OPTIONS_H_
#define WEBTRAWL_CI_OUTPUT_OPTIONS_H_

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ci/formats.h"
#include "ci/ignore.h"

namespace webtrawl::ci {

struct OutputFile {
  Format format = Format::kText;
  std::string name;
};

struct OutputOptions {
  std::optional<Format> format;               // --format FORMAT
  std::vector<OutputFile> outputs;            // --output FORMAT=FILE, in order
  IgnoreRules ignore;                         // --ignore, --ignore-file, --ignore-kind
  std::optional<std::string> baseline;        // --baseline FILE
  std::optional<std::string> write_baseline;  // --write-baseline FILE
};

// Whether `name` ("--format") is one of the options above, each of which takes a value.
bool IsOutputOption(std::string_view name);

// Adds the option `name` with `value` to `options`. --format replaces an earlier one, as do
// --baseline and --write-baseline; --output, --ignore, --ignore-file and --ignore-kind add to the
// earlier ones. Returns false with the message in `error` on an unknown format, a --output
// without "FORMAT=" or without a file name, a file named twice among the outputs and the
// baseline written, an empty pattern or file name, or an unknown kind.
bool ParseOutputOption(std::string_view name, std::string_view value, OutputOptions& options,
                       std::string& error);

// The format on standard output: the one asked for, else text on a terminal and the classic
// report elsewhere.
Format StdoutFormat(const OutputOptions& options, bool terminal);

// The lines of the help text for the options above.
std::string OutputOptionsHelp();

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_OUTPUT_OPTIONS_H_
