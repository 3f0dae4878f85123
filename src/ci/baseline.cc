/*
 * Turns each problem into a one-line text key, writes a list of keys out as a file, and reads such
 * a file back into a set. Keys stay in their escaped form throughout: the parser checks the shape
 * of a line but decodes nothing, so a key read back matches a fresh one from BaselineKey byte for
 * byte. A change to the escapes would therefore stop the keys in existing files from matching.
 */
#include "ci/baseline.h"

#include <algorithm>

namespace webtrawl::ci {
namespace {

void AppendEscaped(std::string& out, std::string_view bytes) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (const char c : bytes) {
    // Taken unsigned so that E9h counts as 233 and is copied as it stands; where char is signed it
    // would be negative, fall below 20h and be escaped.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        if (byte < 0x20 || byte == 0x7F) {
          out += "\\x";
          out += kHex[byte >> 4];
          out += kHex[byte & 0xF];
        } else {
          out += c;
        }
    }
  }
}

}  // namespace

const char kBaselineHeader[] =
    "# webtrawl-ci baseline: the known problems, one a line as PAGE<tab>LINK<tab>KIND, sorted "
    "(\\\\ \\t \\n \\r \\xNN stand for bytes of the names)\n";

std::string BaselineKey(std::string_view file, std::string_view value, Kind kind) {
  std::string key;
  // A line that begins with "#" is a comment: a page whose name does has it escaped.
  if (file.starts_with('#')) {
    key += "\\x23";
    file.remove_prefix(1);
  }
  AppendEscaped(key, file);
  key += '\t';
  AppendEscaped(key, value);
  key += '\t';
  key += KindName(kind);
  return key;
}

std::string BaselineText(std::vector<std::string> keys) {
  std::sort(keys.begin(), keys.end());
  // unique drops only neighbouring repeats, so the sort has to come first.
  keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
  std::string text = kBaselineHeader;
  for (const std::string& key : keys) {
    text += key;
    text += '\n';
  }
  return text;
}

bool ParseBaseline(std::string_view text, std::set<std::string>& keys, std::string& error) {
  const std::vector<std::string> kinds = KindNames(KindSet().set());
  // Lines gather here and reach `keys` only once the last one has passed, so refused text leaves
  // the caller's set as it was.
  std::set<std::string> read;
  std::size_t number = 0;
  while (!text.empty()) {
    // Comments and empty lines count too, so the number in an error is the line an editor shows.
    ++number;
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (line.empty() || line.starts_with('#')) continue;
    const std::size_t first = line.find('\t');
    // Without a first tab the search is skipped, as npos + 1 would wrap to 0. For "a<tab>b<tab>"
    // the tabs are at 1 and 3, and the empty kind is refused below.
    const std::size_t second = first == std::string_view::npos ? first : line.find('\t', first + 1);
    if (second == std::string_view::npos || line.find('\t', second + 1) != std::string_view::npos) {
      error = "line " + std::to_string(number) + ": not PAGE<tab>LINK<tab>KIND";
      return false;
    }
    const std::string_view kind = line.substr(second + 1);
    if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) {
      error = "line " + std::to_string(number) + ": unknown kind \"" + std::string(kind) + "\"";
      return false;
    }
    read.emplace(line);
  }
  keys.merge(read);
  return true;
}

}  // namespace webtrawl::ci
