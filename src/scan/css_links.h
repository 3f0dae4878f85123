// The links of a stylesheet: every url(...) and every @import of one, found as a browser's CSS
// reader finds them. Comments are skipped, strings are read whole (with their escapes and line
// continuations), and a "url(" counts only where it begins a token (not in "myurl(", "#url(",
// "2url(" or a comment), in any case and written with escapes. The URL is that of
// url(x), url("x"), url('x'), @import "x", @import url(x) and each string right inside
// image-set() or -webkit-image-set() (image-set("a.png" 1x, "b.png" 2x)), with CSS escapes decoded
// (and NUL as U+FFFD); blanks around an unquoted URL are dropped. A url(...) that a browser drops
// as malformed (a quote, "(" or a control inside an unquoted URL, a blank inside it, a string cut
// by a line end) gives no link, and neither does an empty URL, which a stylesheet writes for
// "none". The bytes are taken as they stand: the stylesheet's own encoding is not looked at.
//
// It is to be called on the text of a stylesheet file, of a <style> element (which the HTML5
// reader hands on to a sink that asks, Html5TagSink::StyleText) or of a style attribute, with the
// line that text begins on; resolving the URLs (against the stylesheet, or the page) is the
// caller's.
#ifndef WEBTRAWL_SCAN_CSS_LINKS_H_
#define WEBTRAWL_SCAN_CSS_LINKS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace webtrawl::scan {

struct CssLink {
  std::string url;
  // The line where the URL's token begins ("url(" or the string of an @import): `first_line`
  // plus the line feeds before it.
  std::uint32_t line = 0;
  bool import = false;  // from an @import
};

// Appends the links of `css`, in order, to `links`.
void FindCssLinks(std::string_view css, std::uint32_t first_line, std::vector<CssLink>& links);

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_CSS_LINKS_H_
