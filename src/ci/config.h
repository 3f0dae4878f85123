// The project file: webtrawl.toml in the site root, or the file --config names. It holds any of
// the options of the command line, each under its long name without the dashes, and the roots:
//
//   fail-on = ["default", "not-in-quotes"]   # or "default,not-in-quotes"
//   orphans = true                           # an option without a value: true or false
//   output = ["json=links.json"]             # an option with a value: a string or an array
//   ignore = ["https://*", "*.pdf"]          # each item as if given once on the command line
//   baseline = "known-links.txt"
//   roots = ["index.html", "blog/"]          # the roots, when the command line gives none
//   checker-options = ["/U1"]                # the checker's options, before those after "--"
//
// A "root" in it is taken from the file's own folder, "roots" from the site root, and the files of
// the outputs from the current directory, as on the command line. The command line is read after
// it, so an option given there replaces the file's (a list option adds to it, and an output given
// in both is written once).
#ifndef WEBTRAWL_CI_CONFIG_H_
#define WEBTRAWL_CI_CONFIG_H_

#include <filesystem>
#include <string>

#include "ci/invocation.h"

namespace webtrawl::ci {

// Reads the project file `path` (`shown` is its name for the messages) onto `invocation`.
// A file that is not there is no error unless `required`. Returns false with the message in
// `error` for a file that cannot be read, TOML that does not parse (the file, line and column
// and what is wrong), a key that is no option, a value of the wrong type or one the option does
// not take (the file, the line and the key).
bool LoadConfig(const std::filesystem::path& path, const std::string& shown, bool required,
                Invocation& invocation, std::string& error);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_CONFIG_H_
