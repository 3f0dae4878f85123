// Character references as HTML5 decodes them in attribute values: the named references of its
// table (char_ref_table.cc, written by make_char_refs.py), and the numeric ones with their
// replacements.
#ifndef WEBTRAWL_SCAN_CHAR_REFS_H_
#define WEBTRAWL_SCAN_CHAR_REFS_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace webtrawl::scan {

// One named reference: its name after "&" ("amp;", or "amp" for one of the legacy names that may
// be written without ";") and what it stands for, in UTF-8.
struct NamedRef {
  std::string_view name;
  std::string_view value;
};

extern const NamedRef kNamedRefs[];  // sorted by name
extern const std::size_t kNamedRefCount;

// Finds the longest name of the table that the characters after "&" begin with, one character at
// a time, so that the characters may arrive in pieces. Feed returns false once no name begins
// with what was fed (the character that made it false is not part of any name); until then every
// character fed is part of some name's beginning.
class NamedRefMatcher {
 public:
  NamedRefMatcher() { Reset(); }
  void Reset();
  bool Feed(char c);
  // The number of characters fed that make the longest name found so far; 0 when none.
  std::size_t matched() const { return matched_; }
  // The reference of that name; only when matched() is above 0.
  const NamedRef& match() const { return kNamedRefs[match_]; }
  // The characters fed while Feed returned true.
  std::size_t fed() const { return fed_; }

 private:
  std::size_t lo_ = 0;  // the names that begin with what was fed: [lo_, hi_)
  std::size_t hi_ = 0;
  std::size_t fed_ = 0;
  std::size_t matched_ = 0;
  std::size_t match_ = 0;
};

// The code point that the numeric reference `number` stands for: U+FFFD for 0, for a surrogate
// and for anything above U+10FFFF; the Windows-1252 character for the 27 numbers from 80h to 9Fh
// that HTML5 maps; any other number as it is. `number` saturates above 10FFFFh in the caller.
std::uint32_t NumericRefCodePoint(std::uint32_t number);

// Appends `code_point` (at most 10FFFFh) in UTF-8.
void AppendUtf8(std::string& out, std::uint32_t code_point);

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_CHAR_REFS_H_
