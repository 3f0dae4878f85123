#include "driver/command_line.h"

#include <algorithm>
#include <optional>
#include <string>

#include "common/dot_segments.h"
#include "common/problem.h"
#include "common/short_string.h"
#include "driver/help.h"
#include "driver/summary.h"

#if defined(WEBTRAWL_HAVE_EXTERNAL)
#include "external/far_check.h"
#include "external/far_links.h"
#include "external/network.h"
#include "external/settings.h"
#endif

namespace webtrawl {
namespace {

// The largest magnitude that any option takes; reading stops beyond it, long before the value
// could overflow.
constexpr std::int64_t kLargestMagnitude = 0xFFFFFFFFLL;

// Sets a signed 8-bit option from 0 to 255: 128 to 255 are held as that number minus 256.
void SetLevel(RunContext& run, std::string_view argument, std::int8_t& field) {
  // The number starts after the slash and the letter, so "/V" alone gives an empty text and a
  // parameter error.
  auto value = ReadNumber(argument.substr(2), 0, 255);
  if (!value) ParamError(run, argument);
  // "/V200" is held as -56: not 0, yet a test such as Volubility > 0 fails for it.
  field = static_cast<std::int8_t>(static_cast<std::uint8_t>(*value));
}

// Sets a seek limit from 0 to 4294967295, so that a site of more than 65,535 files can be read
// whole.
void SetLimit(RunContext& run, std::string_view argument, std::uint32_t& field) {
  auto value = ReadNumber(argument.substr(2), 0, 0xFFFFFFFF);
  if (!value) ParamError(run, argument);
  field = static_cast<std::uint32_t>(*value);
}

// The names of /I, separated by commas; false for an empty name or one that holds a "/".
bool SetIndexFiles(std::string_view value, std::vector<std::string>& names) {
  std::vector<std::string> taken;
  for (;;) {
    const std::size_t comma = value.find(',');
    const std::string_view name = value.substr(0, comma);
    if (name.empty() || name.find_first_of("/\\") != std::string_view::npos) return false;
    taken.emplace_back(name);
    if (comma == std::string_view::npos) break;
    value.remove_prefix(comma + 1);
  }
  names = std::move(taken);
  return true;
}

// /X, with the settings of the check of far URLs after it as a comma list; each /X adds to
// those before it. A setting that cannot be read is a parameter error, its reason on the line
// before.
void TakeFarOption(RunContext& run, std::string_view argument, std::string_view value) {
#if defined(WEBTRAWL_HAVE_EXTERNAL)
  external::Settings settings;
  std::string error;
  if (!external::ReadSettings(value, settings, error) || external::LoadNetwork(error) == nullptr) {
    run.console.WriteLine("** " + error);
    ParamError(run, argument);
  }
  Options& o = run.options;
  o.CheckFarUrls = true;
  if (!value.empty()) {
    if (!o.FarSettings.empty()) o.FarSettings += ',';
    o.FarSettings += value;
  }
#else
  (void)value;
  run.console.WriteLine("** far URLs cannot be checked in this build");
  ParamError(run, argument);
#endif
}

void TakeOption(RunContext& run, std::string_view argument) {
  Options& o = run.options;
  const char letter = UpChar(argument.size() > 1 ? argument[1] : '\0');
  std::string_view value = argument.size() > 2 ? argument.substr(2) : std::string_view();
  switch (letter) {
    case ':':
      o.WaitLocalRefs = true;
      break;
    case '/':
      o.JobListMode = true;
      break;
    case 'P':
      o.LookInParam = true;
      break;
    case 'M':
      o.Html5Mode = true;
      // Long, mixed-case names and unquoted values are the rule on today's sites; an option
      // after /M turns a check on again.
      o.Check83 = kMiss;
      o.CheckUpperCase = kMiss;
      o.CheckUnquoted = kMiss;
      break;
    case 'I':
      if (!SetIndexFiles(value, o.IndexFiles)) ParamError(run, argument);
      break;
    case 'R':
      o.SiteRoot = SiteRootFolder(value);
      break;
    case 'E':
      if (!value.empty()) ParamError(run, argument);
      o.CleanUrls = true;
      break;
    case 'B':
      o.OptB = value;
      break;
    case 'J':
      o.BatFil = value;
      break;
    case 'K':
      o.BatCmd = value;
      break;
    case 'V':
      SetLevel(run, argument, o.Volubility);
      break;
    case 'L':
      SetLevel(run, argument, o.Check83);
      break;
    case 'C':
      SetLevel(run, argument, o.CheckUpperCase);
      break;
    case 'Q':
      SetLevel(run, argument, o.CheckUnquoted);
      break;
    case 'U':
      SetLevel(run, argument, o.CheckUnusedName);
      break;
    case 'A':
      SetLevel(run, argument, o.CheckAlreadyNotFound);
      break;
    case 'D':
      SetLimit(run, argument, o.SeekDepth);
      break;
    case 'F':
      SetLimit(run, argument, o.SeekCount);
      break;
    case 'X':
      TakeFarOption(run, argument, value);
      break;
    default:
      ParamError(run, argument);
  }
}

}  // namespace

std::string SiteRootFolder(std::string_view folder) {
  std::string root(folder);
  std::replace(root.begin(), root.end(), '\\', '/');
  while (root.starts_with('/')) root.erase(0, 1);
  if (!root.empty() && !root.ends_with('/')) root += '/';
  return RemoveDotSegments(root);
}

std::optional<std::int64_t> ReadNumber(std::string_view text, std::int64_t min, std::int64_t max) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  // The sign comes before the "$": "-$10" reads as -16, while in "$-3" the "-" is met as a digit
  // and refused.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  bool hex = i < text.size() && text[i] == '$';
  if (hex) ++i;
  if (i == text.size()) return std::nullopt;
  std::int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    const int digit = HexValue(text[i]);
    if (digit < 0 || (!hex && digit > 9)) return std::nullopt;
    magnitude = magnitude * (hex ? 16 : 10) + digit;
    // Tested after each digit, so the step above never exceeds 4294967295 * 16 + 15, well inside
    // 64 bits however long the text is.
    if (magnitude > kLargestMagnitude) return std::nullopt;
  }
  const std::int64_t value = negative ? -magnitude : magnitude;
  if (value < min || value > max) return std::nullopt;
  return value;
}

