// Short (8.3) names for the entries of a directory, and the wildcard rules of the two searches.
//
// A valid 8.3 name (1 to 8 characters, optionally "." and 1 to 3 more, none of them a blank, a
// control character or one of "*+,./:;<=>?[\]|) has itself, upper-cased, as its short name. Every
// other entry gets an alias NAME~N.EXT: the name without leading dots split at its last ".", both
// parts upper-cased with blanks and dots dropped and the characters +,;=[] and the ones DOS
// forbids replaced by "_", the base cut so that base, "~" and N fill at most 8 characters, the
// extension cut to 3. N counts from 1 and is the smallest that no other entry of the directory
// holds, the entries taken in sorted (byte) order, so the aliases are stable for a listing and
// change only when the listing does. Two valid 8.3 names that differ only in case (which DOS
// cannot hold) share their short name.
#ifndef WEBTRAWL_PLATFORM_SHORT_NAMES_H_
#define WEBTRAWL_PLATFORM_SHORT_NAMES_H_

#include <string>
#include <string_view>
#include <vector>

namespace webtrawl::platform {

bool IsValid83(std::string_view name);

// The short names of `names` (a directory's entries, "." and ".." left out), index by index.
std::vector<std::string> ShortNames(const std::vector<std::string>& names);

// The entries of the directory `dir` (a POSIX path, "" for the current directory) in directory
// order, "." and ".." left out. False, with errno set, when it cannot be read.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names);

// The classic match: pattern and name are laid out as 8 + 3 characters filled with blanks, "*"
// fills the rest of its part with "?", and "?" matches any character, a blank too. Letters match
// in either case. So "*.*" matches every name, "*" only names without an extension, and "A?.HTM"
// also "A.HTM".
bool MatchShort(std::string_view pattern, std::string_view short_name);

// The long-name match, case-sensitive: "*" matches any run of characters, dots included; "?" one
// character, or none at the end of the name or before a "."; a "." followed only by "*" to the
// end of the pattern also matches the end of a name, so "*.*" matches every name and "a.*"
// matches "a".
bool MatchLong(std::string_view pattern, std::string_view name);

// True when a search with the attribute `mask` (and, for 714Eh, the `required` bits) finds an
// entry with `attributes`, as DOS filters: normal files always, directories (10h), hidden (02h)
// and system (04h) entries only with their bit in the mask, nothing for the volume-label mask
// 08h alone, and only entries that carry every required bit.
bool SearchAllows(std::uint8_t attributes, std::uint8_t mask, std::uint8_t required);

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_SHORT_NAMES_H_
