// The link walk. A Checker holds what one run shares while it follows links: the registry of
// known files, the one file record and the one search record that serve every level, and the list
// file. RootPass takes one root file: it resolves and probes the root, reads it, verifies its links
// and anchors, and so, depth first, every file that the root reaches for the first time.
//
// The walk keeps its levels on a stack of its own, not on the machine stack, so a chain of links
// of any length is followed to its end. Names are used whole, never cut: the trace lines, the list
// file and the problem lines show a long name as it is.
#ifndef WEBTRAWL_VERIFY_CHECKER_H_
#define WEBTRAWL_VERIFY_CHECKER_H_

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_node.h"
#include "common/problem.h"
#include "common/run_context.h"
#include "lfn/file_layer.h"
#include "verify/case_hint.h"
#include "verify/link_targets.h"
#include "verify/probe.h"
#include "verify/read_ahead.h"
#include "verify/registry.h"
#include "verify/resolve.h"

namespace webtrawl::verify {

class Checker {
 public:
  // The link whose target is tested, as its problem lines name it: the file that holds it, the
  // line of its tag and its text as written. All empty for a root file named on the command line,
  // whose problem lines are the words alone.
  struct LinkAt {
    std::string_view file;
    std::uint32_t line = 0;
    std::string_view text;
    // Under /M, a link to a stylesheet: a file it reaches that is not HTML is read as CSS, once.
    bool stylesheet = false;
  };

  // `show_help` writes the help screen and ends the program; the checker calls it after a root
  // that does not exist and after a list file that cannot be written. With `ahead`, files are
  // read and scanned ahead of the walk on its threads (verify/read_ahead.h), and the report is
  // the same as without.
  Checker(RunContext& run, lfn::FileLayer& files, void (*show_help)(RunContext&),
          ReadAhead* ahead = nullptr);
  Checker(const Checker&) = delete;
  Checker& operator=(const Checker&) = delete;

  // One root file: "Doing ", the list file re-created, the root tested (or its job block written
  // in job-list mode), the list file closed, and the unused NAMEs reported when that check is on.
  // A list-file name that passes the HTML test is refused before anything is created or emptied:
  // `** List file "NAME": file access denied` and the help screen, which ends the run.
  // A run that ends while the list file is open (a tag too wide, a missing root) closes it; when
  // that fails, the end writes `** List file "NAME": ` and the error's text, and ends as it would
  // have.
  void RootPass(std::string_view root);

  // The node of `filePart` resolved from `CRD` (ResolveName: dot segments removed), probing,
  // reading and verifying it first when the name is new; null when the name resolves to nothing.
  // `link` is what the problem lines about the name are about; `depth` is the number of links
  // followed to reach it. The volubility 5 lines show `CRD` and `filePart` joined as given; every
  // other line shows the resolved name.
  //
  // A read of the file that fails ends its reading like the end of the file, and is reported as
  // its open error would be (a kDosError problem of `link` with "Read"); the file still
  // counts as found and opened, and is verified with the links and anchors read before the
  // failure.
  //
  // A name that climbs above the working directory and comes back into it is folded to its one
  // name (Reenter); the working directory is asked of the layer the first time a name climbs
  // out, and when it cannot be had nothing is folded.
  FileNode* TestName(std::string_view LinkPrefix, std::string_view CRD, std::string_view filePart,
                     const LinkAt& link, std::uint32_t depth);

  // Every anchor of every known file that no fragment has found, newest file first.
  void ReportUnusedNames();

 private:
  // One file being verified: the state of its loop over its links.
  struct Level {
    FileNode* node = nullptr;
    std::string name;
    std::string LinkPrefix;
    std::string CRD;
    std::uint32_t depth = 0;
    // Whether the file part of the link checked last holds "..." (beside `depth`, where it
    // takes no room of its own: a deep walk holds many levels).
    bool last_treble_dot = false;
    std::size_t next_link = 0;  // the link being checked; its target may be read one level down
    std::string joined;         // the closing trace of its TestName
    // The nodes its links reach, as far as they were worked out when it was read.
    LinkTargets targets;
    // A stylesheet's links are verified as a page's are, but it is not a page: it is not counted
    // as tested, has no progress line, no line in the list file and no anchors.
    bool stylesheet = false;
  };

