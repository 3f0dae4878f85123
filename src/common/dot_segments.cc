#include "common/dot_segments.h"

#include <vector>

namespace webtrawl {

std::string RemoveDotSegments(std::string_view directory) {
  std::string out;
  out.reserve(directory.size());
  std::size_t climbs = 0;  // the "../" at the front of `out`, which nothing removes
  for (std::size_t start = 0, slash; (slash = directory.find('/', start)) != std::string::npos;
       start = slash + 1) {
    const std::string_view component = directory.substr(start, slash - start);
    if (component == ".") continue;
    if (component == ".." && out.size() > climbs * 3) {
      // Drop the last component with its "/": back to the "/" before it (the climbs end in one).
      out.pop_back();
      const std::size_t cut = out.rfind('/');
      out.resize(cut == std::string::npos ? 0 : cut + 1);
      continue;
    }
    if (component == "..") ++climbs;
    out.append(component);
    out += '/';
  }
  return out;
}

std::string FoldReentry(std::string_view directory, std::string_view workingDirectory) {
  std::size_t climbs = 0;
  while (directory.substr(climbs * 3, 3) == "../") ++climbs;
  if (climbs == 0) return std::string(directory);
  std::vector<std::string_view> components;
  for (std::size_t start = 0; start < workingDirectory.size();) {
    std::size_t slash = workingDirectory.find('/', start);
    if (slash == std::string_view::npos) slash = workingDirectory.size();
    if (slash > start) components.push_back(workingDirectory.substr(start, slash - start));
    start = slash + 1;
  }
  if (climbs > components.size()) return std::string(directory);
  // Each climb left one of the last `climbs` components, the outermost first; a component of the
  // rest that names it goes back down into it.
  std::string_view rest = directory.substr(climbs * 3);
  while (climbs > 0) {
    const std::size_t slash = rest.find('/');
    if (slash == std::string_view::npos ||
        rest.substr(0, slash) != components[components.size() - climbs])
      break;
    rest.remove_prefix(slash + 1);
    --climbs;
  }
  std::string out;
  for (std::size_t i = 0; i < climbs; ++i) out += "../";
  out.append(rest);
  return out;
}

}  // namespace webtrawl
