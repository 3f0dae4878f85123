#include "ci/kinds.h"

namespace webtrawl::ci {
namespace {

constexpr std::string_view kNames[kKindCount] = {
    "missing-file",
    "missing-directory",
    "missing-fragment",
    "directory-found",
    "non-directory-found",
    "unreadable-file",
    "not-8.3",
    "not-lower-case",
    "value-empty",
    "backslash",
    "make-relative",
    "local",
    "not-in-quotes",
    "odd-a-ref",
    "base-not-handled",
    "treble-dot",
    "repeated-name",
    "unused-name",
    "orphan-page",
    "far-status",
    "far-unreachable",
    "far-redirected",
    "far-missing-fragment",
};

bool LinksADirectory(const Problem& problem) {
  // Only the part before "#" counts: "no/#top" gives "no/", a directory, while "a.htm#x/" gives
  // "a.htm", a file. With no "#", find returns npos and substr keeps the whole value.
  const std::string_view value = problem.value;
  return value.substr(0, value.find('#')).ends_with('/');
}

// The DOS errors of a look-up that finds nothing: file not found, path not found, no more files.
bool IsNotThere(int code) {
  return code == 2 || code == 3 || code == 18;
}

Kind MissingKind(const Problem& problem) {
  return LinksADirectory(problem) ? Kind::kMissingDirectory : Kind::kMissingFile;
}

}  // namespace

Kind KindOf(const Problem& problem) {
  // No default: a new kind of problem must be given its kind here before the program builds.
  switch (problem.kind) {
    case ProblemKind::kNot83:
      return Kind::kNot83;
    case ProblemKind::kNotLowerCase:
      return Kind::kNotLowerCase;
    case ProblemKind::kValueEmpty:
      return Kind::kValueEmpty;
    case ProblemKind::kBackslash:
      return Kind::kBackslash;
    case ProblemKind::kMakeRelative:
      return Kind::kMakeRelative;
    case ProblemKind::kLocal:
      return Kind::kLocal;
    case ProblemKind::kNotInQuotes:
      return Kind::kNotInQuotes;
    case ProblemKind::kOddARef:
      return Kind::kOddARef;
    case ProblemKind::kBaseNotFullyHandled:
      return Kind::kBaseNotHandled;
    case ProblemKind::kTrebleDot:
      return Kind::kTrebleDot;
    case ProblemKind::kAlreadyNotFound:
      return MissingKind(problem);
    case ProblemKind::kNonDirectory:
      return Kind::kNonDirectoryFound;
    case ProblemKind::kDirectoryFound:
      return Kind::kDirectoryFound;
    case ProblemKind::kNameNotFound:
      return Kind::kMissingFragment;
    case ProblemKind::kNoIndexFile:  // a folder that serves no page is a missing one
      return Kind::kMissingDirectory;
    case ProblemKind::kAboveSiteRoot:  // no host serves what lies above its root
    case ProblemKind::kCaseDiffers:    // nor, if it tells case apart, a name in the wrong case
      return Kind::kMissingFile;
    case ProblemKind::kDosError:
      // Looking the name up says that it is not there; any other failure (a folder on the way
      // that may not be read, a file that cannot be opened or read) leaves it unreadable.
      return problem.operation == "FindFirst" && IsNotThere(problem.code) ? MissingKind(problem)
                                                                          : Kind::kUnreadableFile;
    case ProblemKind::kRepeated:
      return Kind::kRepeatedName;
    case ProblemKind::kUnusedName:
      return Kind::kUnusedName;
    case ProblemKind::kFarStatus:
      return Kind::kFarStatus;
    case ProblemKind::kFarUnreachable:
      return Kind::kFarUnreachable;
    case ProblemKind::kFarRedirected:
      return Kind::kFarRedirected;
    case ProblemKind::kFarNameNotFound:
      return Kind::kFarMissingFragment;
  }
  return Kind::kMissingFile;
}

std::string_view KindName(Kind kind) {
  return kNames[static_cast<std::size_t>(kind)];
}

KindSet DefaultKinds() {
  KindSet kinds;
  for (Kind kind :
       {Kind::kMissingFile, Kind::kMissingDirectory, Kind::kMissingFragment, Kind::kDirectoryFound,
        Kind::kNonDirectoryFound, Kind::kUnreadableFile, Kind::kOrphanPage}) {
    kinds.set(static_cast<std::size_t>(kind));
  }
  return kinds;
}

KindSet FarKinds() {
  KindSet kinds;
  for (Kind kind : {Kind::kFarStatus, Kind::kFarUnreachable, Kind::kFarMissingFragment}) {
    kinds.set(static_cast<std::size_t>(kind));
  }
  return kinds;
}

bool ParseKinds(std::string_view text, KindSet& kinds, std::string& error) {
  // Built apart from `kinds`, so that a bad item late in the list, as in "all,x", leaves the
  // caller's set as it was.
  KindSet chosen;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    if (item == "all") {
      chosen.set();
    } else if (item == "default") {
      chosen |= DefaultKinds();
    } else if (item != "none") {
      // `none` adds nothing and takes nothing away, so "none,local" is local alone. Names must
      // match whole, in case and without spaces.
      std::size_t i = 0;
      while (i < kKindCount && kNames[i] != item) ++i;
      if (i == kKindCount) {
        std::string names = "all, none, default";
        for (std::string_view name : kNames) names += ", " + std::string(name);
        error = item.empty() ? std::string("an empty kind in --fail-on")
                             : "unknown kind \"" + std::string(item) + "\" in --fail-on";
        error += " (kinds: " + names + ")";
        return false;
      }
      chosen.set(i);
    }
    // Tested after the item is read, so "none," has a second, empty item, which is refused; an
    // empty text is one empty item.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  kinds = chosen;
  return true;
}

std::vector<std::string> KindNames(const KindSet& kinds) {
  std::vector<std::string> names;
  // Walks the bits, so the order of the text read is lost: "unused-name,not-8.3" comes back as
  // not-8.3, unused-name.
  for (std::size_t i = 0; i < kKindCount; ++i) {
    if (kinds.test(i)) names.emplace_back(kNames[i]);
  }
  return names;
}

}  // namespace webtrawl::ci