  // What the part of TestName before the walk goes down leaves for the rest of it.
  struct NameStep {
    FileNode* node = nullptr;   // null for a name that resolves to nothing
    bool new_name = false;      // a new name gets the closing trace
    std::optional<Level> down;  // the new file was read: the level that must now verify it
    std::string joined;         // CRD and file part as the trace shows them (Volubility 5 only)
  };
  // `treble_dot` is HasTrebleDot(filePart); `target`, when set, is the node that `filePart`
  // resolved from `CRD` names (LinkTargets), known to the walk or not.
  NameStep StartTestName(std::string_view LinkPrefix, std::string_view CRD,
                         std::string_view filePart, bool treble_dot, const LinkAt& link,
                         std::uint32_t depth, FileNode* target = nullptr);
  void FinishTestName(const std::string& joined);
  // The working directory as a "/"-separated path from the root of the file system, asked of the
  // layer the first time it is needed and kept; empty when it cannot be had.
  const std::string& WorkingDirectory();
  // What Prepend makes of a new name.
  struct Prepended {
    FileNode* node = nullptr;   // the name's new node, found or not
    std::optional<Level> down;  // set when the file was read: its level, to be verified next
  };
  // Registers the new name `resolved.name` and probes it; reads it when it is an HTML file within
  // the seek limits, with `LinkPrefix` and `resolved.crd` as the link prefix and CRD that its BASE
  // tags may change. `link` is what the problem lines about the name are about; `depth` is the
  // depth of the file that links to it.
  // `interned`, when set, is the registry's node of the name, not known yet.
  Prepended Prepend(std::string_view LinkPrefix, const Resolution& resolved, const LinkAt& link,
                    std::uint32_t depth, FileNode* interned = nullptr);
  // Resolves `filePart` from `CRD`; under /M a name that starts with "/" from the site root.
  void Resolve(std::string_view CRD, std::string_view filePart, Resolution& resolved);
  // Under /M: whether a link of a page in `CRD`, inside the site root, resolves to a name outside
  // it.
  bool AboveSiteRoot(std::string_view CRD, const Resolution& resolved) const;
  // Under /M: the page that `folder` (empty or ending in "/") serves, the first of the index files
  // that is a file; a null node when there is none.
  Prepended ServeFolder(std::string_view LinkPrefix, std::string_view folder, const LinkAt& link,
                        std::uint32_t depth);
  // Under /M: the page `name`, when it is a file: its node, known already or new (prepended, so
  // probed and read); a null node, and nothing written, when no file has the name.
  Prepended ServePage(std::string_view LinkPrefix, std::string_view name, const LinkAt& link,
                      std::uint32_t depth);
  // Under /M: whether a link to a stylesheet, reaching the known `node` from a file at `depth`,
  // is to read it as CSS now: a file found that is not HTML, not read as CSS yet, within the seek
  // limits.
  bool StylesheetToRead(const FileNode& node, std::uint32_t depth) const;
  // Reads the stylesheet `node` from file_, open on it, and returns the level that verifies its
  // links, which resolve from the stylesheet's own folder. A read that fails is reported as a
  // page's is, against `link`.
  Level ReadStylesheet(FileNode& node, const LinkAt& link, std::uint32_t depth);
  // The same for a stylesheet known already, opened here; none when it cannot be opened (which
  // is reported as Prepend reports an open that fails).
  std::optional<Level> OpenStylesheet(FileNode& node, const LinkAt& link, std::uint32_t depth);
  // Works out the targets of the links of `level`, whose file was just read.
  void FillTargets(Level& level);
  // Verifies levels until the one at `bottom` is done.
  void Walk(std::size_t bottom);
  void BeginVerify(Level& level);
  void EndVerify(const Level& level);
  void SeekAnchor(const LinkAt& link, std::string_view fragment, FileNode* target);
  // What the walk says of a link to a file it met before: "already not found", or the trace.
  void KnownFile(const LinkAt& link, const FileNode& known);
  // The problem `kind` of `link`, pausing when `stop` is set; `target` is the name the link
  // resolved to, when it has got that far; `on_disk` is the name found in another letter case.
  void LinkProblem(const LinkAt& link, ProblemKind kind, bool stop = true,
                   std::string_view operation = {}, int code = 0, std::string_view target = {},
                   std::string_view on_disk = {});
  void NewJob(std::string_view root);
  void WriteListLine(std::string_view text);
  // Ends the run with the list-file error line for a code that IoResult leaves, if there is one.
  void CheckListFile();
  // `** List file "NAME": ` and the text of `code`, then the help screen, which ends the run.
  void ListFileError(int code);
  // The line of ListFileError alone.
  void WriteListFileError(int code);

  RunContext& run_;
  lfn::FileLayer& files_;
  void (*show_help_)(RunContext&);
  ReadAhead* ahead_;
  Registry registry_;
  lfn::BinaryFile file_;
  lfn::FindRecord find_;
  ProbeFacts probed_;  // what the walk's own probe found
  lfn::TextFile list_;
  bool list_open_ = false;
  std::vector<Level> levels_;
  // The resolution of the name being tested, kept for its storage.
  Resolution resolved_;
  std::optional<std::string> working_directory_;
  CaseHints case_hints_;  // under /M, the folders of missing names
  // Under /M with the check of unused anchors, the names among the anchors of each page that has
  // any (verify/name_anchors.h).
  std::map<const FileNode*, std::vector<std::uint32_t>> names_;
};

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_CHECKER_H_
