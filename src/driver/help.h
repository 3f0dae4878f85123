// The banner, the help screen and the parameter error. Each ends the program (exit code 0).
#ifndef WEBTRAWL_DRIVER_HELP_H_
#define WEBTRAWL_DRIVER_HELP_H_

#include <string>
#include <string_view>

#include "common/run_context.h"

namespace webtrawl {

// The name of the compiler that built the program, from its own macros ("GCC 12.2.0").
std::string CompilerName();

// Writes the banner and the ten help lines and ends the program.
[[noreturn]] void ShowHelp(RunContext& run);

// Writes '** Parameter error "ARGUMENT".', then the help screen.
[[noreturn]] void ParamError(RunContext& run, std::string_view argument);

}  // namespace webtrawl

#endif  // WEBTRAWL_DRIVER_HELP_H_
