#include "common/dot_segments.h"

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

}  // namespace webtrawl
