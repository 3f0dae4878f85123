/*
 * Writes the screens that end a run early. ParamError names the bad argument and passes on to
 * ShowHelp, which writes the banner and the option list and ends the program through the console,
 * so neither returns to its caller. Both write to the console of the run context they are given.
 */
#include "driver/help.h"

#include "common/options.h"
#include "common/short_string.h"

namespace webtrawl {
namespace {

constexpr char kAddress[] = "https://webtrawl.example.org/";
constexpr char kVersionDate[] = "2006-01-27";

}  // namespace

std::string CompilerName() {
#if defined(__clang__)
  // Clang defines __GNUC__ as well, so it has to be tested first. Its version macro is already a
  // string and joins the literal; the GCC numbers need Decimal.
  return "Clang " __clang_version__;
#elif defined(__GNUC__)
  return "GCC " + Decimal(__GNUC__) + "." + Decimal(__GNUC_MINOR__) + "." +
         Decimal(__GNUC_PATCHLEVEL__);
#else
  return "C++";
#endif
}

void ShowHelp(RunContext& run) {
  // The observer is optional, and is told before the first byte of the banner is written.
  if (run.observer != nullptr) run.observer->OnHelp();
  Console& out = run.console;
  out.Write("WEBTRAWL  ");
  out.Write(kAddress);
  out.Write(" >= ");
  out.Write(kVersionDate);
  out.Write("\r\n Compiled with ");
  out.Write(CompilerName());
  out.Write(" ");
  out.Write("MSDOS");
  out.Write(" mode.  ");
  out.Write("LFN.  ");
  out.Write("/H for Help.");
  out.LineEnd();
  out.WriteLine("WEBTRAWL [options] RootFile ...");
  out.Write(" opts:");
  out.Write("\t/: wait on local refs\t\t/Bbase - HREF= of current directory\r\n");
  out.Write("\t/Dn file seek depth\t\t/Fn file seek count\r\n");
  out.Write("\t/Jbatcmd - default \"test\"\t/Kbatfil - filenames file - X.BAT\r\n");
  out.Write("\t/Cn, /Ln, /Qn, /Un - n = 0,1,2 = Miss, Show, Stop for:\r\n");
  out.Write("\t\tUpperCase, file component >8.3, unquoted link, unused NAME\r\n");
  out.Write("\t/P look in <PARAM...>");
  // The range is built from the constants in the options header, so the help follows a change to
  // them.
  out.Write("\t\t/Vn volubility (" + Decimal(kLowestVolubility) + ".." +
            Decimal(kHighestVolubility) + ")\r\n");
  out.Write(" For more, now see in webtrawl.txt.");
  out.LineEnd();
  out.EndProgram();
}

void ParamError(RunContext& run, std::string_view argument) {
  Console& out = run.console;
  out.Write("** Parameter error \"");
  out.Write(argument);
  out.WriteLine("\".");
  ShowHelp(run);
}

}  // namespace webtrawl
