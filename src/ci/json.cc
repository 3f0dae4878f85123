/*
 * Writes names of unknown encoding as JSON, appending to the caller's string. AppendJsonString
 * gives the readable form, in which a stray byte becomes a character, and AppendJsonBytes the
 * exact one. IsUtf8 decides where the exact form has to stand beside the readable one.
 */
#include "ci/json.h"

#include "ci/utf8.h"

namespace webtrawl::ci {
namespace {

void AppendEscapedByte(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u00";
  out += kHex[byte >> 4];
  out += kHex[byte & 0xF];
}

}  // namespace

void AppendJsonString(std::string& out, std::string_view bytes) {
  out += '"';
  std::size_t i = 0;
  while (i < bytes.size()) {
    // Where char is signed, E9h would be negative and pass for a control character without this
    // cast.
    const auto byte = static_cast<unsigned char>(bytes[i]);
    if (byte == '"' || byte == '\\') {
      out += '\\';
      out += static_cast<char>(byte);
      ++i;
    } else if (byte < 0x20) {
      AppendEscapedByte(out, byte);
      ++i;
    } else if (byte < 0x80) {
      out += static_cast<char>(byte);
      ++i;
    } else if (std::size_t length = Utf8SequenceLength(bytes.substr(i)); length > 0) {
      out.append(bytes.substr(i, length));
      i += length;
    } else {
      // Only one byte is consumed, so a good sequence right after a broken one is still found: E2
      // 82 E2 82 AC gives two escapes and then the whole character.
      AppendEscapedByte(out, byte);
      ++i;
    }
  }
  out += '"';
}

bool IsUtf8(std::string_view bytes) {
  std::size_t i = 0;
  while (i < bytes.size()) {
    if (static_cast<unsigned char>(bytes[i]) < 0x80) {
      ++i;
    } else if (std::size_t length = Utf8SequenceLength(bytes.substr(i)); length > 0) {
      i += length;
    } else {
      return false;
    }
  }
  return true;
}

void AppendJsonBytes(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  out += '"';
  for (const char c : bytes) {
    const auto byte = static_cast<unsigned char>(c);
    // "%" is escaped too, or a name that really holds "%E9" would read like the byte E9h.
    if (byte < 0x20 || byte >= 0x7F || byte == '%') {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      if (byte == '"' || byte == '\\') out += '\\';
      out += c;
    }
  }
  out += '"';
}

void AppendJsonField(std::string& out, std::string_view name, std::string_view bytes) {
  out += '"';
  // The name is written unescaped, so it must hold no quote, backslash or control character.
  out += name;
  out += "\": ";
  AppendJsonString(out, bytes);
  if (IsUtf8(bytes)) return;
  out += ", \"";
  out += name;
  out += "_bytes\": ";
  AppendJsonBytes(out, bytes);
}

std::string JsonBytesOfArray(const std::vector<std::string>& items) {
  std::string out = "{";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (IsUtf8(items[i])) continue;
    // Tests what was written, not the index, because valid items are skipped: the first entry may
    // be item 2.
    if (out.size() > 1) out += ", ";
    out += '"';
    out += std::to_string(i);
    out += "\": ";
    AppendJsonBytes(out, items[i]);
  }
  out += '}';
  return out;
}

std::string JsonStringArray(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ", ";
    AppendJsonString(out, items[i]);
  }
  out += ']';
  return out;
}

}  // namespace webtrawl::ci
