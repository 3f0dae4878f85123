// Pieces of the program's report that many end-to-end tests expect: the help screen, the eight
// summary lines and the final line. All are returned with CR LF line ends.
#ifndef WEBTRAWL_TESTS_E2E_REPORT_H_
#define WEBTRAWL_TESTS_E2E_REPORT_H_

#include <cstdio>
#include <cstdlib>
#include <string>

#include "driver/help.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {

// The compiler the banner names: the one of the program under test, which WEBTRAWL_E2E_COMPILER
// gives when that program was built by another compiler than these tests (the Windows build).
inline std::string ProgramCompilerName() {
  const char* name = std::getenv("WEBTRAWL_E2E_COMPILER");
  return name != nullptr && *name != '\0' ? std::string(name) : CompilerName();
}

inline std::string Help() {
  return Crlf(
      "WEBTRAWL  https://webtrawl.example.org/ >= 2006-01-27\n"
      " Compiled with " +
      ProgramCompilerName() +
      " MSDOS mode.  LFN.  /H for Help.\n"
      "WEBTRAWL [options] RootFile ...\n"
      " opts:\t/: wait on local refs\t\t/Bbase - HREF= of current directory\n"
      "\t/Dn file seek depth\t\t/Fn file seek count\n"
      "\t/Jbatcmd - default \"test\"\t/Kbatfil - filenames file - X.BAT\n"
      "\t/Cn, /Ln, /Qn, /Un - n = 0,1,2 = Miss, Show, Stop for:\n"
      "\t\tUpperCase, file component >8.3, unquoted link, unused NAME\n"
      "\t/P look in <PARAM...>\t\t/Vn volubility (0..5)\n"
      " For more, now see in webtrawl.txt.\n");
}

inline std::string ParamErrorLine(const std::string& argument) {
  return Crlf("** Parameter error \"" + argument + "\".\n") + Help();
}

inline const std::string kDone = "WEBTRAWL Done.\r\n";

// Every counter of the summary. The four whose check can be switched off are text, so that a
// test can expect "?"; the others are numbers. The defaults are those of a run from one root
// with no links at the default check levels.
struct Counts {
  int files = 1, anchors = 0, cites = 0;
  int dir_missing = 0, dir_found = 0, name_missing = 0, name_found = 0;
  int anchor_missing = 0, anchor_found = 0, anchor_untested = 0;
  int local = 0, odd = 0, make_relative = 0, not_htm = 0;
  std::string over83 = "0", upper = "0";
  int backslash = 0, repeated = 0;
  std::string unused = "?", unquoted = "0";
  int empty = 0, far = 0;
};

inline std::string Summary(const Counts& c) {
  char line1[160];
  std::snprintf(line1, sizeof line1,
                " Summary:%5d file%s tested ;%6d anchors seen ;%6d relative cites seen ;\n",
                c.files, c.files == 1 ? "" : "s", c.anchors, c.cites);
  auto n = [](int v) { return std::to_string(v); };
  std::string s = line1;
  s += "  Relative citations:  directories - missing " + n(c.dir_missing) + ", found " +
       n(c.dir_found) + " ;\n";
  s += "  Relative citations:    filenames - missing " + n(c.name_missing) + ", found " +
       n(c.name_found) + " ;\n";
  s += "  Relative citations:      anchors - missing " + n(c.anchor_missing) + ", found " +
       n(c.anchor_found);
  if (c.anchor_untested > 0) s += ", untested " + n(c.anchor_untested);
  s += " ;\n";
  s += "  Local URLs " + n(c.local) + " ;  Odd A-refs " + n(c.odd) + " ;  Make relatives " +
       n(c.make_relative) + " ;  NotHTM " + n(c.not_htm) + " ;\n";
  s += "  Links over 8.3 format " + c.over83 + " ;  Links with Upper Case " + c.upper +
       " ;  Links with \"\\\" " + n(c.backslash) + " ;\n";
  s += "  Repeated NAMEs " + n(c.repeated) + " ;  Unused NAMEs " + c.unused +
       " ;  UnQuoted HREF/NAME/&c. " + c.unquoted + " ;\n";
  s += "  Empty values " + n(c.empty) + " ;  Far URLs " + n(c.far) + " ;\n";
  return Crlf(s);
}

// The summary and the final line.
inline std::string Tail(const Counts& c) {
  return Summary(c) + kDone;
}

}  // namespace webtrawl::e2e

#endif  // WEBTRAWL_TESTS_E2E_REPORT_H_
