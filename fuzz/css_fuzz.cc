// Fuzzes the reader of a stylesheet's links: for any text, every link has a URL and a line within
// the text, in order, and its lines follow the line the text begins on; a rule put before the
// text adds its own link and changes none of the text's; the text inside a comment gives none;
// and each URL found, written back as a quoted url() or @import with its specials escaped, reads
// back as itself.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "scan/css_links.h"

namespace {

using webtrawl::fuzz::Require;
using webtrawl::scan::CssLink;
using webtrawl::scan::FindCssLinks;

std::vector<CssLink> Links(std::string_view css, std::uint32_t first_line) {
  std::vector<CssLink> links;
  FindCssLinks(css, first_line, links);
  return links;
}

bool Same(const CssLink& a, const CssLink& b) {
  return a.url == b.url && a.line == b.line && a.import == b.import;
}

// `url` as the text of a quoted string: quotes of both kinds, backslashes, line ends and controls
// escaped.
std::string Escaped(std::string_view url) {
  std::string out;
  for (char c : url) {
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\'' || c == '\\' || u < 0x20 || u == 0x7F) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\%x ", u);
      out += escape;
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view css(reinterpret_cast<const char*>(data), size);
  std::uint32_t feeds = 0;
  for (char c : css) feeds += c == '\n';

  const std::vector<CssLink> links = Links(css, 1);
  std::uint32_t last = 1;
  for (const CssLink& link : links) {
    Require(!link.url.empty(), "a link without a URL");
    Require(link.line >= last && link.line <= 1 + feeds, "a link's line out of order or range");
    last = link.line;
  }

  const std::vector<CssLink> later = Links(css, 100);
  Require(later.size() == links.size(), "the first line changes the links");
  for (std::size_t i = 0; i < links.size(); ++i) {
    CssLink moved = links[i];
    moved.line += 99;
    Require(Same(moved, later[i]), "the first line changes a link otherwise than its line");
  }

  const std::vector<CssLink> after = Links("a{b:url(q.png)}\n" + std::string(css), 1);
  Require(after.size() == links.size() + 1 && Same(after[0], {"q.png", 1, false}),
          "a rule before the text loses its link");
  for (std::size_t i = 0; i < links.size(); ++i) {
    CssLink moved = links[i];
    moved.line += 1;
    Require(Same(moved, after[i + 1]), "a rule before the text changes its links");
  }

  std::string commented = "/*" + std::string(css) + "*/";
  for (std::size_t i = 2; i + 3 < commented.size(); ++i) {
    if (commented[i] == '*' && commented[i + 1] == '/') commented[i] = ' ';
  }
  Require(Links(commented, 1).empty(), "a link read inside a comment");

  for (const CssLink& link : links) {
    const std::string text = Escaped(link.url);
    const std::vector<CssLink> url = Links("a{b:url(\"" + text + "\")}", 1);
    Require(url.size() == 1 && Same(url[0], {link.url, 1, false}), "a URL does not read back");
    const std::vector<CssLink> import = Links("@import '" + text + "';", 1);
    Require(import.size() == 1 && Same(import[0], {link.url, 1, true}),
            "an import does not read back");
  }
  return 0;
}
