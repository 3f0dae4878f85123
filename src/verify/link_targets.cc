#include "verify/link_targets.h"

#include <new>
#include <string>
#include <vector>

#include "scan/classify_url.h"
#include "verify/resolve.h"

namespace webtrawl::verify {
namespace {
// In the list of links to fill: the link takes the node of the one before it.
constexpr std::uint32_t kSameAsLast = 0x80000000u;
}  // namespace

void LinkTargets::Fill(const RefList& links, std::string_view link_prefix, std::string_view crd,
                       const Options& options, Registry& registry) {
  const bool modern = options.Html5Mode;
  entries_.clear();
  // Read before any name is interned: a ReplaceWith between the two leaves these targets of an
  // older generation, which the walk does not use.
  registry_ = &registry;
  generation_ = registry.generation();
  if (modern && (link_prefix == scan::kFarBase || !options.SiteRoot.empty())) return;
  if (links.size() == 0 || links.size() >= (std::size_t{1} << 30)) return;
  try {
    entries_.assign(links.size(), 0);
    // The names first, then their nodes all at once (Registry::InternMany). `names` holds every
    // name in turn; a naming's view points into it once it is whole.
    thread_local std::string names;
    thread_local std::string name;
    thread_local std::vector<Registry::Naming> namings;
    thread_local std::vector<std::uint32_t> ends;   // the end of each name in `names`
    thread_local std::vector<std::uint32_t> which;  // the link of each naming, with its "..." bit
    names.clear();
    namings.clear();
    ends.clear();
    which.clear();
    std::string_view last_part;
    bool last_named = false;
    for (std::size_t i = 0; i < links.size(); ++i) {
      const std::string_view filePart = scan::SplitLink(links[i].text, modern).filePart;
      if (filePart.empty()) continue;
      // Links to one file often stand together: a link like the one before it takes its node.
      if (last_named && filePart == last_part) {
        which.push_back(static_cast<std::uint32_t>(i << 1) | (which.back() & 1) | kSameAsLast);
        continue;
      }
      ResolvedName(crd, filePart, name);
      last_part = filePart;
      // A climb out of the working directory is folded by the walk, which knows that directory.
      last_named = !name.empty() && !name.starts_with("../");
      if (!last_named) continue;
      names += name;
      ends.push_back(static_cast<std::uint32_t>(names.size()));
      namings.push_back({{}, Registry::Hash(name), nullptr});
      which.push_back(static_cast<std::uint32_t>(i << 1) | (HasTrebleDot(filePart) ? 1 : 0));
    }
    std::uint32_t begin = 0;
    for (std::size_t k = 0; k < namings.size(); ++k) {
      namings[k].name = std::string_view(names).substr(begin, ends[k] - begin);
      begin = ends[k];
    }
    registry.InternMany(namings);
    std::size_t k = 0;
    std::uintptr_t last = 0;
    for (const std::uint32_t w : which) {
      if ((w & kSameAsLast) == 0) last = reinterpret_cast<std::uintptr_t>(namings[k++].node);
      entries_[(w & ~kSameAsLast) >> 1] = last | ((w & 1) != 0 ? kTrebleDot : 0);
    }
  } catch (const std::bad_alloc&) {
    // What was worked out stands; the walk works out the rest.
  }
}

}  // namespace webtrawl::verify
