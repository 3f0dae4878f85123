// Fuzzes the reading of far pages and far URLs: any page gives anchors, one a line, each of which
// is found again; the first part of a page (what a bounded read leaves) reads without fault; and
// the form a far URL is asked in is its own form, without a fragment.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "external/far_url.h"
#include "external/page_anchors.h"

namespace {

[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace webtrawl::external;
  const std::string_view page(reinterpret_cast<const char*>(data), size);
  const std::string anchors = PageAnchors(page);
  if (!anchors.empty() && anchors.back() != '\n') Broken("anchors end with a line end");
  for (std::size_t at = 0; at < anchors.size();) {
    const std::size_t end = anchors.find('\n', at);
    const std::string_view anchor = std::string_view(anchors).substr(at, end - at);
    if (anchor.find('%') == std::string_view::npos && !HasAnchor(anchors, anchor))
      Broken("each anchor is found");
    at = end + 1;
  }
  if (PageAnchors(page) != anchors) Broken("the same page gives the same anchors");
  PageAnchors(page.substr(0, size / 2));
  if (const auto far = ParseFarUrl(page)) {
    if (far->url.find('#') != std::string::npos) Broken("no fragment is asked for");
    if (!far->url.starts_with("http://") && !far->url.starts_with("https://"))
      Broken("only http and https are asked");
    const auto again = ParseFarUrl(far->url);
    if (!again || again->url != far->url || again->host != far->host)
      Broken("the asked form is its own form");
  }
  return 0;
}
