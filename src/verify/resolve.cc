#include "verify/resolve.h"

#include <cstdint>
#include <cstring>

#include "common/dot_segments.h"
#include "common/short_string.h"
#include "platform/dos_path.h"

namespace webtrawl::verify {
namespace {

// Whether a component of `written` (a directory part: each component ends in "/") is "." or "..".
// Such a component begins with a dot, and most directory parts hold no dot at all, or only the
// dots of their climbs.
bool HasDotComponent(std::string_view written) {
  const char* const begin = written.data();
  const char* const end = begin + written.size();
  for (const char* dot = begin; dot < end; ++dot) {
    dot = static_cast<const char*>(std::memchr(dot, '.', static_cast<std::size_t>(end - dot)));
    if (dot == nullptr) return false;
    if (dot != begin && dot[-1] != '/') continue;
    // `written` ends in "/", so a dot is never its last byte, nor the second of two dots.
    if (dot[1] == '/' || (dot[1] == '.' && dot[2] == '/')) return true;
  }
  return false;
}

// The position of the last "/" of `text`, or npos; where the C library has a search from the
// end, that search, and not a loop a byte at a time.
std::size_t LastSlash(std::string_view text) {
#if defined(__GLIBC__)
  const void* at = text.empty() ? nullptr : ::memrchr(text.data(), '/', text.size());
  return at == nullptr ? std::string_view::npos
                       : static_cast<std::size_t>(static_cast<const char*>(at) - text.data());
#else
  return text.rfind('/');
#endif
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
  const std::size_t slash = LastSlash(filePart);
  const std::size_t base_start = slash == std::string_view::npos ? 0 : slash + 1;
  std::string_view written = filePart.substr(0, base_start);
  // Most climbs leave a directory of `crd` itself: those are taken off `crd` before it is copied,
  // so that only a name with a dot component further in needs the cleaning pass. A climb out of
  // a climb, or out of a "." that an unclean directory might hold, is left to that pass.
  std::size_t keep = crd.size();
  while (keep > 0 && written.starts_with("../")) {
    // The start of the last component, which the "/" at keep - 1 ends.
    const std::size_t before = LastSlash(crd.substr(0, keep - 1));
    const std::size_t last = before == std::string_view::npos ? 0 : before + 1;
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

bool NamesNoFile(std::string_view name) {
  return platform::HasControlCharacter(name);
}

std::string_view PlatformFileName(std::string_view name, std::string& storage) {
  if (!platform::IsNullDevice(name)) return name;
  storage = "./";
  storage += name;
  return storage;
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
