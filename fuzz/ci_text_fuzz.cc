// Fuzzes what webtrawl-ci makes of names and values from the disk for its formats, its ignore
// patterns and its baseline. The input is a byte of knobs, then fields: a pattern, texts, and a
// page with a line number and a value. Properties: XML text holds no byte XML 1.0 cannot, no
// markup character outside a reference, and is valid UTF-8; a GitHub property holds no CR, LF,
// ":" or ",", a message no CR or LF, and both read back to the text; a baseline made of the keys
// reads back to them; a text escaped byte by byte matches itself as a pattern, and "*" matches
// everything; a column is never past the end of its line.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ci/baseline.h"
#include "ci/columns.h"
#include "ci/formats.h"
#include "ci/ignore.h"
#include "ci/utf8.h"
#include "fuzz/fuzz_input.h"

namespace {

using webtrawl::fuzz::Require;
namespace ci = webtrawl::ci;

bool ValidUtf8(std::string_view text) {
  for (std::size_t i = 0; i < text.size();) {
    if (static_cast<unsigned char>(text[i]) < 0x80) {
      ++i;
      continue;
    }
    const std::size_t length = ci::Utf8SequenceLength(text.substr(i));
    if (length == 0) return false;
    i += length;
  }
  return true;
}

void CheckXml(std::string_view bytes) {
  const std::string xml = ci::XmlText(bytes);
  Require(ValidUtf8(xml), "XML text is valid UTF-8");
  for (std::size_t i = 0; i < xml.size(); ++i) {
    const auto c = static_cast<unsigned char>(xml[i]);
    Require(c >= 0x20, "XML text holds no control byte");
    Require(c != '<' && c != '>' && c != '"' && c != '\'', "XML text holds no markup byte");
    if (c == '&') {
      const std::string_view rest = std::string_view(xml).substr(i);
      bool known = false;
      for (std::string_view ref :
           {"&amp;", "&lt;", "&gt;", "&quot;", "&apos;", "&#9;", "&#10;", "&#13;"}) {
        known = known || rest.starts_with(ref);
      }
      Require(known, "every & in XML text starts a reference");
    }
    Require(!std::string_view(xml).substr(i).starts_with("\xef\xbf\xbe") &&
                !std::string_view(xml).substr(i).starts_with("\xef\xbf\xbf"),
            "XML text holds no U+FFFE or U+FFFF");
  }
}

// The text GitHub reads from an escaped property or message.
std::string GithubUnescape(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size()) {
      const std::string_view code = text.substr(i + 1, 2);
      const char* from[] = {"25", "0D", "0A", "3A", "2C"};
      const char to[] = {'%', '\r', '\n', ':', ','};
      bool done = false;
      for (std::size_t k = 0; k < 5; ++k) {
        if (code == from[k]) {
          out += to[k];
          i += 2;
          done = true;
          break;
        }
      }
      if (done) continue;
    }
    out += text[i];
  }
  return out;
}

void CheckGithub(std::string_view bytes) {
  const std::string property = ci::GithubProperty(bytes);
  Require(property.find_first_of("\r\n:,") == std::string::npos,
          "a property holds no CR, LF, colon or comma");
  Require(GithubUnescape(property) == ci::ToUtf8(bytes), "a property reads back");
  const std::string message = ci::GithubMessage(bytes);
  Require(message.find_first_of("\r\n") == std::string::npos, "a message holds no CR or LF");
  Require(GithubUnescape(message) == ci::ToUtf8(bytes), "a message reads back");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  webtrawl::fuzz::FuzzInput input(data, size);
  const std::uint8_t knobs = input.Byte();
  const std::string_view pattern = input.Field();
  const std::string_view text = input.Field();
  const std::string_view page = input.Field();
  const std::string_view value = input.Field();

  CheckXml(text);
  CheckGithub(text);

  // Patterns: bounded work whatever the stars, and a text escaped byte by byte is itself.
  ci::GlobMatch(pattern, text);
  std::string escaped;
  for (char c : text) {
    escaped += '\\';
    escaped += c;
  }
  Require(ci::GlobMatch(escaped, text), "an escaped text matches itself");
  Require(ci::GlobMatch("*", text), "a star matches everything");
  Require(ci::GlobMatch(std::string(text) + "*", std::string(text) + std::string(value)) ||
              text.find_first_of("*?[\\") != std::string_view::npos,
          "a plain prefix and a star match what begins with it");

  // The baseline: keys of any bytes read back as written.
  const ci::Kind kind = static_cast<ci::Kind>(knobs % ci::kKindCount);
  const std::vector<std::string> keys = {ci::BaselineKey(page, value, kind),
                                         ci::BaselineKey(text, page, kind)};
  std::set<std::string> read;
  std::string error;
  Require(ci::ParseBaseline(ci::BaselineText(keys), read, error), "a baseline written is read");
  Require(read == std::set<std::string>(keys.begin(), keys.end()), "a baseline reads back");
  ci::ParseBaseline(input.Rest(), read, error);

  // Columns.
  const std::vector<std::size_t> starts = ci::LineStarts(input.Rest());
  const std::uint32_t line = 1 + knobs % 8;
  const std::uint32_t column = ci::ColumnIn(input.Rest(), starts, line, value);
  if (line <= starts.size()) {
    const std::size_t begin = starts[line - 1];
    const std::size_t end = line < starts.size() ? starts[line] : input.Rest().size();
    Require(
        column >= 1 && column <= ci::CharacterCount(input.Rest().substr(begin, end - begin)) + 1,
        "a column lies on its line");
  } else {
    Require(column == 0, "a line past the end has no column");
  }
  return 0;
}
