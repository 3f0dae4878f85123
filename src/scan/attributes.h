// Attribute recognition: finds the one checked value of a tag (a link, an anchor name or a BASE
// HREF), cuts it out and hands it on to classification.
#ifndef WEBTRAWL_SCAN_ATTRIBUTES_H_
#define WEBTRAWL_SCAN_ATTRIBUTES_H_

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "scan/scan_report.h"

namespace webtrawl::scan {

// What a tag's value is. The numbers of Link and Anchor are fixed: they choose the list and the
// counter a value is recorded in.
enum class RefKind : std::uint8_t { None = 0, Link = 1, Anchor = 2, Base = 3 };

// Recognises `tag` (a tag's body without "<" and ">", control bytes already spaces; only its first
// 255 characters are looked at) by its name at the start and one attribute text, both matched
// without regard to the case of a to z. The first recogniser that applies decides: "A " with HREF
// or NAME as first attribute, H1 to H6 with ID as first attribute, PARAM (only with LookInParam),
// the IMG/SCRIPT/FRAME/IFRAME/EMBED/AREA/LINK/APPLET/META rows, and "BASE HREF". Reports the
// kOddARef, kBaseNotFullyHandled and kNotInQuotes (when CheckUnquoted is above 0) problems of the
// tag, which stands on `line` of the scan's file; then hands the value, in the case it was written
// in, to ClassifyValue. The bytes of `tag` may be rewritten; nothing outside it is touched.
void ScanTag(FileScan& scan, std::span<char> tag, std::uint32_t line);

// ScanTag for a tag of at most 255 characters, control bytes already spaces, that MayApplyToRaw
// took before they were: the tag extractor's way in, which does not make the test again.
void ScanTakenTag(FileScan& scan, std::span<char> tag, std::uint32_t line);

// False when a tag whose first character is `first` is one ScanTag passes over whatever follows
// (so also when `first` is a control byte, which the tag extractor turns into a space): a cheap
// test that lets most tags of a page go untouched.
constexpr bool MayHoldValue(char first) {
  constexpr std::uint32_t kFirsts = [] {
    std::uint32_t bits = 0;
    for (const char c : std::string_view("ABEFHILMPS")) bits |= std::uint32_t{1} << (c - 'A');
    return bits;
  }();
  const unsigned letter = static_cast<unsigned char>(first | 0x20) - unsigned{'a'};
  return letter < 26 && ((kFirsts >> letter) & 1) != 0;
}

// False when ScanTag would pass over the tag whose raw body (control bytes not yet spaces) is
// `raw`, as it will with LookInParam set to `look_in_param`: the test the tag extractor makes
// before it rewrites a tag, so that the tags of a page no recogniser wants are only read.
bool MayApplyToRaw(std::span<const char> raw, bool look_in_param);
// MayApplyToRaw, in line for the tag a page holds most of that it takes: "A" and a space.
inline bool MayApplyToRawTag(std::span<const char> raw, bool look_in_param) {
  if (raw.size() >= 2 && (raw[0] | 0x20) == 'a' && static_cast<unsigned char>(raw[1]) <= ' ') {
    return true;
  }
  return MayApplyToRaw(raw, look_in_param);
}

// ScanTag without the classification: recognises `tag` and narrows it to the value, reporting the
// problems of the tag as ScanTag does. Returns the kind; on None `tag` is left at some part of
// itself that means nothing.
RefKind FindValue(FileScan& scan, std::span<char>& tag, std::uint32_t line);

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_ATTRIBUTES_H_
