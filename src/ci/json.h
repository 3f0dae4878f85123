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

// Whether `bytes` are valid UTF-8 throughout (and so stand in a JSON string as they are).
bool IsUtf8(std::string_view bytes);

// Appends `bytes` to `out` as a JSON string of ASCII that gives them back exactly: each byte
// below 20h, from 7Fh up, and "%" as "%" and two upper-case hex digits ("x%E9.htm"), '"' and
// '\' escaped with a backslash, every other byte as it is.
void AppendJsonBytes(std::string& out, std::string_view bytes);

// Appends `"name": ` and `bytes` as a JSON string; when the bytes are not UTF-8, so that the
// string reads them as Latin-1 and two names could read alike, then also `, "name_bytes": ` and
// the bytes as AppendJsonBytes writes them.
void AppendJsonField(std::string& out, std::string_view name, std::string_view bytes);

// `items` as a JSON array of strings on one line: ["a", "b"], or [] when empty.
std::string JsonStringArray(const std::vector<std::string>& items);

// The bytes of the items of `items` that are not UTF-8, as a JSON object on one line keyed by
// the item's index from 0 ({"2": "x%E9.htm"}), or {} when every item is UTF-8.
std::string JsonBytesOfArray(const std::vector<std::string>& items);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_JSON_H_
