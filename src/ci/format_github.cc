/*
 * Writes each record as one GitHub Actions workflow command, an error when it is selected and a
 * warning otherwise. Escaping keeps text from a page from ending the line or the property it
 * stands in.
 */
#include "ci/formats.h"
#include "ci/utf8.h"

namespace webtrawl::ci {
namespace {

// One pass, so the added percent signs are not escaped again. "a:b,c%" gives "a%3Ab%2Cc%25" as a
// property and "a:b,c%25" as a message.
std::string Escaped(std::string_view bytes, bool property) {
  std::string out;
  for (const char c : ToUtf8(bytes)) {
    switch (c) {
      case '%':
        out += "%25";
        break;
      case '\r':
        out += "%0D";
        break;
      case '\n':
        out += "%0A";
        break;
      case ':':
        out += property ? "%3A" : ":";
        break;
      case ',':
        out += property ? "%2C" : ",";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

std::string GithubProperty(std::string_view bytes) {
  return Escaped(bytes, true);
}

std::string GithubMessage(std::string_view bytes) {
  return Escaped(bytes, false);
}

std::string GithubFormat(const std::vector<Record>& records) {
  std::string text;
  for (const Record& record : records) {
    text += record.selected ? "::error " : "::warning ";
    // A page with no line (an orphan) is annotated as a whole file.
    if (!record.file.empty()) text += "file=" + GithubProperty(record.file) + ",";
    if (!record.file.empty() && record.line > 0) {
      text += "line=" + std::to_string(record.line) + ",col=" + std::to_string(record.column) + ",";
    }
    // The title comes last and is always there, so the commas after the file and column are never
    // left dangling.
    text += "title=";
    text += GithubProperty(KindName(record.kind));
    text += "::";
    text +=
        GithubMessage(record.file.empty() ? record.target + ": " + record.message : record.message);
    text += '\n';
  }
  return text;
}

}  // namespace webtrawl::ci
