// Under /M with the check of unused anchors on, which anchors of a page are the names of its a
// elements rather than ids: a fragment finds an element whose id equals it before an a whose
// name does, so when both share a value it is the id that is used. The HTML5 scan records such
// a name with a NUL after it (no value holds one); the walk takes the marks off once the page is
// read, before anything looks at its anchors, and keeps which ones they were.
#ifndef WEBTRAWL_VERIFY_NAME_ANCHORS_H_
#define WEBTRAWL_VERIFY_NAME_ANCHORS_H_

#include <cstdint>
#include <string_view>
#include <vector>

#include "common/ref_list.h"

namespace webtrawl::verify {

// Takes the marks off the anchors of `anchors` that have one, and puts their indices, in
// order, in `names` (emptied first).
void TakeNameMarks(RefList& anchors, std::vector<std::uint32_t>& names);

// The anchor a browser goes to for `fragment` (and `decoded`, its escapes decoded): the first
// id equal to the fragment, else the first id equal to `decoded`, else the first name equal to
// the fragment, else the first name equal to `decoded`; -1 for none. `names` are the indices of
// the names, in order.
long BrowserAnchor(const RefList& anchors, const std::vector<std::uint32_t>& names,
                   std::string_view fragment, std::string_view decoded);

// Whether anchor `i` is one of `names`.
bool IsName(const std::vector<std::uint32_t>& names, std::size_t i);

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_NAME_ANCHORS_H_
