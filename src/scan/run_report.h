// The report of a scan in a run: links and anchors recorded at the back of the file's node, each
// finding counted in the run's counters, and every line written through the console (problems
// through WriteProblem). A problem is counted after its line has been ended, so after any pause.
#ifndef WEBTRAWL_SCAN_RUN_REPORT_H_
#define WEBTRAWL_SCAN_RUN_REPORT_H_

#include "common/file_node.h"
#include "common/run_context.h"
#include "scan/scan_report.h"

namespace webtrawl::scan {

class RunReport final : public ScanReport {
 public:
  // Reports on `node`, the node of the file being read, in `run`.
  RunReport(RunContext& run, FileNode& node);
  // What is gathered and not yet on the node goes there.
  ~RunReport() override;
  RunReport(const RunReport&) = delete;
  RunReport& operator=(const RunReport&) = delete;

  // Counts RelativeCitesSeen or AnchorsSeen, and gathers the entry for the back of node.links or
  // node.anchors, where it stands once the file is read (FileRead) or the report ends.
  void Link(RefEntry link) override;
  void Anchor(RefEntry anchor) override;
  // All the links and anchors of a scan made elsewhere, in order: put on the node now, after
  // what was gathered, as they are when the node's lists are empty. Counted by Seen.
  void Adopt(RefList links, RefList anchors);
  // Counts `links` links and `anchors` anchors, as Link and Anchor count theirs.
  void Seen(std::uint32_t links, std::uint32_t anchors);
  // WriteProblem, then the kind's counter (none for kBaseNotFullyHandled).
  void Problem(const webtrawl::Problem& problem) override;
  void Unwritten(ProblemKind kind) override;
  // Counts FarURLs; with CheckFarUrls, hands the URL to run.far_urls, with the node's name.
  void FarUrl(std::string_view url, std::uint32_t line) override;
  void Note(std::string_view text, bool stop) override;
  void Trace(std::string_view text) override;
  void FileRead() override;  // puts what was gathered on the node, and sets node.ingested
  // The too-wide message with `name` and `line`, then run.console.EndProgram().
  [[noreturn]] void TagTooWide(std::string_view name, std::uint32_t line) override;

 private:
  void Count(ProblemKind kind);
  void HandOver();

  // Where a file's links and anchors gather: each thread has one that keeps its storage from file
  // to file, so that a file costs a few allocations rather than a few a link, and the node's lists
  // are made once at their size. A second report alive on the thread gathers in its own.
  struct Gathered {
    RefList links;
    RefList anchors;
    bool taken = false;
  };
  static thread_local Gathered shared_;

  RunContext& run_;
  FileNode& node_;
  Gathered own_;
  Gathered* gathered_;
};

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_RUN_REPORT_H_
