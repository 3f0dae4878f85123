#include "ci/plan.h"

#include <algorithm>
#include <system_error>
#include <unordered_set>

#include "ci/paths.h"
#include "common/keyed_hash.h"
#include "driver/command_line.h"
#include "verify/resolve.h"

namespace webtrawl::ci {
namespace fs = std::filesystem;
namespace {

// Today's reading, no pauses, and none of the checks of the classic form.
const char* const kModernDefaults[] = {"/M", "/V1", "/L0", "/C0", "/Q0"};

std::string Quoted(const std::string& name) {
  return "\"" + name + "\"";
}

// The index file of the folder `folder` (relative to `site_root`), or empty.
std::string IndexOf(const fs::path& site_root, const fs::path& folder) {
  for (const char* index : {"index.html", "index.htm"}) {
    std::error_code ec;
    if (fs::is_regular_file(site_root / folder / index, ec)) {
      return NameOf((folder / index).lexically_normal());
    }
  }
  return "";
}

// The root `given` as the checker is given it: relative to the site root, a folder's index file.
bool RootName(const fs::path& site_root, const std::string& given, std::string& name,
              std::string& error) {
  fs::path path = PathOf(given);
  std::error_code ec;
  // A name from the root of a drive ("/x" or "\\x" on Windows) is as absolute as one with it.
  const bool absolute = path.has_root_directory();
  if (absolute && !fs::exists(path, ec)) {
    error = "root " + Quoted(given) + ": No such file or directory";
    // The checker's options, given where they were before, go elsewhere now.
    if (given.starts_with('/')) error += " (the checker's options go after \"--\")";
    return false;
  }
  if (absolute) {
    // The folder is compared as the system finds it, the name itself is kept (it may be a link).
    const fs::path folder = fs::weakly_canonical(path.parent_path(), ec);
    path = (folder / path.filename()).lexically_relative(site_root);
  } else {
    path = path.lexically_normal();
  }
  if (path.empty() || *path.begin() == "..") {
    error = "root " + Quoted(given) + " is outside the site root " + Quoted(NameOf(site_root));
    return false;
  }
  const fs::file_status status = fs::status(site_root / path, ec);
  if (fs::is_directory(status)) {
    if (path == ".") path.clear();
    name = IndexOf(site_root, path);
    if (name.empty()) {
      error = "root " + Quoted(given) + " is a folder without index.html or index.htm";
      return false;
    }
  } else if (fs::exists(status)) {
    name = NameOf(path);
  } else {
    error = "root " + Quoted(given) + ": " + (ec ? ec.message() : "No such file or directory");
    return false;
  }
  // A name the checker would take for a help argument ("h") is a file all the same.
  if (AsksForHelp(name)) name = "./" + name;
  return true;
}

std::string Comparable(std::string name) {
  std::replace(name.begin(), name.end(), '\\', '/');
  while (name.starts_with("./")) name.erase(0, 2);
#if defined(_WIN32)
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
#endif
  return name;
}

}  // namespace

fs::path SiteRoot(const Invocation& invocation) {
  std::error_code ec;
  const fs::path root = fs::absolute(PathOf(invocation.root.value_or(".")), ec);
  const fs::path canonical = fs::weakly_canonical(root, ec);
  return ec ? root.lexically_normal() : canonical;
}

std::vector<std::string> PagesUnder(const fs::path& root) {
  std::vector<std::string> pages;
  std::error_code ec;
  fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, ec);
  for (const fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    std::error_code type_ec;
    if (!it->is_regular_file(type_ec)) continue;
    if (!verify::IsHtmlName(NameOf(it->path().filename()))) continue;
    pages.push_back(NameOf(it->path().lexically_relative(root)));
  }
  std::sort(pages.begin(), pages.end());
  return pages;
}

std::vector<std::string> Orphans(const std::vector<std::string>& pages,
                                 const std::vector<std::string>& tested) {
  // Names of the site and of its links: hashed under the run's key.
  std::unordered_set<std::string, KeyedStringHash, std::equal_to<>> reached;
  for (const std::string& name : tested) reached.insert(Comparable(name));
  std::vector<std::string> orphans;
  for (const std::string& page : pages) {
    if (!reached.contains(Comparable(page))) orphans.push_back(page);
  }
  return orphans;
}

bool MakePlan(const Invocation& invocation, Plan& plan, std::string& error) {
  plan = Plan{};
  plan.site_root = SiteRoot(invocation);
  std::error_code ec;
  if (!fs::is_directory(plan.site_root, ec)) {
    error = "site root " + Quoted(invocation.root.value_or(".")) + ": " +
            (fs::exists(plan.site_root, ec) ? "Not a directory" : "No such file or directory");
    return false;
  }
  if (invocation.all || invocation.orphans) plan.pages = PagesUnder(plan.site_root);
  std::vector<std::string>& args = plan.checker_arguments;
  args = invocation.config_checker;
  if (invocation.external) args.insert(args.begin(), "/X" + invocation.external_settings);
  if (invocation.classic) {
    args.insert(args.end(), invocation.operands.begin(), invocation.operands.end());
    args.insert(args.end(), invocation.after_dashes.begin(), invocation.after_dashes.end());
  } else {
    args.insert(args.begin(), std::begin(kModernDefaults), std::end(kModernDefaults));
    std::vector<std::string> given =
        invocation.operands.empty() ? invocation.config_roots : invocation.operands;
    for (const std::string& word : invocation.after_dashes) {
      if (word.starts_with('/')) {
        args.push_back(word);
      } else {
        given.push_back(word);
      }
    }
    std::vector<std::string> roots;
    for (const std::string& root : given) {
      std::string name;
      if (!RootName(plan.site_root, root, name, error)) return false;
      roots.push_back(std::move(name));
    }
    if (roots.empty() && !invocation.all) {
      std::string name = IndexOf(plan.site_root, fs::path());
      if (name.empty()) {
        error = "no root given, and the site root " + Quoted(NameOf(plan.site_root)) +
                " has no index.html or index.htm";
        return false;
      }
      roots.push_back(std::move(name));
    }
    if (roots.empty() && plan.pages.empty()) {
      error =
          "no root given, and no HTML file under the site root " + Quoted(NameOf(plan.site_root));
      return false;
    }
    args.insert(args.end(), roots.begin(), roots.end());
  }
  if (invocation.all) args.insert(args.end(), plan.pages.begin(), plan.pages.end());
  return true;
}

}  // namespace webtrawl::ci
