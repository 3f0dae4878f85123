// The encoding of a page, as a browser learns it before it reads the page: from a byte order
// mark, else from a meta tag in the first 1024 bytes (`<meta charset="...">`, or
// `<meta http-equiv="content-type" content="...; charset=...">`), found the way a browser's
// prescan finds it (comments and other tags skipped, attributes read as its rules read them).
// And the conversion to UTF-8 of the pages in the encodings it reads: the single-byte encodings
// windows-1252 (which the labels latin1, iso-8859-1, us-ascii and the like name too),
// windows-1250, windows-1251, ISO-8859-2, ISO-8859-15 and KOI8-R, each by the labels browsers
// know it by, and UTF-16 in either byte order.
// A page that names no encoding is taken as UTF-8, but a byte that is not part of a valid UTF-8
// sequence in it is read as windows-1252, as a browser with a Western default reads such a page.
#ifndef WEBTRAWL_SCAN_PAGE_ENCODING_H_
#define WEBTRAWL_SCAN_PAGE_ENCODING_H_

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace webtrawl::scan {

// The bytes at the start of a page in which a meta tag may name its encoding.
inline constexpr std::size_t kPrescanBytes = 1024;

enum class PageEncoding : std::uint8_t {
  kUndeclared,  // no mark, no meta: UTF-8, stray bytes as windows-1252 (RepairStrayBytes)
  kUtf8,
  kWindows1252,
  kWindows1250,
  kWindows1251,
  kIso8859_2,
  kIso8859_15,
  kKoi8R,
  kUtf16Le,
  kUtf16Be,
  kOther,  // an encoding this reader does not convert: the bytes are taken as they stand
};

// The encoding that `label` names, in any case and with blanks around it, by the labels of the
// encodings above; kOther for any other label that is not empty; kUndeclared for an empty one.
PageEncoding EncodingOfLabel(std::string_view label);

struct SniffedEncoding {
  PageEncoding encoding = PageEncoding::kUndeclared;
  std::size_t bom = 0;  // the bytes of the byte order mark at the start, 0 without one
};

// The encoding that the start of a page names: `head` is the page's first bytes (up to 1024 of
// them, kPrescanBytes, are looked at; fewer only when the page is shorter). A byte order mark wins;
// a meta tag naming UTF-16 names UTF-8, since a page whose meta can be read byte by byte is not
// UTF-16.
SniffedEncoding SniffPageEncoding(std::string_view head);

// The label after "charset=" in the content of a meta tag ("text/html; charset=latin1" gives
// "latin1"), in quotes or not; false when it names none.
bool CharsetOfContent(std::string_view content, std::string_view& label);

// Replaces each byte of `text` that is not part of a valid UTF-8 sequence with the UTF-8 of the
// windows-1252 character it is; valid sequences stay as they are. Returns whether it changed
// anything. Inline for the look that finds the text ASCII, which nearly every value is.
bool RepairStrayBytesPastAscii(std::string& text);
inline bool RepairStrayBytes(std::string& text) {
  const char* p = text.data();
  std::size_t n = text.size();
  for (; n >= 8; p += 8, n -= 8) {
    std::uint64_t word;
    std::memcpy(&word, p, 8);
    if ((word & 0x8080808080808080u) != 0) return RepairStrayBytesPastAscii(text);
  }
  for (; n != 0; ++p, --n) {
    if (static_cast<unsigned char>(*p) >= 0x80) return RepairStrayBytesPastAscii(text);
  }
  return false;
}

// Converts a page, given in pieces of any size, to UTF-8: a code unit or a surrogate pair split
// between two pieces is put together. A UTF-16 code unit that is an unpaired surrogate becomes
// U+FFFD; so do a last odd byte and a high surrogate left at the end (Finish).
class PageDecoder {
 public:
  // Begins a page in `encoding`, whose first `skip` bytes (its byte order mark) are dropped.
  void Start(PageEncoding encoding, std::size_t skip);
  // Whether the page's bytes are read as they stand (UTF-8, undeclared and other encodings).
  bool PassesThrough() const {
    return high_half_ == nullptr && encoding_ != PageEncoding::kUtf16Le &&
           encoding_ != PageEncoding::kUtf16Be;
  }
  // The UTF-8 of the next `size` bytes, valid until the next call.
  std::string_view Decode(const char* data, std::size_t size);
  // The UTF-8 of what is left pending at the end of the page, valid until the next call.
  std::string_view Finish();

 private:
  void AppendUnit(std::uint16_t unit);

  PageEncoding encoding_ = PageEncoding::kUndeclared;
  const std::uint16_t* high_half_ = nullptr;  // of a single-byte encoding: 80h to FFh
  std::size_t skip_ = 0;
  std::string out_;
  int odd_byte_ = -1;       // the first byte of a UTF-16 code unit split between pieces
  std::uint16_t high_ = 0;  // a high surrogate waiting for its low one, or 0
};

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_PAGE_ENCODING_H_
