// The anchors of a far HTML page, found as the HTML5 reader (/M) finds those of a page on disk.
#ifndef WEBTRAWL_EXTERNAL_PAGE_ANCHORS_H_
#define WEBTRAWL_EXTERNAL_PAGE_ANCHORS_H_

#include <string>
#include <string_view>

namespace webtrawl::external {

// The anchors (id of any element, name of a) of `html`, a page or the first part of one, each
// cut as a fragment is cut for its comparison, one a line, in source order. Reads nothing but
// the text given and reports nothing: links, problems and traces of the page are dropped.
std::string PageAnchors(std::string_view html);

// Whether `fragment` names one of `anchors` (as PageAnchors gives them), compared as the walk
// compares the fragments of local links.
bool HasAnchor(std::string_view anchors, std::string_view fragment);

}  // namespace webtrawl::external

#endif  // WEBTRAWL_EXTERNAL_PAGE_ANCHORS_H_
