#include "verify/resolve.h"

#include "common/short_string.h"

namespace webtrawl::verify {

Resolution ResolveName(std::string crd, std::string filePart) {
  if (!filePart.empty() && filePart.front() == '/') {
    filePart.erase(0, 1);
    crd.clear();
  }
  while (filePart.starts_with("../") && !crd.empty()) {
    filePart.erase(0, 3);
    crd.pop_back();
    while (!crd.empty() && crd.back() != '/') crd.pop_back();
  }
  std::size_t start = 0;
  for (std::size_t slash; (slash = filePart.find('/', start)) != std::string::npos;
       start = slash + 1) {
    crd.append(filePart, start, slash + 1 - start);
  }
  Resolution r;
  r.baseName = filePart.substr(start);
  r.name = crd + r.baseName;
  r.crd = std::move(crd);
  return r;
}

bool IsHtmlName(std::string_view baseName) {
  std::string_view tail = baseName.size() > 4 ? baseName.substr(baseName.size() - 4) : baseName;
  std::string up = UpStr(tail);
  return up == ".HTM" || up == "HTML";
}

}  // namespace webtrawl::verify
