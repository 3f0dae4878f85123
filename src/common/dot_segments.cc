#include "common/dot_segments.h"

#include <cstring>
#include <vector>

namespace webtrawl {

std::string RemoveDotSegments(std::string_view directory) {
  std::string out(directory);
  CleanDotSegments(out);
  return out;
}

void CleanDotSegments(std::string& d) {
  // Components are copied down over the ones consumed: the output never runs ahead of the input.
  // The bytes are walked by hand: the components are short, and a library search a component
  // costs more than the walk.
  char* const p = d.data();
  const std::size_t size = d.size();
  std::size_t kept = 0;
  std::size_t climbs = 0;  // the "../" at the front of the output, which nothing removes
  for (std::size_t start = 0, slash = 0; slash < size; ++slash) {
    if (p[slash] != '/') continue;
    const std::size_t length = slash - start;
    const std::size_t from = start;
    start = slash + 1;
    if (length == 1 && p[from] == '.') continue;
    const bool up = length == 2 && p[from] == '.' && p[from + 1] == '.';
    if (up && kept > climbs * 3) {
      // Drop the last kept component with its "/": back to the "/" before it.
      --kept;
      while (kept > 0 && p[kept - 1] != '/') --kept;
      continue;
    }
    if (up) ++climbs;
    if (kept != from) std::memmove(p + kept, p + from, length + 1);
    kept += length + 1;
  }
  d.resize(kept);
}

std::string FoldReentry(std::string_view directory, std::string_view working_directory) {
  std::size_t climbs = 0;
  while (directory.substr(climbs * 3, 3) == "../") ++climbs;
  if (climbs == 0) return std::string(directory);
  std::vector<std::string_view> components;
  for (std::size_t start = 0; start < working_directory.size();) {
    std::size_t slash = working_directory.find('/', start);
    if (slash == std::string_view::npos) slash = working_directory.size();
    if (slash > start) components.push_back(working_directory.substr(start, slash - start));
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
