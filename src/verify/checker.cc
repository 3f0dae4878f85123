#include "verify/checker.h"

#include <algorithm>

#include "common/problem.h"
#include "common/short_string.h"
#include "platform/dos_errors.h"
#include "platform/dos_path.h"
#include "scan/classify.h"
#include "scan/classify_url.h"
#include "scan/css_scan.h"
#include "scan/run_report.h"
#include "verify/case_hint.h"
#include "verify/file_blocks.h"
#include "verify/name_anchors.h"
#include "verify/probe.h"
#include "verify/resolve.h"

namespace webtrawl::verify {
namespace {

// HTML5 takes a fragment "top", in any case, to the top of the page when no anchor has its name.
bool IsTop(std::string_view fragment) {
  return fragment.size() == 3 && UpStr(fragment) == "TOP";
}

// A name or link as the report shows it: a control character, which would break or overwrite the
// line, escaped (AppendShown).
void WriteShown(Console& out, std::string_view text) {
  if (!platform::HasControlCharacter(text)) return out.Write(text);
  std::string shown;
  AppendShown(shown, text);
  out.Write(shown);
}

}  // namespace

Checker::Checker(RunContext& run, lfn::FileLayer& files, void (*show_help)(RunContext&),
                 ReadAhead* ahead)
    : run_(run),
      files_(files),
      show_help_(show_help),
      ahead_(ahead),
      registry_(ahead != nullptr && ahead->NamesTargets()) {
  // A run that ends early (a tag too wide, a missing root, the help) still closes the list file,
  // so that every line written to it reaches it. Should the lines not reach it, the report says
  // so; the run is ending already, with the status of that end.
  run_.console.AtEnd([this] {
    if (!list_open_) return;
    list_open_ = false;
    files_.Close(list_);
    if (int code = files_.IoResult(); code != 0) WriteListFileError(code);
  });
}

void Checker::RootPass(std::string_view root) {
  Console& out = run_.console;
  const Options& options = run_.options;
  if (options.Volubility >= 1) {
    out.Write("Doing ");
    WriteShown(out, root);
    out.LineEnd();
  }
  // Creating the list file empties what stands under its name; a page of the site must not be
  // lost to it, so a name that passes the HTML test is refused before anything is touched.
  if (IsHtmlName(options.BatFil)) ListFileError(platform::kAccessDenied);
  // The scans of this root are made with its options.
  if (ahead_ != nullptr) ahead_->Begin(options, registry_);
  files_.AssignText(list_, options.BatFil);
  files_.Rewrite(list_);
  CheckListFile();
  list_open_ = true;
  // The list file grows as the walk goes on: whatever name reaches it is read by the walk.
  if (ahead_ != nullptr) ahead_->Written(options.BatFil);
  if (!options.JobListMode) {
    FileNode* node = TestName("", "", root, LinkAt{}, 0);
    if (node == nullptr || !node->exists) {
      out.Write("** Some error \"");
      WriteShown(out, root);
      out.WriteLine("\".");
      show_help_(run_);
    }
  } else {
    NewJob(root);
  }
  list_open_ = false;
  files_.Close(list_);
  CheckListFile();
  if (options.CheckUnusedName > 0) ReportUnusedNames();
}

void Checker::CheckListFile() {
  if (int code = files_.IoResult(); code != 0) ListFileError(code);
}

void Checker::ListFileError(int code) {
  list_open_ = false;
  WriteListFileError(code);
  show_help_(run_);
}

void Checker::WriteListFileError(int code) {
  Console& out = run_.console;
  out.Write("** List file \"");
  WriteShown(out, run_.options.BatFil);
  out.Write("\": ");
  out.WriteLine(DosErrorText(code));
}

void Checker::WriteListLine(std::string_view text) {
  files_.WriteLine(list_, text);
  CheckListFile();
}

void Checker::NewJob(std::string_view root) {
  Console& out = run_.console;
  out.WriteLine("NEWJOB BEGIN");
  FileNode& node = registry_.ReplaceWith(root);
  out.Write("NewProcess \"");
  WriteShown(out, node.name);
  out.WriteLine("\"");
  out.WriteLine("NEWJOB END");
}

FileNode* Checker::TestName(std::string_view LinkPrefix, std::string_view CRD,
                            std::string_view filePart, const LinkAt& link, std::uint32_t depth) {
  NameStep step = StartTestName(LinkPrefix, CRD, filePart, HasTrebleDot(filePart), link, depth);
  if (step.down) {
    std::size_t bottom = levels_.size();
    levels_.push_back(std::move(*step.down));
    Walk(bottom);
  }
  if (step.new_name) FinishTestName(step.joined);
  return step.node;
}

Checker::NameStep Checker::StartTestName(std::string_view LinkPrefix, std::string_view CRD,
                                         std::string_view filePart, bool treble_dot,
                                         const LinkAt& link, std::uint32_t depth,
                                         FileNode* target) {
  Console& out = run_.console;
  const Options& options = run_.options;
  NameStep step;
  // Only the volubility 5 trace shows the joined name, so no other run pays for building it. It
  // shows the name as the link gives it, before its dot segments are removed.
  if (options.Volubility >= 5) {
    step.joined.reserve(CRD.size() + filePart.size());
    step.joined = CRD;
    step.joined += filePart;
    out.Write("\r\n TestName \"");
    WriteShown(out, step.joined);
    out.WriteLine("\"");
  }
  if (treble_dot) LinkProblem(link, ProblemKind::kTrebleDot);
  Resolution& resolved = resolved_;
  FileNode* known = nullptr;
  if (target != nullptr) {
    known = target->known ? target : nullptr;
  } else {
    Resolve(CRD, filePart, resolved);
    if (options.Html5Mode && !link.file.empty() && AboveSiteRoot(CRD, resolved)) {
      (resolved.name.ends_with('/') ? run_.stats.Directories : run_.stats.Filenames).Missing++;
      LinkProblem(link, ProblemKind::kAboveSiteRoot);
      return step;
    }
    if (ClimbsOut(resolved)) Reenter(resolved, WorkingDirectory());
    known = registry_.Find(resolved.name, Registry::Hash(resolved.name));
  }
  if (known != nullptr) {
    KnownFile(link, *known);
    step.node = known;
    // A file met before as something else is read as a stylesheet the first time one links it.
    if (link.stylesheet && StylesheetToRead(*known, depth)) {
      step.down = OpenStylesheet(*known, link, depth);
    }
    return step;
  }
  step.new_name = true;
  // Only the node was worked out ahead; a new name needs its parts, which are as the walk finds
  // them.
  if (target != nullptr) Resolve(CRD, filePart, resolved);
  if (options.Volubility >= 4) {
    out.Write("\r\n TestName \"");
    WriteShown(out, resolved.name);
    out.Write("\" ");
  }
  if (!resolved.name.empty()) {
    Prepended made = Prepend(LinkPrefix, resolved, link, depth, target);
    step.node = made.node;
    step.down = std::move(made.down);
  } else if (options.Html5Mode) {
    // The working directory is a folder like any other, and serves its index file.
    Prepended made = ServeFolder(LinkPrefix, "", link, depth);
    if (made.node == nullptr) LinkProblem(link, ProblemKind::kNoIndexFile);
    step.node = made.node;
    step.down = std::move(made.down);
  }
  return step;
}

void Checker::Resolve(std::string_view CRD, std::string_view filePart, Resolution& resolved) {
  const Options& options = run_.options;
  if (options.Html5Mode && !options.SiteRoot.empty() && filePart.starts_with('/')) {
    ResolveName(options.SiteRoot, filePart.substr(1), resolved);
  } else {
    ResolveName(CRD, filePart, resolved);
  }
}

bool Checker::AboveSiteRoot(std::string_view CRD, const Resolution& resolved) const {
  const std::string& root = run_.options.SiteRoot;
  // Only a page inside the site can tell what lies outside it.
  if (!CRD.starts_with(root) || CRD.starts_with("../")) return false;
  return ClimbsOut(resolved) || !resolved.name.starts_with(root);
}

Checker::Prepended Checker::ServeFolder(std::string_view LinkPrefix, std::string_view folder,
                                        const LinkAt& link, std::uint32_t depth) {
  for (const std::string& index : run_.options.IndexFiles) {
    std::string name(folder);
    name += index;
    Prepended page = ServePage(LinkPrefix, name, link, depth);
    if (page.node != nullptr) return page;
  }
  return {};
}

Checker::Prepended Checker::ServePage(std::string_view LinkPrefix, std::string_view name,
                                      const LinkAt& link, std::uint32_t depth) {
  if (FileNode* known = registry_.Find(name, Registry::Hash(name))) {
    if (!known->exists) return {};
    if (run_.options.Volubility >= 4) run_.console.WriteLine(" file known.");
    return {known, std::nullopt};
  }
  // Only a file serves; a name that is not one is passed over without a word.
  files_.FindFirst(name, kProbeMask, find_);
  if (files_.LastDosError() != 0) return {};
  const bool is_directory = (find_.attribute & kDirectoryBit) != 0;
  files_.FindClose(find_);
  if (is_directory) return {};
  Resolution page;
  page.name = name;
  const std::size_t slash = page.name.rfind('/');
  page.crd = page.name.substr(0, slash == std::string::npos ? 0 : slash + 1);
  page.baseName = page.name.substr(page.crd.size());
  return Prepend(LinkPrefix, page, link, depth);
}

const std::string& Checker::WorkingDirectory() {
  if (!working_directory_) {
    // Asked only once a name climbs out, so a run that never climbs makes no extra call. A
    // directory that cannot be had (one deeper than the platform's 260 characters, say) folds
    // nothing: a name that comes back in is then taken as written, and found where it is,
    // rather than reported missing when it is not.
    std::string current;
    files_.CurrentDir(0, current, std::string::npos);
    if (files_.IoResult() != 0) current.clear();
    const std::size_t root = current.find(":\\");
    current.erase(0, root == std::string::npos ? 0 : root + 2);
    std::replace(current.begin(), current.end(), '\\', '/');
    working_directory_ = std::move(current);
  }
  return *working_directory_;
}

void Checker::FinishTestName(const std::string& joined) {
  if (run_.options.Volubility < 5) return;
  Console& out = run_.console;
  out.Write(" TestName \"");
  WriteShown(out, joined);
  out.WriteLine("\" done.");
}

Checker::Prepended Checker::Prepend(std::string_view LinkPrefix, const Resolution& resolved,
                                    const LinkAt& link, std::uint32_t depth, FileNode* interned) {
  Console& out = run_.console;
  const Options& options = run_.options;
  Stats& stats = run_.stats;
  const bool trace = options.Volubility >= 4;
  const std::string_view resolvedName = resolved.name;
  if (trace) out.Write(" Prepend ");
  Prepended made;
  FileNode* const node =
      interned != nullptr ? &registry_.Adopt(*interned) : &registry_.NewNode(resolvedName);
  // A name the walk has reached is never read ahead again, and what was read of it and is not
  // used is let go.
  struct Forget {
    ReadAhead* ahead;
    std::string_view name;
    ~Forget() {
      if (ahead != nullptr) ahead->Drop(name);
    }
  } forget{ahead_, resolvedName};
  made.node = node;
  const bool directory_expected = resolvedName.ends_with('/');
  std::string_view probe_name = resolvedName;
  if (directory_expected) probe_name.remove_suffix(1);
  const bool html = IsHtmlName(resolved.baseName);
  const bool read = html && depth < options.SeekDepth && stats.FilesTested < options.SeekCount;
  // What a worker found of the name serves in place of the walk's own calls: it made them, in
  // the walk's order, through services that answer as the walk's do.
  struct Taken {
    ReadAhead* ahead = nullptr;
    std::unique_ptr<ScanRecord> record;
    ~Taken() {
      if (ahead != nullptr) ahead->Recycle(std::move(record));
    }
  } taken{ahead_, nullptr};
  if (html && !directory_expected && ahead_ != nullptr && ahead_->CallsAsTheWalk(files_)) {
    // Past the count limit nothing more is read ahead; what workers open still serves the
    // walk's look at the names it reaches.
    if (!read && stats.FilesTested >= options.SeekCount) ahead_->Enough();
    taken.record = read ? ahead_->Take(resolvedName, LinkPrefix, resolved.crd)
                        : ahead_->TakeOpened(resolvedName);
    forget.ahead = nullptr;
  }
  std::unique_ptr<ScanRecord>& ahead = taken.record;
  if (trace) out.Write(" FindFirst ");
  std::string device_free;
  probe_name = PlatformFileName(probe_name, device_free);
  ProbeFacts& facts = ahead != nullptr ? ahead->facts : probed_;
  if (ahead == nullptr) ProbeName(files_, probe_name, find_, facts);
  const int missing = facts.find_error;
  if (missing != 0) {
    if (options.Html5Mode && options.CleanUrls && !directory_expected &&
        !resolved.baseName.empty() && resolved.baseName.find('.') == std::string::npos) {
      // As static hosts serve a name without its extension.
      Prepended page = ServePage(LinkPrefix, resolved.name + ".html", link, depth);
      if (page.node != nullptr) {
        node->exists = true;
        node->served = page.node;
        made.down = std::move(page.down);
        return made;
      }
    }
    (directory_expected ? stats.Directories : stats.Filenames).Missing++;
    // A name in the wrong case is a slip the line can point out.
    std::string on_disk;
    if (options.Html5Mode && missing == platform::kFileNotFound && !NamesNoFile(probe_name))
      on_disk = case_hints_.NameInOtherCase(probe_name);
    LinkProblem(link, ProblemKind::kDosError, true, "FindFirst", missing, resolvedName, on_disk);
    return made;
  }
  if (trace) out.Write("FF-OK ");
  const bool is_directory = facts.IsDirectory();
  if (options.Html5Mode && facts.long_search && !link.file.empty()) {
    const std::size_t slash = probe_name.rfind('/');
    const std::string_view base =
        slash == std::string_view::npos ? probe_name : probe_name.substr(slash + 1);
    if (OtherCaseOnly(base, facts.disk_name)) {
      // Found here only because this system matches names in any case.
      LinkProblem(link, ProblemKind::kCaseDiffers, true, {}, 0, resolvedName, facts.disk_name);
    }
  }
  if (options.Html5Mode && is_directory) {
    // A folder serves its index file, whose links are followed from the folder.
    std::string folder(probe_name);
    folder += '/';
    Prepended page = ServeFolder(LinkPrefix, folder, link, depth);
    if (page.node == nullptr) {
      stats.Directories.Missing++;
      LinkProblem(link, ProblemKind::kNoIndexFile);
      return made;
    }
    stats.Directories.Found++;
    node->exists = true;
    node->served = page.node;
    made.down = std::move(page.down);
    return made;
  }
  if (directory_expected) {
    if (is_directory) {
      stats.Directories.Found++;
      node->exists = true;
      if (trace) out.WriteLine(" directory exists.");
    } else {
      stats.Directories.Missing++;
      LinkProblem(link, ProblemKind::kNonDirectory, true, {}, 0, resolvedName);
    }
    return made;
  }
  if (is_directory) {
    stats.Filenames.Missing++;
    LinkProblem(link, ProblemKind::kDirectoryFound, true, {}, 0, resolvedName);
    return made;
  }
  if (trace) out.Write(" Opening ");
  // A file a worker read is not opened again: the worker's open is the one the walk would make.
  const bool opened = ahead == nullptr;
  if (opened) {
    files_.AssignBinary(file_, probe_name);
    files_.OpenBinary(file_, 1);
    facts.open_error = files_.IoResult();
  }
  if (int code = facts.open_error; code != 0) {
    stats.Filenames.Missing++;
    if (trace) out.LineEnd();
    LinkProblem(link, ProblemKind::kDosError, true, "Open", code, resolvedName);
    return made;
  }
  stats.Filenames.Found++;
  node->exists = true;
  if (!html) stats.NotHTM++;
  int read_error = 0;
  if (link.stylesheet && StylesheetToRead(*node, depth)) {
    made.down = ReadStylesheet(*node, link, depth);
  } else if (read) {
    Level level;
    level.node = node;
    level.name = resolvedName;
    level.LinkPrefix = LinkPrefix;
    level.CRD = resolved.crd;
    level.depth = depth + 1;
    scan::RunReport report(run_, *node);
    if (ahead != nullptr) {
      ahead->ReplayInto(report);
      read_error = facts.read_error;
      level.LinkPrefix = ahead->LinkPrefix;
      level.CRD = ahead->CRD;
      if (ahead->targets.Valid(registry_)) {
        level.targets = std::move(ahead->targets);
      } else {
        FillTargets(level);
      }
    } else {
      FileBlocks blocks(files_, file_);
      scan::FileScan file_scan{options, report, resolvedName, level.LinkPrefix, level.CRD};
      ScanFile(file_scan, blocks);
      read_error = blocks.error();
      FillTargets(level);
      if (ahead_ != nullptr) {
        // What it links to is read ahead while the walk verifies it.
        ahead_->WantLinks(node->links, level.LinkPrefix, level.CRD, depth);
      }
    }
    made.down = std::move(level);
  }
  if (opened) {
    files_.CloseBinary(file_);
    // A failed close of a file opened for reading loses nothing, and must not be taken for an
    // error of the list file.
    files_.IoResult();
  }
  if (trace) out.WriteLine(" Closed.");
  // What was read before a failed read stands: the file is verified with the links and anchors
  // found up to there.
  if (read_error != 0)
    LinkProblem(link, ProblemKind::kDosError, true, "Read", read_error, resolvedName);
  return made;
}

void Checker::FillTargets(Level& level) {
  level.targets.Fill(level.node->links, level.LinkPrefix, level.CRD, run_.options, registry_);
}

bool Checker::StylesheetToRead(const FileNode& node, std::uint32_t depth) const {
  const Options& options = run_.options;
  if (!options.Html5Mode || !node.exists || node.ingested || node.stylesheet ||
      node.served != nullptr || node.name.ends_with('/')) {
    return false;
  }
  // A page is a page, whatever links to it.
  const std::size_t slash = node.name.rfind('/');
  if (IsHtmlName(slash == std::string::npos ? node.name : node.name.substr(slash + 1))) {
    return false;
  }
  return depth < options.SeekDepth && run_.stats.FilesTested < options.SeekCount;
}

Checker::Level Checker::ReadStylesheet(FileNode& node, const LinkAt& link, std::uint32_t depth) {
  // A stylesheet is read whole: its reader needs the text at once, and stylesheets are small.
  thread_local std::string css;
  css.clear();
  FileBlocks blocks(files_, file_);
  constexpr std::size_t kPiece = 0xFFFF;
  for (std::size_t got = kPiece; got != 0;) {
    const std::size_t had = css.size();
    css.resize(had + kPiece);
    got = blocks.ReadBlock(css.data() + had, kPiece);
    css.resize(had + got);
  }
  Level level;
  level.node = &node;
  level.name = node.name;
  level.CRD = node.name.substr(0, node.name.rfind('/') + 1);
  level.depth = depth + 1;
  level.stylesheet = true;
  node.stylesheet = true;
  {
    scan::RunReport report(run_, node);
    scan::FileScan scan{run_.options, report, level.name, level.LinkPrefix, level.CRD};
    scan::ScanStyleText(scan, css, 1);
  }
  FillTargets(level);
  if (blocks.error() != 0) LinkProblem(link, ProblemKind::kDosError, true, "Read", blocks.error());
  return level;
}

std::optional<Checker::Level> Checker::OpenStylesheet(FileNode& node, const LinkAt& link,
                                                      std::uint32_t depth) {
  std::string device_free;
  files_.AssignBinary(file_, PlatformFileName(node.name, device_free));
  files_.OpenBinary(file_, 1);
  if (int code = files_.IoResult(); code != 0) {
    LinkProblem(link, ProblemKind::kDosError, true, "Open", code);
    return std::nullopt;
  }
  Level level = ReadStylesheet(node, link, depth);
  files_.CloseBinary(file_);
  // As for any file opened for reading, a failed close loses nothing.
  files_.IoResult();
  return level;
}

void Checker::Walk(std::size_t bottom) {
  BeginVerify(levels_.back());
  while (levels_.size() > bottom) {
    // Between two links every line of the list file is whole: a run asked to stop may end here.
    run_.console.CheckStop();
    Level& level = levels_.back();
    if (level.next_link == level.node->links.size()) {
      EndVerify(level);
      FileNode* done = level.node;
      done->links = {};
      levels_.pop_back();
      if (levels_.size() > bottom) {
        Level& parent = levels_.back();
        FinishTestName(parent.joined);
        const RefEntry& link = parent.node->links[parent.next_link];
        const scan::LinkParts parts = scan::SplitLink(link.text, run_.options.Html5Mode);
        SeekAnchor({parent.name, link.line, parts.written}, parts.fragment, done);
        parent.next_link++;
      }
      continue;
    }
    // The link's text stays where it is while its target is read: only the new file's node gets
    // entries, and nodes do not move.
    const RefEntry& link = level.node->links[level.next_link];
    const bool modern = run_.options.Html5Mode;
    const scan::LinkParts parts = scan::SplitLink(link.text, modern);
    std::string_view filePart = parts.filePart;
    const std::string_view fragment = parts.fragment;
    const LinkAt at{level.name, link.line, parts.written, parts.stylesheet};
    if (modern && level.LinkPrefix == scan::kFarBase) {
      // The base of the file is off the site, and so is every link it has.
      run_.stats.FarURLs++;
      level.next_link++;
      continue;
    }
    if (run_.options.Volubility >= 4) {
      Console& out = run_.console;
      out.Write(' ');
      out.Write(ProblemAt(level.name, link.line));
      out.Write(" \"");
      WriteShown(out, parts.written);
      out.Write("\":");
    }
    // A link with no path of its own names the page's base, when that is another page; the name
    // lives in the level, which may move, so nothing below keeps it past this link.
    const bool of_base =
        filePart.empty() && modern && level.LinkPrefix.starts_with(scan::kBaseMark);
    if (of_base) filePart = std::string_view(level.LinkPrefix).substr(scan::kBaseMark.size());
    if (filePart.empty()) {
      SeekAnchor(at, fragment, level.node);
      level.next_link++;
      continue;
    }
    // The targets of the next links lie anywhere in memory: asked for now, they are near when
    // their turn comes.
    level.targets.Warm(level.next_link);
    FileNode* const target = of_base ? nullptr : level.targets.node(level.next_link);
    const bool treble_dot =
        target != nullptr ? level.targets.treble_dot(level.next_link) : HasTrebleDot(filePart);
    // A file the walk knows needs no more of TestName than what it reports of a known file,
    // unless the traces show the way; a stylesheet still to be read goes the whole way, which
    // reads it.
    if (target != nullptr && target->known && run_.options.Volubility < 4 &&
        !(at.stylesheet && StylesheetToRead(*target, level.depth))) {
      if (treble_dot) LinkProblem(at, ProblemKind::kTrebleDot);
      KnownFile(at, *target);
      SeekAnchor(at, fragment, target);
      level.next_link++;
      continue;
    }
    // The volubility 5 trace shows the name joined, which only the whole way makes.
    NameStep step = StartTestName(level.LinkPrefix, level.CRD, filePart, treble_dot, at,
                                  level.depth, run_.options.Volubility < 5 ? target : nullptr);
    if (step.down) {
      level.joined = std::move(step.joined);
      levels_.push_back(std::move(*step.down));  // `level` is not used past this point
      BeginVerify(levels_.back());
      continue;
    }
    if (step.new_name) FinishTestName(step.joined);
    SeekAnchor(at, fragment, step.node);
    level.next_link++;
  }
}

void Checker::BeginVerify(Level& level) {
  level.targets.WarmFirst();
  Console& out = run_.console;
  const Options& options = run_.options;
  Stats& stats = run_.stats;
  if (options.Volubility >= 4) {
    out.Write(" VerifyFile \"");
    out.Write(level.name);
    out.WriteLine("\" :-");
  }
  if (level.stylesheet) return;
  stats.FilesTested++;
  if (options.Volubility == 1 || options.Volubility == 2) {
    out.Write(" LinkSeek");
    out.Write(RightAligned(stats.FilesTested, 4));
    out.Write(',');
    out.Write(RightAligned(level.depth, 4));
    out.Write("; ");
    out.WriteLine(level.name);
  }
  WriteListLine(options.BatCmd + " " + level.name);
  if (run_.observer != nullptr) run_.observer->OnFileTested(level.name);

  if (options.Html5Mode && options.CheckUnusedName > 0) {
    thread_local std::vector<std::uint32_t> names;
    TakeNameMarks(level.node->anchors, names);
    if (!names.empty()) names_[level.node] = names;
  }
  // The links that reach this file look its anchors up in its node, which the walk reads now,
  // while the anchors are near, rather than at the first of those links.
  Registry::SumUpAnchors(*level.node);
  // Each NAME is paired with its next equal one only. Most files hold fewer than two, and then
  // nothing need be built to find that none repeats.
  const RefList& anchors = level.node->anchors;
  if (anchors.size() < 2) return;
  thread_local std::vector<std::size_t> next_equal;
  registry_.NextEqualAnchors(*level.node, next_equal);
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    if (next_equal[i] == 0) continue;
    stats.RepeatedNAMEs++;
    WriteProblem(run_, {.kind = ProblemKind::kRepeated,
                        .file = level.name,
                        .line = anchors[i].line,
                        .value = anchors[i].text,
                        .other_line = anchors[next_equal[i]].line});
  }
}

