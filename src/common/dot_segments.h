// Directory names without dot segments, so that every way of writing a directory gives one name.
#ifndef WEBTRAWL_COMMON_DOT_SEGMENTS_H_
#define WEBTRAWL_COMMON_DOT_SEGMENTS_H_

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
// The same, in place: `directory` keeps its storage, so a caller that cleans a name for every
// link need not allocate.
void CleanDotSegments(std::string& directory);

// `directory` (a result of RemoveDotSegments) with the climbs that come back into the working
// directory folded away: each "../" at its front that is followed by the name of the directory it
// climbed out of is removed together with that name. `working_directory` is the working
// directory's path from the root of its file system, components separated by "/" ("usr/doc/api"
// for "/usr/doc/api"). So from "/usr/doc/api", "../api/" is "" and "../../doc/api/x/" is "x/",
// while "../specs/" stays. Anything that does not climb is returned as it is.
std::string FoldReentry(std::string_view directory, std::string_view working_directory);
// FoldReentry of `directory` into itself.
void FoldReentryInPlace(std::string& directory, std::string_view working_directory);

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_DOT_SEGMENTS_H_
