// What webtrawl-ci leaves out of its outputs and its exit status: links that match a pattern,
// pages that match a pattern, and whole kinds.
#ifndef WEBTRAWL_CI_IGNORE_H_
#define WEBTRAWL_CI_IGNORE_H_

#include <string>
#include <string_view>
#include <vector>

#include "ci/kinds.h"

namespace webtrawl::ci {

// Whether `text` matches `pattern` whole. "*" matches any run of bytes, "/" and "#" included;
// "?" one byte; "[abc]", "[a-z]" one byte of the set, "[!...]" one byte not in it (a "]" first in
// the set is one of its bytes; a "[" with no closing "]" is itself); "\" takes the next byte as it
// is. Every other byte matches itself; case matters. Takes time in proportion to the product of
// the lengths at most, whatever the stars.
bool GlobMatch(std::string_view pattern, std::string_view text);

struct IgnoreRules {
  std::vector<std::string> links;  // --ignore: on the link as written and on its resolved target
  std::vector<std::string> pages;  // --ignore-file: on the page the problem stands in
  KindSet kinds;                   // --ignore-kind

  bool empty() const { return links.empty() && pages.empty() && kinds.none(); }
  // Whether a problem of `kind` on page `file` about `value` (resolved to `target`, empty when
  // it was not) is left out.
  bool Ignores(Kind kind, std::string_view file, std::string_view value,
               std::string_view target) const;
};

// Reads a --ignore-kind value: kind names separated by commas, added to `kinds`. On an empty or
// unknown name returns false with a message naming it and the valid names, `kinds` unchanged.
bool ParseIgnoreKinds(std::string_view text, KindSet& kinds, std::string& error);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_IGNORE_H_
