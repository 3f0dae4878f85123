#include "verify/resolve.h"

#include "common/dot_segments.h"
#include "common/short_string.h"

namespace webtrawl::verify {

Resolution ResolveName(std::string_view crd, std::string_view filePart) {
  if (filePart.starts_with('/')) {
    filePart.remove_prefix(1);
    crd = {};
  }
  const std::size_t slash = filePart.rfind('/');
  const std::size_t baseStart = slash == std::string_view::npos ? 0 : slash + 1;
  std::string directory(crd);
  directory.append(filePart.substr(0, baseStart));
  Resolution r;
  r.crd = RemoveDotSegments(directory);
  r.baseName = filePart.substr(baseStart);
  r.name = r.crd + r.baseName;
  return r;
}

bool ClimbsOut(const Resolution& r) {
  return r.crd.starts_with("../");
}

void Reenter(Resolution& r, std::string_view workingDirectory) {
  r.crd = FoldReentry(r.crd, workingDirectory);
  r.name = r.crd + r.baseName;
}

bool IsHtmlName(std::string_view baseName) {
  std::string_view tail = baseName.size() > 4 ? baseName.substr(baseName.size() - 4) : baseName;
  std::string up = UpStr(tail);
  return up == ".HTM" || up == "HTML";
}

}  // namespace webtrawl::verify
