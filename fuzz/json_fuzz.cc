// Fuzzes the JSON strings of webtrawl-ci's result: the input is any bytes, a name or value from a
// disk. Properties: the string is valid UTF-8 and holds no raw control character; a field whose
// bytes are not UTF-8 has its "_bytes" companion, which gives the bytes back exactly, and one
// whose bytes are UTF-8 has none and gives them back as they are.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "ci/json.h"
#include "fuzz/fuzz_input.h"

namespace {

using webtrawl::fuzz::Require;

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The bytes of a "_bytes" string (without its quotes); false when it is malformed.
bool DecodeBytes(std::string_view text, std::string& bytes) {
  bytes.clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\') {
      if (++i == text.size() || (text[i] != '"' && text[i] != '\\')) return false;
      bytes += text[i];
    } else if (text[i] == '%') {
      if (i + 2 >= text.size()) return false;
      const int high = HexDigit(text[i + 1]), low = HexDigit(text[i + 2]);
      if (high < 0 || low < 0) return false;
      bytes += static_cast<char>(high * 16 + low);
      i += 2;
    } else {
      const auto byte = static_cast<unsigned char>(text[i]);
      if (byte < 0x20 || byte >= 0x7F || byte == '%') return false;
      bytes += text[i];
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string string;
  webtrawl::ci::AppendJsonString(string, bytes);
  Require(webtrawl::ci::IsUtf8(string), "a JSON string is UTF-8");
  for (const char c : string) {
    Require(static_cast<unsigned char>(c) >= 0x20, "a JSON string holds no control character");
  }
  std::string field;
  webtrawl::ci::AppendJsonField(field, "v", bytes);
  const std::string plain = "\"v\": " + string;
  Require(field.starts_with(plain), "a field begins with its string");
  if (webtrawl::ci::IsUtf8(bytes)) {
    Require(field == plain, "a UTF-8 field has no companion");
    return 0;
  }
  const std::string companion = ", \"v_bytes\": \"";
  Require(field.size() > plain.size() + companion.size() &&
              field.compare(plain.size(), companion.size(), companion) == 0 && field.back() == '"',
          "a field that is not UTF-8 has its companion");
  std::string back;
  const std::size_t at = plain.size() + companion.size();
  Require(DecodeBytes(std::string_view(field).substr(at, field.size() - at - 1), back),
          "the companion is well formed");
  Require(back == bytes, "the companion gives the bytes back");
  return 0;
}
