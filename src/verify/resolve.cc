#include "verify/resolve.h"

#include "common/dot_segments.h"
#include "common/short_string.h"

namespace webtrawl::verify {

Resolution ResolveName(std::string_view crd, std::string_view filePart) {
  Resolution r;
  ResolveName(crd, filePart, r);
  return r;
}

void ResolveName(std::string_view crd, std::string_view filePart, Resolution& r) {
  if (filePart.starts_with('/')) {
    filePart.remove_prefix(1);
    crd = {};
  }
  const std::size_t slash = filePart.rfind('/');
  const std::size_t base_start = slash == std::string_view::npos ? 0 : slash + 1;
  const std::string_view written = filePart.substr(0, base_start);
  r.crd.assign(crd);
  r.crd.append(written);
  // The directory of a file is already clean, so only a file part with a dot component needs the
  // cleaning pass.
  if (written.starts_with("./") || written.starts_with("../") ||
      written.find("/./") != std::string_view::npos ||
      written.find("/../") != std::string_view::npos)
    CleanDotSegments(r.crd);
  r.baseName.assign(filePart.substr(base_start));
  r.name.assign(r.crd);
  r.name.append(r.baseName);
}

bool ClimbsOut(const Resolution& r) {
  return r.crd.starts_with("../");
}

void Reenter(Resolution& r, std::string_view working_directory) {
  r.crd = FoldReentry(r.crd, working_directory);
  r.name = r.crd + r.baseName;
}

bool IsHtmlName(std::string_view baseName) {
  std::string_view tail = baseName.size() > 4 ? baseName.substr(baseName.size() - 4) : baseName;
  std::string up = UpStr(tail);
  return up == ".HTM" || up == "HTML";
}

}  // namespace webtrawl::verify
