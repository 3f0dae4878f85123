// The scan's routines called as a run calls them: with a RunReport on the file's node, so that a
// test (or a fuzz target, or a benchmark) sees the lines, the counters and the recorded entries
// that the run would.
#ifndef WEBTRAWL_TESTING_SCAN_IN_RUN_H_
#define WEBTRAWL_TESTING_SCAN_IN_RUN_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "common/file_node.h"
#include "common/run_context.h"
#include "scan/attributes.h"
#include "scan/block_source.h"
#include "scan/classify.h"
#include "scan/form_checks.h"
#include "scan/run_report.h"
#include "scan/tag_extractor.h"

namespace webtrawl::scan {

inline void ScanTag(RunContext& run, std::span<char> tag, std::string& LinkPrefix, std::string& CRD,
                    FileNode& node, std::uint32_t line) {
  RunReport report(run, node);
  FileScan scan{run.options, report, node.name, LinkPrefix, CRD};
  ScanTag(scan, tag, line);
}

inline RefKind FindValue(RunContext& run, std::span<char>& tag, FileNode& node,
                         std::uint32_t line) {
  RunReport report(run, node);
  std::string LinkPrefix, CRD;
  FileScan scan{run.options, report, node.name, LinkPrefix, CRD};
  return FindValue(scan, tag, line);
}

inline void ClassifyValue(RunContext& run, std::string& value, RefKind kind,
                          std::string& LinkPrefix, std::string& CRD, FileNode& node,
                          std::uint32_t line) {
  RunReport report(run, node);
  FileScan scan{run.options, report, node.name, LinkPrefix, CRD};
  ClassifyValue(scan, value, kind, line);
}

inline void Ingest(RunContext& run, BlockSource& file, std::string_view name,
                   std::string& LinkPrefix, std::string& CRD, FileNode& node) {
  RunReport report(run, node);
  FileScan scan{run.options, report, name, LinkPrefix, CRD};
  Ingest(scan, file);
}

// The form checks of a value of the file `name`.
struct FormChecksInRun {
  FormChecksInRun(RunContext& run, std::string_view name)
      : report(run, node), scan{run.options, report, name, LinkPrefix, CRD} {}
  FileNode node;
  std::string LinkPrefix, CRD;
  RunReport report;
  FileScan scan;
};

inline void ReportNot83(RunContext& run, std::string_view name, std::string_view value,
                        std::uint32_t line) {
  FormChecksInRun in(run, name);
  ReportNot83(in.scan, value, line);
}

inline void ReportNotLowerCase(RunContext& run, std::string_view name, std::string_view value,
                               std::uint32_t line) {
  FormChecksInRun in(run, name);
  ReportNotLowerCase(in.scan, value, line);
}

inline void ReportEmptyValue(RunContext& run, std::string_view name, std::string_view value,
                             std::uint32_t line) {
  FormChecksInRun in(run, name);
  ReportEmptyValue(in.scan, value, line);
}

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_TESTING_SCAN_IN_RUN_H_