bool AsksForHelp(std::string_view argument) {
  return std::string_view("/? -? /h -h /H -H").find(argument) != std::string_view::npos;
}

void ParseCommandLine(RunContext& run, lfn::FileLayer& files, verify::Checker& checker) {
  for (std::uint32_t index = 1; index <= files.ArgCount(); ++index) {
    const std::string argument = files.ArgString(index);
    // Must come before the front() calls: an empty argument is found at position 0 of the help
    // text and ends here. A lone "/" ends here too and never reaches TakeOption.
    if (AsksForHelp(argument)) ShowHelp(run);
    if (argument.front() == '/') {
      TakeOption(run, argument);
    } else if (argument.front() == '\\') {
      run.console.Write("** File not relative: ");
      ParamError(run, argument);
    } else {
      checker.RootPass(argument);
      // Any further argument counts, even an option: "a.htm /V3" reports a.htm as done, "/V3
      // a.htm" does not.
      if (files.ArgCount() > index) {
        run.console.Write("Done ");
        run.console.Write(argument);
        EndProblem(run);
      }
    }
  }
}

void RunProgram(RunContext& run, lfn::FileLayer& files, unsigned threads,
                const std::function<bool(std::string_view)>& ignore_far_url) {
  files.SelectBackEnd();
  files.FileOpenMode = 0;
  std::optional<verify::ReadAhead> ahead;
  if (threads > 1) {
    ahead.emplace(threads, files, run.console);
    // No worker may be left reading when the program ends, whichever way it ends.
    run.console.AtEnd([&ahead] { ahead->Stop(); });
    // Memory the walk runs short of is first taken back from the workers.
    ahead->GiveWayWhenMemoryRunsOut();
  }
  verify::Checker checker(run, files, ShowHelp, ahead ? &*ahead : nullptr);
#if defined(WEBTRAWL_HAVE_EXTERNAL)
  // Filled only while /X is in force, from the root file after it on.
  external::FarLinks far_links(ignore_far_url);
  run.far_urls = &far_links;
#else
  (void)ignore_far_url;
#endif
  ParseCommandLine(run, files, checker);
  if (run.stats.FilesTested == 0) checker.RootPass("index.htm");
#if defined(WEBTRAWL_HAVE_EXTERNAL)
  if (run.options.CheckFarUrls) {
    external::Settings settings;
    std::string error;
    external::ReadSettings(run.options.FarSettings, settings, error);  // read once already
    external::CheckFarUrls(run, far_links, settings);
  }
  run.far_urls = nullptr;
#endif
  if (run.stats.FilesTested > 0) PrintSummary(run);
  if (run.options.Volubility > 0) run.console.WriteLine("WEBTRAWL Done.");
  if (run.observer != nullptr) run.observer->OnDone();
  run.console.EndProgram();
}

}  // namespace webtrawl
