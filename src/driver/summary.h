// The summary: eight lines of counts at the end of a run that tested at least one file. A count
// whose check is off when the summary is written shows "?".
#ifndef WEBTRAWL_DRIVER_SUMMARY_H_
#define WEBTRAWL_DRIVER_SUMMARY_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/run_context.h"
#include "common/stats.h"

namespace webtrawl {

// "?" when `checkOn` is clear, else `value` in decimal without fill.
std::string CountText(bool checkOn, std::uint32_t value);

// One "  Relative citations: " line: the label right-aligned in 12 columns, the missing and found
// counts, the untested count only when above 0.
void CitationLine(RunContext& run, std::string_view label, const CitationCounts& counts);

// Writes the eight lines; nothing at Volubility 0 (a negative volubility writes them).
void PrintSummary(RunContext& run);

}  // namespace webtrawl

#endif  // WEBTRAWL_DRIVER_SUMMARY_H_
