// The command line, read strictly from left to right: an option changes the options from its
// place onward, and every other argument is a root file that is checked at once.
#ifndef WEBTRAWL_DRIVER_COMMAND_LINE_H_
#define WEBTRAWL_DRIVER_COMMAND_LINE_H_

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "common/run_context.h"
#include "lfn/file_layer.h"
#include "verify/checker.h"

namespace webtrawl {

// The value of a numeric option: leading blanks, an optional "+" or "-", then decimal digits or "$"
// and hexadecimal digits (either case), using up the whole text. Empty when the text is malformed,
// its magnitude is beyond 4294967295, or the value lies outside `min` to `max`.
std::optional<std::int64_t> ReadNumber(std::string_view text, std::int64_t min, std::int64_t max);

// The folder of /R as links resolve against it: "/" separated, relative to the working
// directory, without dot segments, and empty or ending in "/" ("public" gives "public/", "." and
// "" give "").
std::string SiteRootFolder(std::string_view folder);

// True when `argument` is a piece of "/? -? /h -h /H -H" (so "/", "h", a blank and the like).
bool AsksForHelp(std::string_view argument);

// Walks the arguments; ends the program on a help argument or a parameter error.
void ParseCommandLine(RunContext& run, lfn::FileLayer& files, verify::Checker& checker);

// The whole run: the long-name layer's start-up, the command line, the default root, the check
// of far URLs (with /X, in a build that has it), the summary and the final line. Ends the
// program. With `threads` above 1, that many threads read and scan files ahead of the walk (the
// report is the same); they are stopped before the program ends. `ignore_far_url`, when given,
// leaves out of the check each far URL (as written) for which it is true.
[[noreturn]] void RunProgram(RunContext& run, lfn::FileLayer& files, unsigned threads = 1,
                             const std::function<bool(std::string_view)>& ignore_far_url = {});

}  // namespace webtrawl

#endif  // WEBTRAWL_DRIVER_COMMAND_LINE_H_
