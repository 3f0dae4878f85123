// The pieces of JSON that webtrawl-ci writes, by hand: strings, and arrays of strings.
#ifndef WEBTRAWL_CI_JSON_H_
#define WEBTRAWL_CI_JSON_H_

#include <string>
#include <string_view>
#include <vector>

namespace webtrawl::ci {

// Appends `bytes` to `out` as a JSON string, quotes included. The bytes are names and values
// from the disk, in no known encoding, so the string is valid JSON whatever they hold:
// - valid UTF-8 passes unchanged (a sequence of the shortest form, not a surrogate, at most
//   U+10FFFF);
// - each other byte stands as "\u00XX", the character that its Latin-1 reading gives, so that
//   a page in Latin-1 still reads right;
// - '"' and '\' are escaped with a backslash, and every control character below 20h as
//   "\u00XX" (lower-case hex digits).
void AppendJsonString(std::string& out, std::string_view bytes);

// `items` as a JSON array of strings on one line: ["a", "b"], or [] when empty.
std::string JsonStringArray(const std::vector<std::string>& items);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_JSON_H_
