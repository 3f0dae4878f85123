// The links of today's HTML (/M), read as a browser reads a URL: a value with a scheme is
// absolute, one that starts with "//" names another host, and everything else is a relative link,
// whatever colons its path, query or fragment hold. The name a relative link looks up is its path
// without the query, with "\" read as "/" and its escapes decoded; its fragment is kept as
// written, and so is the link itself, which is what its problem lines show.
#ifndef WEBTRAWL_SCAN_CLASSIFY_URL_H_
#define WEBTRAWL_SCAN_CLASSIFY_URL_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "common/short_string.h"
#include "scan/scan_report.h"

namespace webtrawl::scan {

// The mark that stands in a file's LinkPrefix, under /M, when its base names a place off the site:
// its relative links then leave the site too. (Under /M no prefix is ever put before a link.)
inline constexpr std::string_view kFarBase =
    "\x01"
    "far base";

// The mark that begins a file's LinkPrefix, under /M, when its base names a page of the site other
// than the file itself: what ModernBaseDirectory gave as its `page` follows. Every scan under /M
// starts from an empty prefix, so a page never takes the base of the page that linked to it.
inline constexpr std::string_view kBaseMark = "\x02";

// The parts of a link's recorded text.
//
// Under /M a link is recorded as written when the name it looks up is what stands before its
// first "#"; otherwise as written, a NUL and that name ("a%20b.html?x#s" is recorded as
// "a%20b.html?x#s", NUL, "a b.html"). The reader never gives a NUL in a value, so the first NUL
// ends the written link.
// A link that names a stylesheet (the href of a <link rel="stylesheet">, an @import) is
// recorded so, after a NUL in front: no other recorded text begins with one.
// In the classic reading a text is the file part, then "#" and the fragment.
struct LinkParts {
  std::string_view written;   // the link as its problem lines show it
  std::string_view filePart;  // the name looked up; empty for the file itself
  std::string_view fragment;  // empty when there is none; cut to kMaxAnchor in the classic reading
  bool stylesheet = false;    // what it reaches is read as CSS
};
LinkParts SplitModernLink(std::string_view text);
// Inline, as the walk asks it of every link.
inline LinkParts SplitLink(std::string_view text, bool modern) {
  if (modern) return SplitModernLink(text);
  const std::size_t hash = text.find('#');
  LinkParts parts{text, text.substr(0, hash), {}};
  if (hash != std::string_view::npos) parts.fragment = text.substr(hash + 1, kMaxAnchor);
  return parts;
}

// The length of the scheme that `value` starts with (an ASCII letter, then letters, digits, "+",
// "-" or ".", then ":", all before any "/", "?" or "#"), without its ":"; 0 when it has none.
std::size_t SchemeLength(std::string_view value);

// A URL as a browser takes it from an attribute or a stylesheet: without the blanks and controls
// around it and without its tabs and line ends.
void AsUrl(std::string& url);

// Classifies the link `value` (its outer blanks, tabs and line ends already removed) of a page
// read under /M, found on `line`, and reports it to scan.report:
// - a value that begins with "!" is ignored;
// - in a page whose base is off the site (kFarBase), and for a value with a scheme other than a
//   drive or "file", or that starts with two slashes: a far URL; but a value that begins with
//   OptB is a kMakeRelative problem unless it names the page itself;
// - a drive ("c:") or "file:" scheme: a kLocal problem (written above Volubility 0);
// - otherwise a relative link: kBackslash when its path holds "\", else the 8.3 and case checks
//   of its path when they are on; then it is recorded (Link) as SplitLink reads it. An empty
//   value is the page itself, and is no problem. With `stylesheet`, it is recorded as a link to a
//   stylesheet.
void ClassifyModernLink(FileScan& scan, std::string_view value, std::uint32_t line,
                        bool stylesheet = false);

// The directory that a base of `value` (outer blanks removed) gives the page whose directory is
// `crd`, under /M: a relative base resolves from `crd` ("/" from `site_root`), and one that begins
// with `opt_b` maps into `site_root`; the result has no dot segments. `page` gets what, from
// that directory, a link with no path of its own ("#x", "?q", "") names: the base's last segment
// ("p.html"), "./" when the base names a folder ("sub/", "/", "."), and "" when the base is the
// page's own address ("", "?v=1"). False, with `crd` left as it is, for a base off the site.
bool ModernBaseDirectory(std::string_view value, std::string_view opt_b, std::string_view site_root,
                         std::string& crd, std::string& page);

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_CLASSIFY_URL_H_
