/*
 * Writes the run as JUnit XML, with a test case for each page and the selected records as its
 * failures; records that are not selected are left out. JunitFormat groups the records by page
 * first, because the totals stand in the opening tags before the cases.
 */
#include <cstdio>
#include <map>

#include "ci/formats.h"
#include "ci/utf8.h"

namespace webtrawl::ci {
namespace {

// Without a file the target names the place, or the value when there is no target either.
std::string PlaceOf(const Record& record) {
  if (record.file.empty()) return record.target.empty() ? record.value : record.target;
  return record.file + ":" + std::to_string(record.line) + ":" + std::to_string(record.column);
}

}  // namespace

// Serves both attribute values and element text, so quotes are escaped too.
std::string XmlText(std::string_view bytes) {
  const std::string text = ToUtf8(bytes);
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '&':
        out += "&amp;";
        continue;
      case '<':
        out += "&lt;";
        continue;
      case '>':
        out += "&gt;";
        continue;
      case '"':
        out += "&quot;";
        continue;
      case '\'':
        out += "&apos;";
        continue;
      // Written as references because a parser turns a raw tab or line end in an attribute into a
      // space.
      case '\t':
        out += "&#9;";
        continue;
      case '\n':
        out += "&#10;";
        continue;
      case '\r':
        out += "&#13;";
        continue;
      default:
        break;
    }
    // XML 1.0 allows no other control characters, not even as references, so a visible symbol
    // stands in.
    if (byte < 0x20) {
      // U+2400 + byte in UTF-8: E2 90 80+byte.
      out += "\xe2\x90";
      out += static_cast<char>(0x80 + byte);
    } else if (byte == 0xEF && i + 2 < text.size() && text[i + 1] == '\xbf' &&
               (text[i + 2] == '\xbe' || text[i + 2] == '\xbf')) {
      // U+FFFE and U+FFFF are not XML characters either. U+FFFD replaces all three bytes, hence
      // the skip of two more.
      out += "\xef\xbf\xbd";
      i += 2;
    } else {
      out += c;
    }
  }
  return out;
}

std::string JunitFormat(const std::vector<Record>& records, const std::vector<std::string>& pages,
                        double seconds) {
  // The cases in order: the pages tested, then the other pages problems stand in.
  std::vector<std::string> cases = pages;
  std::map<std::string, std::vector<const Record*>> failures;
  // Tested pages start with an empty list, so `added` below is true only for a page not yet among
  // the cases.
  for (const std::string& page : pages) failures.try_emplace(page);
  for (const Record& record : records) {
    if (!record.selected) continue;
    const std::string page = record.file.empty() ? "(roots)" : record.file;
    const auto [at, added] = failures.try_emplace(page);
    if (added) cases.push_back(page);
    at->second.push_back(&record);
  }
  std::size_t failed_cases = 0;
  // Counts pages, not records: three failures on one page add 1.
  for (const auto& [page, failed] : failures) failed_cases += failed.empty() ? 0 : 1;
  char time[32];
  std::snprintf(time, sizeof time, "%.3f", seconds < 0 ? 0.0 : seconds);
  const std::string counts = "tests=\"" + std::to_string(cases.size()) + "\" failures=\"" +
                             std::to_string(failed_cases) + "\" errors=\"0\" time=\"" + time + "\"";
  std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
  text += "<testsuites name=\"webtrawl-ci\" " + counts + ">\n";
  text += "  <testsuite name=\"links\" " + counts + " skipped=\"0\">\n";
  for (const std::string& page : cases) {
    const std::string name = XmlText(page);
    text += "    <testcase classname=\"links\" name=\"" + name + "\"";
    const std::vector<const Record*>& failed = failures[page];
    if (failed.empty()) {
      text += "/>\n";
      continue;
    }
    text += ">\n";
    for (const Record* record : failed) {
      const std::string kind(KindName(record->kind));
      text += "      <failure type=\"" + kind + "\" message=\"" +
              XmlText(PlaceOf(*record) + ": " + kind + ": " + record->value) + "\">" +
              XmlText(PlaceOf(*record) + ": " + record->message) + "</failure>\n";
    }
    text += "    </testcase>\n";
  }
  text += "  </testsuite>\n</testsuites>\n";
  return text;
}

}  // namespace webtrawl::ci
