#include "scan/classify_url.h"

#include <array>
#include <cstring>

#include "common/dot_segments.h"
#include "common/short_string.h"
#include "scan/classify.h"
#include "scan/form_checks.h"

namespace webtrawl::scan {
namespace {

bool IsAsciiLetter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The characters of a scheme after its first, by byte: every link is looked at up to its first
// other character.
constexpr std::array<bool, 256> kSchemeChars = [] {
  std::array<bool, 256> table{};
  for (int c = 0; c < 256; ++c) {
    table[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '+' || c == '-' || c == '.';
  }
  return table;
}();

bool IsSchemeChar(char c) {
  return kSchemeChars[static_cast<unsigned char>(c)];
}

bool IsSlash(char c) {
  return c == '/' || c == '\\';
}

// The path of a relative link ends at its query or its fragment.
std::size_t PathEnd(std::string_view value) {
  const std::size_t end = value.find_first_of("?#");
  return end == std::string_view::npos ? value.size() : end;
}

// The name a path looks up: "\" as "/", then its escapes decoded, appended to `out`.
void AppendLookedUp(std::string& out, std::string_view path) {
  const std::size_t start = out.size();
  out.append(path);
  for (std::size_t i = start; i < out.size(); ++i) {
    if (out[i] == '\\') out[i] = '/';
  }
  PercentDecode(out, start);
}

// Whether the last segment of `path` is "." or "..": then the path names a folder, as though it
// ended in "/".
bool EndsInDotSegment(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? path : path.substr(slash + 1);
  return last == "." || last == "..";
}

bool HasDoubledSlash(std::string_view path) {
  return path.find("//") != std::string_view::npos;
}

// The looked-up name from `start` of `out` as a folder or a file is served: a last segment "." or
// ".." as the folder it names ("sub/.." as "sub/../"), and the empty segments of a doubled "/"
// dropped, as the file system and static hosts drop them, once the dot segments have been
// removed as a browser removes them (for which ".." takes off an empty segment: "a//../b" is
// "a/b"). So "dir//" and "dir/" are one folder. A name that comes to nothing is "./", the folder
// it is in, never the page itself.
void AsServed(std::string& out, std::size_t start) {
  if (EndsInDotSegment(std::string_view(out).substr(start))) out += '/';
  if (!HasDoubledSlash(std::string_view(out).substr(start))) return;
  const bool from_root = out.size() > start && out[start] == '/';
  const std::size_t path = start + (from_root ? 1 : 0);
  const std::size_t base = start + std::string_view(out).substr(start).rfind('/') + 1;
  std::string directory = out.substr(path, base - path);
  const std::string file = out.substr(base);
  CleanDotSegments(directory);
  out.resize(path);
  for (std::size_t i = 0; i < directory.size(); ++i) {
    const bool empty_segment = directory[i] == '/' && (out.size() == path || out.back() == '/');
    if (!empty_segment) out += directory[i];
  }
  out += file;
  if (out.size() == start) out += "./";
}

void Address(FileScan& scan, std::string_view value, std::size_t scheme, std::uint32_t line) {
  const Options& options = scan.options;
  const std::string& base = options.OptB;
  // OptB is the address of the site root, where the page's own address starts from.
  std::string_view self = scan.name;
  if (self.starts_with(options.SiteRoot)) self.remove_prefix(options.SiteRoot.size());
  if (!base.empty() && value.starts_with(base) &&
      !(value.size() == base.size() + self.size() && value.ends_with(self))) {
    scan.report.Problem(
        {.kind = ProblemKind::kMakeRelative, .file = scan.name, .line = line, .value = value});
    return;
  }
  const bool local = scheme == 1 || (scheme == 4 && SameUpper(value.substr(0, 4), "FILE"));
  if (!local) {
    scan.report.FarUrl(value, line);
    return;
  }
  ReportLocal(scan, value, line);
}

// Whether any byte of `s` is 0 to 32, eight bytes at a time.
bool HasControlOrBlank(std::string_view s) {
  std::size_t i = 0;
  constexpr std::uint64_t kOnes = 0x0101010101010101u;
  constexpr std::uint64_t kHigh = 0x8080808080808080u;
  for (; i + 8 <= s.size(); i += 8) {
    std::uint64_t word;
    std::memcpy(&word, s.data() + i, 8);
    // A byte below 33 borrows in word - 33 ones where neither it nor the result has its top bit.
    if (((word - 33 * kOnes) & ~word & kHigh) != 0) return true;
  }
  for (; i < s.size(); ++i) {
    if (static_cast<unsigned char>(s[i]) <= ' ') return true;
  }
  return false;
}

}  // namespace

// The checks see the URL a browser takes.
void AsUrl(std::string& url) {
  auto outer = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  // Nearly every URL has no blank or control at all: one look, a word at a time, says so.
  if (!HasControlOrBlank(url)) return;
  std::size_t begin = 0;
  std::size_t end = url.size();
  while (begin < end && outer(url[begin])) ++begin;
  while (end > begin && outer(url[end - 1])) --end;
  std::size_t out = 0;
  for (std::size_t i = begin; i < end; ++i) {
    const char c = url[i];
    if (c != '\t' && c != '\n' && c != '\r') url[out++] = c;
  }
  url.resize(out);
}

LinkParts SplitModernLink(std::string_view text) {
  LinkParts parts;
  if (!text.empty() && text[0] == '\0') {
    parts.stylesheet = true;
    text.remove_prefix(1);
  }
  // The text of an empty link may have no storage at all, which memchr must not be given.
  if (text.empty()) return parts;
  const void* nul = std::memchr(text.data(), '\0', text.size());
  const std::size_t end =
      nul == nullptr ? text.size() : static_cast<const char*>(nul) - text.data();
  parts.written = text.substr(0, end);
  const std::size_t hash = parts.written.find('#');
  if (hash != std::string_view::npos) parts.fragment = parts.written.substr(hash + 1);
  parts.filePart = nul == nullptr ? parts.written.substr(0, hash) : text.substr(end + 1);
  return parts;
}

std::size_t SchemeLength(std::string_view value) {
  if (value.empty() || !IsAsciiLetter(value[0])) return 0;
  std::size_t i = 1;
  while (i < value.size() && IsSchemeChar(value[i])) ++i;
  return i < value.size() && value[i] == ':' ? i : 0;
}

void ClassifyModernLink(FileScan& scan, std::string_view value, std::uint32_t line,
                        bool stylesheet) {
  if (!value.empty() && value[0] == '!') return;
  if (const std::size_t scheme = SchemeLength(value); scheme != 0) {
    Address(scan, value, scheme, line);
    return;
  }
  if (scan.LinkPrefix == kFarBase ||
      (value.size() >= 2 && IsSlash(value[0]) && IsSlash(value[1]))) {
    // Counted; with no scheme of its own it is not one the far check asks.
    scan.report.FarUrl(value, line);
    return;
  }
  const Options& options = scan.options;
  // One look at the path finds where it ends and what it holds.
  std::size_t path_end = 0;
  bool backslash = false;
  bool percent = false;
  for (; path_end < value.size(); ++path_end) {
    const char c = value[path_end];
    if (static_cast<unsigned char>(c) > '?' && c != '\\') continue;
    if (c == '?' || c == '#') break;
    backslash |= c == '\\';
    percent |= c == '%';
  }
  const std::string_view path = value.substr(0, path_end);
  // A name that ends in "." (rare) or holds "//" may not be served as written.
  const bool served_otherwise =
      (path.ends_with('.') && EndsInDotSegment(path)) || HasDoubledSlash(path);
  if (options.BackslashCheck && backslash) {
    scan.report.Problem(
        {.kind = ProblemKind::kBackslash, .file = scan.name, .line = line, .value = value});
  } else {
    if (options.Check83 > 0) ReportNot83(scan, path, line);
    if (options.CheckUpperCase > 0) ReportNotLowerCase(scan, path, line);
  }
  RefEntry entry;
  entry.line = line;
  // Most links look up what they say: they are kept as they are, with no copy made here.
  const bool as_written = (path_end == value.size() || value[path_end] == '#') && !backslash &&
                          !percent && !served_otherwise;
  if (as_written && !stylesheet) {
    entry.text = value;
  } else {
    thread_local std::string text;
    text.clear();
    if (stylesheet) text += '\0';
    text.append(value);
    if (!as_written) {
      text += '\0';
      const std::size_t looked_up = text.size();
      AppendLookedUp(text, path);
      // An empty path is the page itself (or its base), and stays empty.
      if (text.size() > looked_up) AsServed(text, looked_up);
    }
    entry.text = text;
  }
  scan.report.Link(entry);
}

bool ModernBaseDirectory(std::string_view value, std::string_view opt_b, std::string_view site_root,
                         std::string& crd, std::string& page) {
  std::string directory;
  std::string_view path = value;
  bool elsewhere = true;  // false while the base is the page's own address
  if (!opt_b.empty() && value.starts_with(opt_b)) {
    directory = site_root;
    path.remove_prefix(opt_b.size());
  } else if (SchemeLength(value) != 0 ||
             (value.size() >= 2 && IsSlash(value[0]) && IsSlash(value[1]))) {
    return false;
  } else {
    directory = crd;
    elsewhere = false;
  }
  if (!path.empty() && IsSlash(path[0])) {
    directory = site_root;
    path.remove_prefix(1);
    elsewhere = true;
  }
  path = path.substr(0, PathEnd(path));
  std::string looked_up;
  AppendLookedUp(looked_up, path);
  AsServed(looked_up, 0);
  // The base's last segment names a page, the one a link of no path names; its folder is where
  // the other links start from.
  const std::size_t folder = looked_up.rfind('/') + 1;
  page.assign(looked_up, folder);
  if (page.empty() && (elsewhere || !path.empty())) page = "./";
  looked_up.resize(folder);
  directory += looked_up;
  crd = RemoveDotSegments(directory);
  return true;
}

}  // namespace webtrawl::scan
