/*
 * Strips the trailing NUL marks from a page's anchors while listing the indices that had one, then
 * uses that list to rank ids ahead of names when a fragment is looked up.
 */
#include "verify/name_anchors.h"

#include <algorithm>

namespace webtrawl::verify {

void TakeNameMarks(RefList& anchors, std::vector<std::uint32_t>& names) {
  names.clear();
  for (std::size_t i = 0; i < anchors.size(); ++i) {
    RefEntry& anchor = anchors[i];
    // The empty test comes first because back() on an empty view is undefined.
    if (anchor.text.empty() || anchor.text.back() != '\0') continue;
    // A NUL adds nothing to a text's head, so the head stays right for the text without it.
    anchor.text.remove_suffix(1);
    // Indices go in ascending, which the binary search in IsName relies on.
    names.push_back(static_cast<std::uint32_t>(i));
  }
}

bool IsName(const std::vector<std::uint32_t>& names, std::size_t i) {
  return std::binary_search(names.begin(), names.end(), static_cast<std::uint32_t>(i));
}

long BrowserAnchor(const RefList& anchors, const std::vector<std::uint32_t>& names,
                   std::string_view fragment, std::string_view decoded) {
  const std::string_view wanted[2] = {fragment, decoded};
  // Kind outranks spelling, so an id matching only the decoded text beats a name matching the
  // fragment exactly.
  for (const bool name : {false, true}) {
    for (const std::string_view text : wanted) {
      for (std::size_t i = 0; i < anchors.size(); ++i) {
        if (anchors[i].text == text && IsName(names, i) == name) return static_cast<long>(i);
      }
    }
  }
  return -1;
}

}  // namespace webtrawl::verify
