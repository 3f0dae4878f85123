/*
 * Turns the run's counters into the closing report. PrintSummary builds each line as one string
 * for the console and leaves the three citation lines to CitationLine. It only reads the options
 * and counters, so it must run after the last root has been checked.
 */
#include "driver/summary.h"

#include "common/short_string.h"

namespace webtrawl {

// A check that is off shows "?" whatever its count, so that it is not read as a true 0. The
// options at the end decide: after "/C1 a.htm /C0" the upper-case count is "?".
std::string CountText(bool checkOn, std::uint32_t value) {
  return checkOn ? Decimal(value) : "?";
}

void CitationLine(RunContext& run, std::string_view label, const CitationCounts& counts) {
  std::string line = "  Relative citations: ";
  // Labels are right-aligned in 12 columns: "anchors" gets 5 blanks, "directories" 1. The test
  // keeps the unsigned subtraction from wrapping on a longer label.
  if (label.size() < 12) line.append(12 - label.size(), ' ');
  line += label;
  line += " - missing " + Decimal(counts.Missing) + ", found " + Decimal(counts.Found);
  if (counts.Untested > 0) line += ", untested " + Decimal(counts.Untested);
  line += " ;";
  run.console.WriteLine(line);
}

void PrintSummary(RunContext& run) {
  const Options& o = run.options;
  const Stats& s = run.stats;
  // Only 0 silences the summary; a level held as a negative number still prints it.
  if (o.Volubility == 0) return;
  Console& out = run.console;
  out.WriteLine(" Summary:" + RightAligned(s.FilesTested, 5) + " file" +
                (s.FilesTested == 1 ? "" : "s") + " tested ;" + RightAligned(s.AnchorsSeen, 6) +
                " anchors seen ;" + RightAligned(s.RelativeCitesSeen, 6) +
                " relative cites seen ;");
  CitationLine(run, "directories", s.Directories);
  CitationLine(run, "filenames", s.Filenames);
  CitationLine(run, "anchors", s.Anchors);
  out.WriteLine("  Local URLs " + Decimal(s.LocalURLs) + " ;  Odd A-refs " + Decimal(s.OddARefs) +
                " ;  Make relatives " + Decimal(s.MakeRelatives) + " ;  NotHTM " +
                Decimal(s.NotHTM) + " ;");
  out.WriteLine("  Links over 8.3 format " + CountText(o.Check83 > 0, s.LinksOver83) +
                " ;  Links with Upper Case " + CountText(o.CheckUpperCase > 0, s.LinksUpperCase) +
                " ;  Links with \"\\\" " + Decimal(s.LinksBackslash) + " ;");
  out.WriteLine("  Repeated NAMEs " + Decimal(s.RepeatedNAMEs) + " ;  Unused NAMEs " +
                CountText(o.CheckUnusedName > 0, s.UnusedNAMEs) + " ;  UnQuoted HREF/NAME/&c. " +
                CountText(o.CheckUnquoted > 0, s.UnQuoted) + " ;");
  out.WriteLine("  Empty values " + Decimal(s.EmptyValues) + " ;  Far URLs " + Decimal(s.FarURLs) +
                " ;");
}

}  // namespace webtrawl
