#include "scan/attributes.h"

#include <algorithm>
#include <cstring>

#include "common/short_string.h"
#include "scan/classify.h"

namespace webtrawl::scan {
namespace {

struct TableRow {
  std::string_view prefix;
  std::string_view attribute;
};

constexpr TableRow kTable[] = {
    {"IMG ", "SRC="},    {"SCRIPT ", "SRC="},  {"FRAME ", "SRC="},
    {"IFRAME ", "SRC="}, {"EMBED ", "SRC="},   {"AREA ", "HREF="},
    {"LINK ", "HREF="},  {"APPLET ", "CODE="}, {"META ", "URL="},
};
constexpr std::size_t kMetaRow = 8;

constexpr std::string_view kParamWords[] = {"IMAGE", "FILENAME", "URL",    "DATAURL",
                                            "SRC",   "LINK",     "SOURCE", "MOVIE"};

// Whether `tag` begins with `prefix` (upper case) once a to z are upper-cased.
bool StartsUpper(std::span<const char> tag, std::string_view prefix) {
  if (prefix.size() > tag.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (UpChar(tag[i]) != prefix[i]) return false;
  }
  return true;
}

// A cheap test that rules out the tags no recogniser can apply to (most tags of a page), so that
// only the others pay for the upper-cased copy.
bool MayApply(std::span<const char> tag, bool look_in_param) {
  if (tag.size() < 2) return false;
  switch (UpChar(tag[0])) {
    case 'A':
      return tag[1] == ' ' || StartsUpper(tag, "AREA ") || StartsUpper(tag, "APPLET ");
    case 'H':
      return tag[1] >= '1' && tag[1] <= '6';
    case 'P':
      return look_in_param && StartsUpper(tag, "PARAM ");
    case 'I':
      return StartsUpper(tag, "IMG ") || StartsUpper(tag, "IFRAME ");
    case 'S':
      return StartsUpper(tag, "SCRIPT ");
    case 'F':
      return StartsUpper(tag, "FRAME ");
    case 'E':
      return StartsUpper(tag, "EMBED ");
    case 'L':
      return StartsUpper(tag, "LINK ");
    case 'M':
      return StartsUpper(tag, "META ");
    case 'B':
      return StartsUpper(tag, "BASE HREF");
    default:
      return false;
  }
}

std::span<char> DropFront(std::span<char> tag, std::size_t n) {
  return tag.subspan(std::min(n, tag.size()));
}

// The length of `tag` before the first `stop`, or all of it. A value runs for tens of bytes, which
// the library search crosses many at a time.
std::size_t UpTo(std::span<const char> tag, char stop) {
  const void* at = tag.empty() ? nullptr : std::memchr(tag.data(), stop, tag.size());
  return at == nullptr ? tag.size()
                       : static_cast<std::size_t>(static_cast<const char*>(at) - tag.data());
}

std::size_t SkipSpaces(std::span<const char> tag, std::size_t pos) {
  while (pos < tag.size() && tag[pos] == ' ') ++pos;
  return pos;
}

// The A tag's first attribute decides; anything but HREF or NAME is an odd A-ref.
RefKind RecogniseA(FileScan& scan, std::span<char>& tag, std::uint32_t line) {
  std::size_t pos = SkipSpaces(tag, 2);
  char word_text[4];
  const std::size_t word_size = std::min<std::size_t>(4, tag.size() - pos);
  for (std::size_t i = 0; i < word_size; ++i) word_text[i] = UpChar(tag[pos + i]);
  const std::string_view word(word_text, word_size);
  RefKind kind = RefKind::None;
  if (word == "HREF") {
    kind = RefKind::Link;
  } else if (word == "NAME") {
    kind = RefKind::Anchor;
  } else {
    scan.report.Problem(
        {.kind = ProblemKind::kOddARef, .file = scan.name, .line = line, .value = word});
  }
  // Through the attribute name and the one character after it, normally "=".
  tag = DropFront(tag, pos + 5);
  return kind;
}

RefKind RecogniseHeading(std::span<char>& tag) {
  // The third character is passed over whatever it is.
  std::size_t pos = SkipSpaces(tag, std::min<std::size_t>(3, tag.size()));
  if (tag.size() < pos + 2 || UpChar(tag[pos]) != 'I' || UpChar(tag[pos + 1]) != 'D') {
    return RefKind::None;
  }
  tag = DropFront(tag, pos + 3);
  return RefKind::Anchor;
}

// The test behind most recognisers. `upper` is the upper-cased copy of `tag` (same length). True
// when `upper` begins with `prefix`, contains `word` (unless empty) and contains `attribute`; then
// sets `kind` to Link and narrows `tag` to what follows the first occurrence of `attribute`. On
// false nothing changes.
bool MatchAttr(std::string_view upper, std::string_view prefix, std::string_view word,
               std::string_view attribute, std::span<char>& tag, RefKind& kind) {
  if (!upper.starts_with(prefix)) return false;
  if (!word.empty() && upper.find(word) == std::string_view::npos) return false;
  std::size_t at = upper.find(attribute);
  if (at == std::string_view::npos) return false;
  kind = RefKind::Link;
  tag = DropFront(tag, at + attribute.size());
  return true;
}

RefKind RecogniseTable(const Options& options, std::span<char>& tag) {
  char upper_text[kMaxString];
  std::transform(tag.begin(), tag.end(), upper_text, UpChar);
  const std::string_view upper(upper_text, tag.size());
  RefKind kind = RefKind::None;
  if (options.LookInParam && upper.starts_with("PARAM ")) {
    for (std::string_view word : kParamWords) {
      if (MatchAttr(upper, "", word, "VALUE=", tag, kind)) return kind;
    }
  }
  for (std::size_t row = 0; row < std::size(kTable); ++row) {
    if (MatchAttr(upper, kTable[row].prefix, "", kTable[row].attribute, tag, kind)) {
      // A refresh instruction keeps, at its end, the quote that closes CONTENT.
      if (row == kMetaRow && !tag.empty() && (tag.back() == '"' || tag.back() == '\'')) {
        tag = tag.first(tag.size() - 1);
      }
      return kind;
    }
  }
  return kind;
}

}  // namespace

bool MayApplyToRaw(std::span<const char> raw, bool look_in_param) {
  // No recogniser's test looks past the 9 characters of "BASE HREF".
  char head[9];
  const std::size_t n = std::min(raw.size(), sizeof head);
  for (std::size_t i = 0; i < n; ++i) {
    head[i] = static_cast<unsigned char>(raw[i]) <= ' ' ? ' ' : raw[i];
  }
  return MayApply(std::span<const char>(head, n), look_in_param);
}

namespace {

// FindValue for a tag of at most 255 characters that MayApply takes.
RefKind FindTakenValue(FileScan& scan, std::span<char>& tag, std::uint32_t line) {
  const Options& options = scan.options;
  RefKind kind = RefKind::None;
  if (StartsUpper(tag, "A ")) {
    kind = RecogniseA(scan, tag, line);
  } else if (UpChar(tag[0]) == 'H' && tag[1] >= '1' && tag[1] <= '6') {
    kind = RecogniseHeading(tag);
  } else {
    const bool base = StartsUpper(tag, "BASE HREF");
    kind = RecogniseTable(options, tag);
    if (kind == RefKind::None && base) {
      kind = RefKind::Base;
      scan.report.Problem({.kind = ProblemKind::kBaseNotFullyHandled,
                           .file = scan.name,
                           .line = line,
                           .stop = false});
      tag = DropFront(tag, 10);
    }
  }
  if (kind == RefKind::None) return kind;

  // The value: quoted by its first character up to the same quote (or the end), else up to the
  // first blank.
  tag = DropFront(tag, SkipSpaces(tag, 0));
  if (tag.empty()) return kind;
  const char quote = tag[0];
  if (quote == '"' || quote == '\'') {
    tag = tag.subspan(1);
    tag = tag.first(UpTo(tag, quote));
    return kind;
  }
  tag = tag.first(UpTo(tag, ' '));
  if (options.CheckUnquoted > 0) {
    scan.report.Problem({.kind = ProblemKind::kNotInQuotes,
                         .file = scan.name,
                         .line = line,
                         .value = std::string_view(tag.data(), tag.size()),
                         .stop = options.CheckUnquoted == kStop});
  }
  return kind;
}

// Classifies the value of `tag`, a value of `kind`.
void Classify(FileScan& scan, std::span<char> tag, RefKind kind, std::uint32_t line) {
  ClassifyValue(scan, std::string_view(tag.data(), tag.size()), kind, line);
}

}  // namespace

RefKind FindValue(FileScan& scan, std::span<char>& tag, std::uint32_t line) {
  if (tag.size() > kMaxString) tag = tag.first(kMaxString);
  if (!MayApply(tag, scan.options.LookInParam)) return RefKind::None;
  return FindTakenValue(scan, tag, line);
}

void ScanTag(FileScan& scan, std::span<char> tag, std::uint32_t line) {
  const RefKind kind = FindValue(scan, tag, line);
  if (kind != RefKind::None) Classify(scan, tag, kind, line);
}

void ScanTakenTag(FileScan& scan, std::span<char> tag, std::uint32_t line) {
  const RefKind kind = FindTakenValue(scan, tag, line);
  if (kind != RefKind::None) Classify(scan, tag, kind, line);
}

}  // namespace webtrawl::scan
