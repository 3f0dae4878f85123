// What webtrawl-ci runs the checker with: the site root it runs in, the checker's arguments, and
// the pages under the site root (for --all and --orphans).
//
// The modern run (without --classic) gives the checker "/M /V1 /L0 /C0 /Q0" (today's reading, no
// pauses, none of the checks of the classic 8.3 and upper-case form, unquoted values allowed),
// then the project file's and the command line's checker options, then the roots. A root is a
// file or a folder, named relative to the site root or by an absolute path inside it; a folder
// means its index.html, else its index.htm. Without a root, the site root's index.html, else its
// index.htm. A root that is not there is an error of webtrawl-ci, found before the run.
//
// The classic run gives the checker its arguments as they are (the project file's checker
// options first), as webtrawl would take them in the site root.
//
// With --all every HTML file under the site root (a name that passes the checker's HTML test,
// found in any folder, symbolic links to folders not followed) is a root too, after the others,
// in the order of their names.
#ifndef WEBTRAWL_CI_PLAN_H_
#define WEBTRAWL_CI_PLAN_H_

#include <filesystem>
#include <string>
#include <vector>

#include "ci/invocation.h"

namespace webtrawl::ci {

struct Plan {
  std::filesystem::path site_root;  // absolute
  std::vector<std::string> checker_arguments;
  // The HTML files under the site root, relative to it, "/"-separated, in the order of their
  // names; found only for --all and --orphans.
  std::vector<std::string> pages;
};

// Makes the plan of `invocation` from the current directory. Returns false with the message in
// `error` for a site root that is not a folder, a root that is not there or lies outside the site
// root, or a folder without its index file.
bool MakePlan(const Invocation& invocation, Plan& plan, std::string& error);

// The site root that `invocation` names (--root, else the current directory), absolute.
std::filesystem::path SiteRoot(const Invocation& invocation);

// The HTML files under `root`, as Plan::pages holds them.
std::vector<std::string> PagesUnder(const std::filesystem::path& root);

// The names of `pages` that are not among `tested` (list-file names: a "\" separates as "/"
// does, a leading "./" is dropped, and on Windows the case does not count).
std::vector<std::string> Orphans(const std::vector<std::string>& pages,
                                 const std::vector<std::string>& tested);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_PLAN_H_
