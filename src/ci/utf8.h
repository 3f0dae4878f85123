// Text from the disk in no known encoding, made into Unicode for formats that must hold it.
#ifndef WEBTRAWL_CI_UTF8_H_
#define WEBTRAWL_CI_UTF8_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace webtrawl::ci {

// The length of the valid UTF-8 sequence of two to four bytes at the start of `bytes` (the
// shortest form, not a surrogate, at most U+10FFFF), or 0.
std::size_t Utf8SequenceLength(std::string_view bytes);

// `bytes` as UTF-8: valid UTF-8 passes unchanged, and every other byte of 80h or more stands for
// its Latin-1 character, so that a page in Latin-1 still reads right. Bytes below 80h are
// unchanged.
std::string ToUtf8(std::string_view bytes);

// The number of characters in `bytes` as ToUtf8 reads them.
std::size_t CharacterCount(std::string_view bytes);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_UTF8_H_
