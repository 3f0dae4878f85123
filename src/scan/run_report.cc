#include "scan/run_report.h"

#include "common/short_string.h"

namespace webtrawl::scan {

thread_local RunReport::Gathered RunReport::shared_;

RunReport::RunReport(RunContext& run, FileNode& node)
    : run_(run), node_(node), gathered_(shared_.taken ? &own_ : &shared_) {
  gathered_->taken = true;
}

RunReport::~RunReport() {
  HandOver();
  // Given up only after HandOver has emptied it, so the next report on the thread finds no entries
  // left over.
  gathered_->taken = false;
}

void RunReport::HandOver() {
  node_.links.Append(gathered_->links);
  node_.anchors.Append(gathered_->anchors);
  gathered_->links.Clear();
  gathered_->anchors.Clear();
}

namespace {

// An empty list takes over the other whole by a move; otherwise the entries are appended behind
// those already there.
void Put(RefList& to, RefList&& from) {
  if (to.empty()) {
    to = std::move(from);
  } else {
    to.Append(from);
  }
}

}  // namespace

void RunReport::Adopt(RefList links, RefList anchors) {
  // Earlier entries must go first: after Link with first.htm, adopting a.htm and b.htm leaves
  // first.htm, a.htm, b.htm on the node.
  HandOver();
  Put(node_.links, std::move(links));
  Put(node_.anchors, std::move(anchors));
}

void RunReport::Seen(std::uint32_t links, std::uint32_t anchors) {
  run_.stats.RelativeCitesSeen += links;
  run_.stats.AnchorsSeen += anchors;
}

void RunReport::Link(RefEntry link) {
  gathered_->links.push_back(link);
  ++run_.stats.RelativeCitesSeen;
}

void RunReport::Anchor(RefEntry anchor) {
  gathered_->anchors.push_back(anchor);
  ++run_.stats.AnchorsSeen;
}

void RunReport::Problem(const webtrawl::Problem& problem) {
  WriteProblem(run_, problem);
  Count(problem.kind);
}

void RunReport::Unwritten(ProblemKind kind) {
  Count(kind);
}

void RunReport::Count(ProblemKind kind) {
  Stats& stats = run_.stats;
  switch (kind) {
    case ProblemKind::kNot83:
      ++stats.LinksOver83;
      break;
    case ProblemKind::kNotLowerCase:
      ++stats.LinksUpperCase;
      break;
    case ProblemKind::kValueEmpty:
      ++stats.EmptyValues;
      break;
    case ProblemKind::kBackslash:
      ++stats.LinksBackslash;
      break;
    case ProblemKind::kMakeRelative:
      ++stats.MakeRelatives;
      break;
    case ProblemKind::kLocal:
      ++stats.LocalURLs;
      break;
    case ProblemKind::kNotInQuotes:
      ++stats.UnQuoted;
      break;
    case ProblemKind::kOddARef:
      ++stats.OddARefs;
      break;
    default:
      break;
  }
}

void RunReport::FarUrl(std::string_view url, std::uint32_t line) {
  ++run_.stats.FarURLs;
  if (run_.options.CheckFarUrls && run_.far_urls != nullptr) {
    run_.far_urls->Add(url, node_.name, line);
  }
}

void RunReport::Note(std::string_view text, bool stop) {
  run_.console.Write(text);
  EndProblemIf(run_, stop);
}

void RunReport::Trace(std::string_view text) {
  run_.console.Write(text);
}

void RunReport::FileRead() {
  HandOver();
  node_.ingested = true;
}

void RunReport::TagTooWide(std::string_view name, std::uint32_t line) {
  Console& out = run_.console;
  out.Write("\r\n*** File ");
  out.Write(name);
  out.Write(" Line ");
  out.Write(Decimal(line));
  out.Write(" Problem; ");
  out.Write("< ... > too wide for buffer slide?");
  out.LineEnd();
  out.EndProgram();
}

}  // namespace webtrawl::scan
