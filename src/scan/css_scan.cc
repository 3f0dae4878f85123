#include "scan/css_scan.h"

#include <string>
#include <vector>

#include "scan/classify_url.h"
#include "scan/css_links.h"

namespace webtrawl::scan {
namespace {

// The links found, kept for the thread so that their storage serves the next text.
std::vector<CssLink>& Found() {
  thread_local std::vector<CssLink> links;
  links.clear();
  return links;
}

}  // namespace

void ScanStyleText(FileScan& scan, std::string_view css, std::uint32_t first_line) {
  std::vector<CssLink>& links = Found();
  FindCssLinks(css, first_line, links);
  for (CssLink& link : links) {
    AsUrl(link.url);
    ClassifyModernLink(scan, link.url, link.line, link.import);
  }
}

void ScanStyleAttribute(FileScan& scan, std::string_view css, std::uint32_t line) {
  // Every URL of CSS stands inside a function's parentheses; most style values hold none.
  if (css.find('(') == std::string_view::npos) return;
  std::vector<CssLink>& links = Found();
  FindCssLinks(css, line, links);
  for (CssLink& link : links) {
    if (link.import) continue;
    AsUrl(link.url);
    ClassifyModernLink(scan, link.url, line);
  }
}

}  // namespace webtrawl::scan
