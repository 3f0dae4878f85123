#include "verify/resolve.h"

#include <cstdint>
#include <cstring>

#include "common/dot_segments.h"
#include "common/short_string.h"

namespace webtrawl::verify {
namespace {

// Whether a component of `written` (a directory part: each component ends in "/") is "." or "..".
bool HasDotComponent(std::string_view written) {
  std::size_t start = 0;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] != '/') continue;
    const std::size_t length = i - start;
    if (length >= 1 && length <= 2 && written[start] == '.' &&
        (length == 1 || written[start + 1] == '.'))
      return true;
    start = i + 1;
  }
  return false;
}

}  // namespace

Resolution ResolveName(std::string_view crd, std::string_view filePart) {
  Resolution r;
  ResolveName(crd, filePart, r);
  return r;
}

void ResolveName(std::string_view crd, std::string_view filePart, Resolution& r) {
  const std::size_t directory = ResolvedName(crd, filePart, r.name);
  r.crd.assign(r.name, 0, directory);
  r.baseName.assign(r.name, directory);
}

std::size_t ResolvedName(std::string_view crd, std::string_view filePart, std::string& name) {
  if (filePart.starts_with('/')) {
    filePart.remove_prefix(1);
    crd = {};
  }
  const std::size_t slash = filePart.rfind('/');
  const std::size_t base_start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view written = filePart.substr(0, base_start);
  // Most climbs leave a directory of `crd` itself: those are taken off `crd` before it is copied,
  // so that only a name with a dot component further in needs the cleaning pass. A climb out of
  // a climb, or out of a "." that an unclean directory might hold, is left to that pass.
  std::size_t keep = crd.size();
  while (keep > 0 && written.starts_with("../")) {
    std::size_t last = keep - 1;  // the "/" that ends the last component
    while (last > 0 && crd[last - 1] != '/') --last;
    const std::string_view component = crd.substr(last, keep - 1 - last);
    if (component == "." || component == "..") break;
    keep = last;
    written.remove_prefix(3);
  }
  name.assign(crd.substr(0, keep));
  name.append(written);
  // The directory of a file is already clean, so only a file part with a dot component needs the
  // cleaning pass.
  if (HasDotComponent(written)) CleanDotSegments(name);
  const std::size_t directory = name.size();
  name.append(filePart.substr(base_start));
  return directory;
}

bool ClimbsOut(const Resolution& r) {
  return r.crd.starts_with("../");
}

void Reenter(Resolution& r, std::string_view working_directory) {
  FoldReentryInPlace(r.crd, working_directory);
  r.name.assign(r.crd);
  r.name.append(r.baseName);
}

bool HasTrebleDot(std::string_view text) {
  const std::size_t n = text.size();
  if (n < 8) {
    std::size_t run = 0;
    for (const char c : text) {
      run = c == '.' ? run + 1 : 0;
      if (run == 3) return true;
    }
    return false;
  }
  // Eight bytes a look, each six on from the one before and the last ending at the end, so that
  // every run of three lies whole in some look. A link that climbs has a dot every few bytes, and
  // a library search would start again at each.
  constexpr std::uint64_t kLow = 0x7F7F7F7F7F7F7F7Fu;
  constexpr std::uint64_t kDots = 0x2E2E2E2E2E2E2E2Eu;
  auto has_run = [&](std::size_t at) {
    std::uint64_t word;
    std::memcpy(&word, text.data() + at, 8);
    const std::uint64_t x = word ^ kDots;
    // The top bit of each byte that is a dot, exactly: no borrow runs from one byte to the next.
    const std::uint64_t dot = ~(((x & kLow) + kLow) | x | kLow);
    return (dot & (dot >> 8) & (dot >> 16)) != 0;
  };
  std::size_t at = 0;
  for (; at + 8 <= n; at += 6) {
    if (has_run(at)) return true;
  }
  return has_run(n - 8);
}

bool IsHtmlName(std::string_view baseName) {
  std::string_view tail = baseName.size() > 4 ? baseName.substr(baseName.size() - 4) : baseName;
  std::string up = UpStr(tail);
  return up == ".HTM" || up == "HTML";
}

}  // namespace webtrawl::verify
