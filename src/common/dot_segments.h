// Directory names without dot segments, so that every way of writing a directory gives one name.
#ifndef COMMON_DOT_SEGMENTS_H_
#define COMMON_DOT_SEGMENTS_H_

#include <string>
#include <string_view>

namespace webtrawl {

// `directory` (empty or ending in "/") with its dot segments removed as a browser removes them:
// a "." component is dropped, and a ".." component removes the component before it, an empty one
// (from "//") included. A ".." that has nothing left to remove, or stands after a kept "..", stays,
// so a directory above the working directory keeps its climb at the front ("../../"). Every other
// component stays as written, empty ones included; nothing is probed and nothing is folded. The
// result is again empty or ends in "/".
std::string RemoveDotSegments(std::string_view directory);

}  // namespace webtrawl

#endif  // COMMON_DOT_SEGMENTS_H_
