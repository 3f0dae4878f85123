/*
 * Checks how problem records map to kind names and how a --fail-on value becomes a set of kinds.
 * The mapping test runs KindOf and KindName together over a table, so a wrong kind and a misplaced
 * entry among the names both show up as a wrong string. The parser tests go from text to a KindSet
 * and read the set back through KindNames, so the expected lists follow the order of Kind. The
 * refusal test also holds ParseKinds to leaving the caller's set alone when it fails.
 */
#include "ci/kinds.h"

#include <gtest/gtest.h>

namespace webtrawl::ci {
namespace {

struct KindCase {
  // The cases fill this with designated initializers, which C++ requires in the order the members
  // are declared. Members left out keep their defaults, so a case names just what matters to it.
  Problem problem;
  std::string_view kind;
};

TEST(KindOf, NamesEachProblemLineAndTellsADirectoryByItsSlash) {
  // For a DOS error, operation and code decide together: FindFirst with 2, 3 or 18 means missing,
  // while FindFirst with 4 or 5, or a failed Open or Read, means unreadable. The slash is looked
  // for before the "#": "no/#top" is cut to "no/", a directory, but "a.htm#x/" to "a.htm", a file.
  const KindCase cases[] = {
      {{.kind = ProblemKind::kNot83, .value = "longname.htm"}, "not-8.3"},
      {{.kind = ProblemKind::kNotLowerCase, .value = "A.htm"}, "not-lower-case"},
      {{.kind = ProblemKind::kValueEmpty}, "value-empty"},
      {{.kind = ProblemKind::kBackslash, .value = "a\\b.htm"}, "backslash"},
      {{.kind = ProblemKind::kMakeRelative}, "make-relative"},
      {{.kind = ProblemKind::kLocal}, "local"},
      {{.kind = ProblemKind::kNotInQuotes}, "not-in-quotes"},
      {{.kind = ProblemKind::kOddARef}, "odd-a-ref"},
      {{.kind = ProblemKind::kBaseNotFullyHandled}, "base-not-handled"},
      {{.kind = ProblemKind::kTrebleDot, .value = ".../a.htm"}, "treble-dot"},
      {{.kind = ProblemKind::kRepeated}, "repeated-name"},
      {{.kind = ProblemKind::kUnusedName}, "unused-name"},
      {{.kind = ProblemKind::kNameNotFound, .value = "b.htm#x"}, "missing-fragment"},
      {{.kind = ProblemKind::kFarStatus, .value = "http://h/x", .code = 404}, "far-status"},
      {{.kind = ProblemKind::kFarUnreachable, .value = "http://h/"}, "far-unreachable"},
      {{.kind = ProblemKind::kFarRedirected, .value = "http://h/"}, "far-redirected"},
      {{.kind = ProblemKind::kFarNameNotFound, .value = "http://h/#x"}, "far-missing-fragment"},
      {{.kind = ProblemKind::kDirectoryFound, .value = "sub"}, "directory-found"},
      {{.kind = ProblemKind::kNonDirectory, .value = "a.htm/"}, "non-directory-found"},
      // The look-up of the name fails: missing, a directory when the file part ends in "/".
      {{.kind = ProblemKind::kDosError, .value = "gone.htm", .operation = "FindFirst", .code = 2},
       "missing-file"},
      {{.kind = ProblemKind::kDosError, .value = "no/x.htm", .operation = "FindFirst", .code = 3},
       "missing-file"},
      {{.kind = ProblemKind::kDosError, .value = "no/", .operation = "FindFirst", .code = 2},
       "missing-directory"},
      {{.kind = ProblemKind::kDosError, .value = "no/#top", .operation = "FindFirst", .code = 2},
       "missing-directory"},
      {{.kind = ProblemKind::kDosError, .value = "a.htm#x/", .operation = "FindFirst", .code = 2},
       "missing-file"},
      {{.kind = ProblemKind::kDosError, .operation = "FindFirst", .code = 2}, "missing-file"},
      {{.kind = ProblemKind::kDosError, .value = "x.htm", .operation = "FindFirst", .code = 18},
       "missing-file"},
      {{.kind = ProblemKind::kAlreadyNotFound, .value = "gone.htm#a"}, "missing-file"},
      {{.kind = ProblemKind::kAlreadyNotFound, .value = "no/"}, "missing-directory"},
      // A look-up that the system refuses, and a file found that cannot be opened or read.
      {{.kind = ProblemKind::kDosError, .value = "lk/a.htm", .operation = "FindFirst", .code = 5},
       "unreadable-file"},
      {{.kind = ProblemKind::kDosError, .value = "lk/", .operation = "FindFirst", .code = 4},
       "unreadable-file"},
      {{.kind = ProblemKind::kDosError, .value = "a.htm", .operation = "Open", .code = 5},
       "unreadable-file"},
      {{.kind = ProblemKind::kDosError, .value = "a.htm", .operation = "Read", .code = 5},
       "unreadable-file"},
  };
  for (const KindCase& c : cases) {
    // The cases share this one check, so the message adds the record's kind and value to show
    // which of them failed.
    EXPECT_EQ(KindName(KindOf(c.problem)), c.kind)
        << "kind " << static_cast<int>(c.problem.kind) << " value " << c.problem.value;
  }
}

struct ParseCase {
  std::string_view text;
  std::vector<std::string> names;  // the set read
};

TEST(ParseKinds, TakesTheUnionOfNamesAllNoneAndDefault) {
  const std::vector<std::string> defaults = {
      "missing-file",        "missing-directory", "missing-fragment", "directory-found",
      "non-directory-found", "unreadable-file",   "orphan-page"};
  // "unused-name,not-8.3" is read back with not-8.3 first, and not-lower-case, added to the
  // defaults, lands between unreadable-file and orphan-page. "none" adds nothing and does not
  // clear the names beside it, so "none,local" gives local.
  const ParseCase cases[] = {
      {"none", {}},
      {"missing-fragment", {"missing-fragment"}},
      {"unused-name,not-8.3", {"not-8.3", "unused-name"}},
      {"not-8.3,not-8.3", {"not-8.3"}},
      {"none,local", {"local"}},
      {"default", defaults},
      {"not-lower-case,default",
       {"missing-file", "missing-directory", "missing-fragment", "directory-found",
        "non-directory-found", "unreadable-file", "not-lower-case", "orphan-page"}},
  };
  for (const ParseCase& c : cases) {
    KindSet kinds;
    // Starts full, so that a parser which added to the caller's set instead of replacing it would
    // fail here.
    kinds.set();
    std::string error;
    ASSERT_TRUE(ParseKinds(c.text, kinds, error)) << c.text << ": " << error;
    EXPECT_EQ(KindNames(kinds), c.names) << c.text;
  }
  KindSet all;
  std::string error;
  ASSERT_TRUE(ParseKinds("all", all, error));
  EXPECT_EQ(all.count(), kKindCount);
  EXPECT_EQ(KindNames(DefaultKinds()), defaults);
}

TEST(ParseKinds, RefusesAnUnknownNameOrAnEmptyItemAndKeepsTheSet) {
  // Items are matched exactly, so another case or a space after the comma makes a name unknown. An
  // empty text, a trailing comma and a leading comma each leave an empty item. In "all,x" the
  // first item is valid, yet the whole value is refused.
  for (std::string_view text :
       {"", "missing", "missing-file,", ",none", "Missing-File", "missing-file, local", "all,x"}) {
    // Starts from a set that is neither empty nor full, so that clearing it or storing "all" from
    // "all,x" would be noticed.
    KindSet kinds = DefaultKinds();
    std::string error;
    EXPECT_FALSE(ParseKinds(text, kinds, error)) << text;
    EXPECT_EQ(kinds, DefaultKinds()) << text;
    EXPECT_NE(error.find("--fail-on (kinds: all, none, default, missing-file,"), std::string::npos)
        << error;
  }
  KindSet kinds;
  std::string error;
  // Reading stops at the first bad item, so the message names "missing" and the valid "none" after
  // it plays no part.
  ParseKinds("missing,none", kinds, error);
  EXPECT_EQ(error.substr(0, 34), "unknown kind \"missing\" in --fail-o");
  ParseKinds("none,", kinds, error);
  EXPECT_EQ(error.substr(0, 24), "an empty kind in --fail-");
}

}  // namespace
}  // namespace webtrawl::ci
