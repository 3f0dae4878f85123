// The kinds of problem that webtrawl-ci names in its result and that --fail-on selects. Each
// problem line of the report is of exactly one kind.
//
// Broken links, the default selection:
//   missing-file          a linked file is not found (also a later link to a name already not
//                         found: ' already not found')
//   missing-directory     the same for a link that ends in "/"
//   missing-fragment      the fragment after "#" names no anchor of its file (' NAME not found')
//   directory-found       a link to a file finds a directory (' directory found')
//   non-directory-found   a link that ends in "/" finds something else (' non-directory found')
//   unreadable-file       a linked file cannot be looked up (a folder on its path may not be
//                         read), opened or read to its end
// Pages nothing reaches, asked for with --orphans (so in the default selection, since they are
// looked for only when asked):
//   orphan-page           an HTML file under the site root that no root reaches
// Far URLs, checked with --external (which adds all but far-redirected to the default selection):
//   far-status            an HTTP status of 400 or more, after the retries
//   far-unreachable       no answer: DNS, connect, TLS, time-out, too many redirects
//   far-redirected        permanently redirected (with --external-redirects)
//   far-missing-fragment  the fragment names no anchor of the far page (--external-fragments)
// The form of a value and the anchors of a file:
//   not-8.3, not-lower-case, value-empty, backslash, make-relative, local, not-in-quotes,
//   odd-a-ref, base-not-handled, treble-dot, repeated-name, unused-name
// (the words of each line: ' not 8.3', ' not lower case', ' value empty', ' has "\"',
// ' make relative?', ': local?', ': not in quotes', '<A ...> eh?', '<BASE HREF= ...> not (yet?)
// fully handled OK ?', ' treble-dot', ' repeated', ': unused NAME.').
#ifndef WEBTRAWL_CI_KINDS_H_
#define WEBTRAWL_CI_KINDS_H_

#include <bitset>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/problem.h"

namespace webtrawl::ci {

enum class Kind : std::uint8_t {
  kMissingFile,
  kMissingDirectory,
  kMissingFragment,
  kDirectoryFound,
  kNonDirectoryFound,
  kUnreadableFile,
  kNot83,
  kNotLowerCase,
  kValueEmpty,
  kBackslash,
  kMakeRelative,
  kLocal,
  kNotInQuotes,
  kOddARef,
  kBaseNotHandled,
  kTrebleDot,
  kRepeatedName,
  kUnusedName,
  kOrphanPage,
  kFarStatus,
  kFarUnreachable,
  kFarRedirected,
  kFarMissingFragment,
};
inline constexpr std::size_t kKindCount = 23;

// A set of kinds.
using KindSet = std::bitset<kKindCount>;

// The kind of a problem record (never kOrphanPage, which webtrawl-ci finds itself). A link's
// missing target is a directory when the file part of the link (before "#") ends in "/", as it is
// for the walk that probed it.
Kind KindOf(const Problem& problem);

// The name of a kind ("missing-file").
std::string_view KindName(Kind kind);

// The broken-link kinds, missing-file to unreadable-file above, and orphan-page.
KindSet DefaultKinds();

// The broken far links: far-status, far-unreachable and far-missing-fragment.
KindSet FarKinds();

// Reads a --fail-on value: kind names, `all`, `none` and `default`, separated by commas; the set
// is the union of the names. Returns true and stores the set in `kinds`; on an empty item or an
// unknown name returns false and stores in `error` a message that names it and the valid names.
bool ParseKinds(std::string_view text, KindSet& kinds, std::string& error);

// The names of the kinds in `kinds`, in the order of Kind.
std::vector<std::string> KindNames(const KindSet& kinds);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_KINDS_H_
