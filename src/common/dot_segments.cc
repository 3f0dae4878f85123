#include "common/dot_segments.h"

#include <cstring>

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

namespace {

// The `k`-th component of `path` counted from its end (k from 1), empty components not counted;
// false when it has fewer.
bool ComponentFromEnd(std::string_view path, std::size_t k, std::string_view& component) {
  std::size_t end = path.size();
  while (end > 0) {
    std::size_t start = end;
    while (start > 0 && path[start - 1] != '/') --start;
    if (start < end && --k == 0) {
      component = path.substr(start, end - start);
      return true;
    }
    end = start == 0 ? 0 : start - 1;
  }
  return false;
}

}  // namespace

std::string FoldReentry(std::string_view directory, std::string_view working_directory) {
  std::string out(directory);
  FoldReentryInPlace(out, working_directory);
  return out;
}

void FoldReentryInPlace(std::string& directory, std::string_view working_directory) {
  const std::string_view d = directory;
  std::size_t climbs = 0;
  while (d.substr(climbs * 3, 3) == "../") ++climbs;
  std::string_view outermost;
  if (climbs == 0 || !ComponentFromEnd(working_directory, climbs, outermost)) return;
  // Each climb left one of the last `climbs` components, the outermost first; a component of the
  // rest that names it goes back down into it.
  std::size_t folded = 0;
  std::size_t rest = climbs * 3;
  for (std::string_view left = outermost; folded < climbs;) {
    const std::size_t slash = d.find('/', rest);
    if (slash == std::string_view::npos || d.substr(rest, slash - rest) != left) break;
    rest = slash + 1;
    ++folded;
    if (folded < climbs) ComponentFromEnd(working_directory, climbs - folded, left);
  }
  // What is left: the climbs not folded, then the rest.
  directory.erase((climbs - folded) * 3, rest - (climbs - folded) * 3);
}

}  // namespace webtrawl
