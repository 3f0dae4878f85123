// The seam between the scan of a file and the run: the scan reports what it finds (links,
// anchors, problems, what it made of a BASE tag, its progress) to a ScanReport as it finds it,
// and writes nothing and counts nothing itself. In a run the report is a RunReport
// (scan/run_report.h), which records on the file's node, counts in the run's counters and writes
// through the console; another report could gather the findings of a file read on a thread of its
// own, or write them in another form.
#ifndef WEBTRAWL_SCAN_SCAN_REPORT_H_
#define WEBTRAWL_SCAN_SCAN_REPORT_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/file_node.h"
#include "common/options.h"
#include "common/problem.h"

namespace webtrawl::scan {

class ScanReport {
 public:
  virtual ~ScanReport() = default;

  // A relative link (the link prefix in front, percent-decoded) or an anchor, in source order.
  // The entry's text is the scan's own and lasts only for the call: a report that keeps it copies
  // it (a RefList does).
  virtual void Link(RefEntry link) = 0;
  virtual void Anchor(RefEntry anchor) = 0;

  // A problem of the file, to be written and counted by its kind.
  virtual void Problem(const webtrawl::Problem& problem) = 0;
  // A problem that the volubility leaves unwritten: counted only.
  virtual void Unwritten(ProblemKind kind) = 0;
  // An address that leaves the site, as written, found on `line`: counted, never written; kept for
  // the check of far URLs when that is on. The text lasts only for the call.
  virtual void FarUrl(std::string_view url, std::uint32_t line) = 0;

  // A line (or lines joined by CR LF) of what was made of a BASE tag, ended by a pause when
  // `stop` is set (EndProblemIf).
  virtual void Note(std::string_view text, bool stop) = 0;
  // Progress text of the traces, written as it is.
  virtual void Trace(std::string_view text) = 0;

  // The file has been read to its end.
  virtual void FileRead() = 0;
  // A tag of the file `name`, open on `line`, is too wide for the slide: the run ends here.
  [[noreturn]] virtual void TagTooWide(std::string_view name, std::uint32_t line) = 0;
};

// One file's scan: the options it checks by, where it reports, the file's name as its problem
// lines show it, and the link prefix and current relative directory that its BASE tags may change
// from one tag to the next.
struct FileScan {
  const Options& options;
  ScanReport& report;
  std::string_view name;
  std::string& LinkPrefix;
  std::string& CRD;
  bool base_taken = false;  // under /M only the first base with an href counts
};

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_SCAN_REPORT_H_
