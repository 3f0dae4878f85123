/*
 * Writes the run as a SARIF 2.1.0 log with one rule for each Kind and one result for each record.
 * The JSON is put together as text, with the strings that vary going through Json for quoting.
 * Results point at their rules by position, so the rules must stay in the order of Kind.
 */
#include "ci/baseline.h"
#include "ci/formats.h"
#include "ci/json.h"

namespace webtrawl::ci {
namespace {

// What each kind means, in the order of Kind.
constexpr std::string_view kRuleTexts[kKindCount] = {
    "A linked file is not found.",
    "A linked directory is not found.",
    "The fragment of a link names no anchor of its target.",
    "A link to a file finds a directory.",
    "A link to a directory finds something else.",
    "A linked file cannot be looked up, opened or read.",
    "A link's name is not an 8.3 name.",
    "A link's name is not all lower case.",
    "An attribute value is empty.",
    "A link holds a backslash.",
    "A link is an absolute address into the site.",
    "A link refers to a local drive.",
    "An attribute value is not in quotes.",
    "An A tag whose first attribute is neither HREF nor NAME.",
    "A BASE tag, which is not fully handled.",
    "A link holds \"...\".",
    "A NAME is defined twice in its file.",
    "A NAME that no link uses.",
};

std::string Json(std::string_view bytes) {
  std::string out;
  AppendJsonString(out, bytes);
  return out;
}

}  // namespace

// Escapes byte by byte with no conversion to UTF-8, and keeps "/" so that folders stay apart: "a
// b/c.htm" gives "a%20b/c.htm", and the byte E9 gives "%E9".
std::string UriReference(std::string_view bytes) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    // Unsigned, so that a byte above 7F shifts down to an index from 0 to 15.
    const auto byte = static_cast<unsigned char>(c);
    const bool unreserved = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                            (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                            c == '~' || c == '/';
    if (unreserved) {
      out += c;
    } else {
      out += '%';
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    }
  }
  return out;
}

// `done` and `exit_status` are written separately, so a run that went through can still carry an
// exit code other than 0.
std::string SarifFormat(const std::vector<Record>& records, std::string_view version, bool done,
                        int exit_status) {
  std::string text =
      "{\n"
      "  \"$schema\": \"https://json.schemastore.org/sarif-2.1.0.json\",\n"
      "  \"version\": \"2.1.0\",\n"
      "  \"runs\": [\n"
      "    {\n"
      "      \"tool\": {\n"
      "        \"driver\": {\n"
      "          \"name\": \"webtrawl-ci\",\n"
      "          \"version\": " +
      Json(version) +
      ",\n"
      "          \"rules\": [";
  // The loop index is both the Kind and the position in kRuleTexts, and it is what ruleIndex
  // refers to below.
  for (std::size_t i = 0; i < kKindCount; ++i) {
    text += i == 0 ? "\n" : ",\n";
    text += "            {\"id\": " + Json(KindName(static_cast<Kind>(i))) +
            ", \"shortDescription\": {\"text\": " + Json(kRuleTexts[i]) + "}}";
  }
  text +=
      "\n          ]\n"
      "        }\n"
      "      },\n"
      "      \"invocations\": [{\"executionSuccessful\": " +
      std::string(done ? "true" : "false") + ", \"exitCode\": " + std::to_string(exit_status) +
      "}],\n"
      "      \"columnKind\": \"unicodeCodePoints\",\n"
      "      \"results\": [";
  for (std::size_t i = 0; i < records.size(); ++i) {
    const Record& r = records[i];
    text += i == 0 ? "\n" : ",\n";
    text += "        {\"ruleId\": " + Json(KindName(r.kind)) +
            ", \"ruleIndex\": " + std::to_string(static_cast<std::size_t>(r.kind)) +
            ", \"level\": " + (r.selected ? "\"error\"" : "\"warning\"") +
            ", \"message\": {\"text\": " +
            Json(r.file.empty() ? r.target + ": " + r.message : r.message) + "}";
    const std::string uri = UriReference(r.file.empty() ? r.target : r.file);
    // A record with neither file nor target gets no location at all.
    if (!uri.empty()) {
      text +=
          ", \"locations\": [{\"physicalLocation\": {\"artifactLocation\": {\"uri\": " + Json(uri) +
          "}";
      // SARIF counts columns from 1, so an unknown column of 0 is written as 1.
      if (!r.file.empty() && r.line > 0) {
        text += ", \"region\": {\"startLine\": " + std::to_string(r.line) +
                ", \"startColumn\": " + std::to_string(r.column > 0 ? r.column : 1) + "}";
      }
      text += "}}]";
    }
    // The key is made from file, value and kind without the line, so a problem that moves within
    // its page keeps its fingerprint.
    text += ", \"partialFingerprints\": {\"webtrawlBaselineKey/v1\": " +
            Json(BaselineKey(r.file, r.value, r.kind)) + "}}";
  }
  // With no records the bracket closes on the same line, giving "[]".
  text += records.empty() ? "]\n" : "\n      ]\n";
  text +=
      "    }\n"
      "  ]\n"
      "}\n";
  return text;
}

}  // namespace webtrawl::ci