void Checker::EndVerify(const Level& level) {
  if (run_.options.Volubility < 4) return;
  Console& out = run_.console;
  out.Write(" VerifyFile \"");
  out.Write(level.name);
  out.Write("\" done; file ");
  out.Write(Decimal(run_.stats.FilesTested));
  out.WriteLine(".");
}

void Checker::KnownFile(const LinkAt& link, const FileNode& known) {
  if (!known.exists) {
    LinkProblem(link, ProblemKind::kAlreadyNotFound, run_.options.CheckAlreadyNotFound == kStop, {},
                0, known.name);
  } else if (run_.options.Volubility >= 4) {
    run_.console.WriteLine(" file known.");
  }
}

void Checker::SeekAnchor(const LinkAt& link, std::string_view fragment, FileNode* target) {
  if (fragment.empty() || target == nullptr) return;
  // A page read has its anchors itself; only one that was not may stand for another (which keeps
  // the lookup of most links to the node's first cache line).
  if (!target->ingested && target->served != nullptr) target = target->served;
  if (!target->exists) return;
  // A browser looks for the fragment as written first, then for what its escapes spell; what they
  // spell is "top" as well.
  const bool modern = run_.options.Html5Mode;
  thread_local std::string decoded;
  const bool escaped = modern && fragment.find('%') != std::string_view::npos;
  if (escaped) {
    decoded.assign(fragment);
    scan::PercentDecode(decoded);
  }
  const std::string_view spelled = escaped ? std::string_view(decoded) : fragment;
  if (modern && IsTop(spelled) &&
      (!target->ingested ||
       (registry_.FirstAnchor(*target, fragment) < 0 &&
        (spelled == fragment || registry_.FirstAnchor(*target, spelled) < 0)))) {
    return;
  }
  Console& out = run_.console;
  const bool trace = run_.options.Volubility >= 4;
  Stats& stats = run_.stats;
  if (!target->ingested) {
    if (trace) out.LineEnd();
    stats.Anchors.Untested++;
    return;
  }
  if (trace) {
    out.Write("\r\n   Seek \"");
    WriteShown(out, fragment);
    out.Write("\" in \"");
    out.Write(target->name);
    out.Write("\" ");
  }
  long found = registry_.FirstAnchor(*target, fragment);
  if (found < 0 && spelled != fragment) found = registry_.FirstAnchor(*target, spelled);
  if (found >= 0 && !names_.empty()) {
    // An a's name is used only when no id answers the fragment; which one is used shows in the
    // unused anchors.
    const auto names = names_.find(target);
    if (names != names_.end() && IsName(names->second, static_cast<std::size_t>(found))) {
      found = BrowserAnchor(target->anchors, names->second, fragment, spelled);
    }
  }
  if (found >= 0) {
    stats.Anchors.Found++;
    MarkAnchorFound(*target, static_cast<std::size_t>(found));
    if (trace) out.WriteLine(" OK.");
    return;
  }
  stats.Anchors.Missing++;
  if (trace) out.LineEnd();
  LinkProblem(link, ProblemKind::kNameNotFound, true, {}, 0, target->name);
}

void Checker::LinkProblem(const LinkAt& link, ProblemKind kind, bool stop,
                          std::string_view operation, int code, std::string_view target,
                          std::string_view on_disk) {
  WriteProblem(run_, {.kind = kind,
                      .file = link.file,
                      .line = link.line,
                      .value = link.text,
                      .stop = stop,
                      .operation = operation,
                      .code = code,
                      .target = target,
                      .on_disk = on_disk});
}

void Checker::ReportUnusedNames() {
  registry_.ForEachNewestFirst([&](FileNode& node) {
    for (std::size_t i = 0; i < node.anchors.size(); ++i) {
      if (AnchorFound(node, i)) continue;
      const RefEntry& anchor = node.anchors[i];
      run_.stats.UnusedNAMEs++;
      WriteProblem(run_, {.kind = ProblemKind::kUnusedName,
                          .file = node.name,
                          .line = anchor.line,
                          .value = anchor.text,
                          .stop = run_.options.CheckUnusedName == kStop});
    }
  });
}

}  // namespace webtrawl::verify
