/*
 * Tells valid UTF-8 sequences from stray bytes, for converting and for counting.
 * Utf8SequenceLength is the one judge: ToUtf8 and CharacterCount both step by its answer, so the
 * count agrees with the characters that the conversion writes.
 */
#include "ci/utf8.h"

namespace webtrawl::ci {

std::size_t Utf8SequenceLength(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const auto at = [&](std::size_t i) { return static_cast<unsigned char>(bytes[i]); };
  const unsigned char lead = at(0);
  std::size_t length = 0;
  // The second byte's range rules out the overlong forms, the surrogates and what lies past
  // U+10FFFF.
  unsigned char low = 0x80, high = 0xBF;
  // C0 and C1 could only begin overlong forms, so they are refused along with stray continuation
  // bytes; ASCII also gives 0.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  // The size is tested first, so that at(1) is not read past the end.
  if (bytes.size() < length || at(1) < low || at(1) > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if ((at(i) & 0xC0) != 0x80) return 0;
  }
  return length;
}

std::string ToUtf8(std::string_view bytes) {
  std::string out;
  out.reserve(bytes.size());
  std::size_t i = 0;
  while (i < bytes.size()) {
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
    } else if (std::size_t length = Utf8SequenceLength(bytes.substr(i)); length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      // A stray E9 becomes C3 A9: its top two bits go into the first byte, the low six into the
      // second.
      out += static_cast<char>(0xC0 | (byte >> 6));
      out += static_cast<char>(0x80 | (byte & 0x3F));
      ++i;
    }
  }
  return out;
}

std::size_t CharacterCount(std::string_view bytes) {
  std::size_t count = 0;
  std::size_t i = 0;
  while (i < bytes.size()) {
    const std::size_t length = Utf8SequenceLength(bytes.substr(i));
    i += length > 0 ? length : 1;
    ++count;
  }
  return count;
}

}  // namespace webtrawl::ci
