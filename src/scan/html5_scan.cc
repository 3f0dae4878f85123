#include "scan/html5_scan.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "common/short_string.h"
#include "scan/classify.h"
#include "scan/classify_url.h"
#include "scan/css_scan.h"
#include "scan/form_checks.h"
#include "scan/page_encoding.h"
#include "scan/tag_extractor.h"

namespace webtrawl::scan {
namespace {

bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

std::string_view Trim(std::string_view s) {
  while (!s.empty() && IsAsciiSpace(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsAsciiSpace(s.back())) s.remove_suffix(1);
  return s;
}

bool EqualsLower(std::string_view s, std::string_view lower) {
  if (s.size() != lower.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    if (c != lower[i]) return false;
  }
  return true;
}

// Compared with the literal's length known, so that the test compiles to a few instructions.
template <std::size_t N>
bool Is(std::string_view s, const char (&literal)[N]) {
  return s.size() == N - 1 && std::memcmp(s.data(), literal, N - 1) == 0;
}

// The elements whose attributes give links, by the attributes that do.
enum class Element : std::uint8_t {
  kOther,
  kA,         // href, name
  kHrefLink,  // area, link: href
  kBase,
  kSrc,     // script, iframe, frame, embed, track, audio, input: src
  kSrcset,  // img, source: src, srcset
  kVideo,   // src, poster
  kObject,  // data
  kParam,
  kMeta,
};

Element ElementOf(std::string_view name) {
  switch (name.size()) {
    case 1:
      return name[0] == 'a' ? Element::kA : Element::kOther;
    case 3:
      return Is(name, "img") ? Element::kSrcset : Element::kOther;
    case 4:
      if (Is(name, "area") || Is(name, "link")) return Element::kHrefLink;
      if (Is(name, "base")) return Element::kBase;
      if (Is(name, "meta")) return Element::kMeta;
      return Element::kOther;
    case 5:
      if (Is(name, "frame") || Is(name, "embed") || Is(name, "track") || Is(name, "audio") ||
          Is(name, "input")) {
        return Element::kSrc;
      }
      if (Is(name, "video")) return Element::kVideo;
      if (Is(name, "param")) return Element::kParam;
      return Element::kOther;
    case 6:
      if (Is(name, "script") || Is(name, "iframe")) return Element::kSrc;
      if (Is(name, "source")) return Element::kSrcset;
      if (Is(name, "object")) return Element::kObject;
      return Element::kOther;
    default:
      return Element::kOther;
  }
}

bool HasSrc(Element e) {
  return e == Element::kSrc || e == Element::kSrcset || e == Element::kVideo;
}

constexpr std::string_view kParamWords[] = {"IMAGE", "FILENAME", "URL",    "DATAURL",
                                            "SRC",   "LINK",     "SOURCE", "MOVIE"};

// A param tag is a link when one of the words occurs anywhere in it, as the classic scan asks.
bool ParamNamesLink(const Html5Tag& tag) {
  for (const Html5Attribute& a : tag.attributes) {
    for (std::string_view word : kParamWords) {
      if (ContainsUpper(a.name, word) || ContainsUpper(a.value, word)) return true;
    }
  }
  return false;
}

// Whether a link's rel, a list of keywords split at blanks, in any case, holds "stylesheet" (as
// "alternate stylesheet" does).
bool NamesStylesheet(const Html5Tag& tag) {
  for (const Html5Attribute& a : tag.attributes) {
    if (!Is(a.name, "rel")) continue;
    std::string_view rel = a.value;
    while (!rel.empty()) {
      std::size_t end = 0;
      while (end < rel.size() && !IsAsciiSpace(rel[end])) ++end;
      if (EqualsLower(rel.substr(0, end), "stylesheet")) return true;
      rel.remove_prefix(end);
      while (!rel.empty() && IsAsciiSpace(rel.front())) rel.remove_prefix(1);
    }
  }
  return false;
}

// The text of a URL that is only part of a value (one of a srcset, that of a meta refresh), kept
// for the thread so that it keeps its storage from one link to the next.
std::string& PartScratch() {
  thread_local std::string scratch;
  return scratch;
}

class TagScan {
 public:
  TagScan(FileScan& scan, Html5Tag& tag) : scan_(scan), tag_(tag) {}

  void Run() {
    const Element element = ElementOf(tag_.name);
    Html5Attribute* refresh_content = nullptr;
    bool refresh = false;
    const bool param =
        element == Element::kParam && scan_.options.LookInParam && ParamNamesLink(tag_);
    const bool stylesheet =
        element == Element::kHrefLink && Is(tag_.name, "link") && NamesStylesheet(tag_);
    for (Html5Attribute& a : tag_.attributes) {
      const std::string& name = a.name;
      if (Is(name, "id") || (element == Element::kA && Is(name, "name"))) {
        Anchor(a);
      } else if (Is(name, "style")) {
        ScanStyleAttribute(scan_, a.value, tag_.line);
      } else if (element == Element::kOther) {
        continue;
      } else if (Is(name, "href")) {
        if (element == Element::kA || element == Element::kHrefLink) {
          Link(a, stylesheet);
        } else if (element == Element::kBase) {
          Base(a);
        }
      } else if (Is(name, "src")) {
        if (HasSrc(element)) Link(a);
      } else if (Is(name, "srcset")) {
        if (element == Element::kSrcset) {
          Unquoted(a);
          std::string& url = PartScratch();
          std::size_t pos = 0;
          std::string_view part;
          while (NextSrcsetUrl(a.value, pos, part)) {
            url.assign(part);
            Classify(url);
          }
        }
      } else if (Is(name, "poster")) {
        if (element == Element::kVideo) Link(a);
      } else if (Is(name, "data")) {
        if (element == Element::kObject) Link(a);
      } else if (Is(name, "value")) {
        if (param) Link(a);
      } else if (element == Element::kMeta) {
        if (Is(name, "http-equiv")) refresh = EqualsLower(Trim(a.value), "refresh");
        if (Is(name, "content")) refresh_content = &a;
      }
    }
    std::string& url = PartScratch();
    if (refresh && refresh_content != nullptr && RefreshUrl(refresh_content->value, url)) {
      Unquoted(*refresh_content, url);
      Classify(url);
    }
  }

 private:
  void Unquoted(const Html5Attribute& a, std::string_view value) {
    const Options& options = scan_.options;
    if (a.quoted || options.CheckUnquoted <= 0) return;
    scan_.report.Problem({.kind = ProblemKind::kNotInQuotes,
                          .file = scan_.name,
                          .line = tag_.line,
                          .value = value,
                          .stop = options.CheckUnquoted == kStop});
  }
  void Unquoted(const Html5Attribute& a) { Unquoted(a, a.value); }

  // The URL is used up, in its own storage, so that a link costs no allocation.
  void Classify(std::string& url, bool stylesheet = false) {
    AsUrl(url);
    ClassifyModernLink(scan_, url, tag_.line, stylesheet);
  }

  // The value is used up: nothing after this looks at it.
  void Link(Html5Attribute& a, bool stylesheet = false) {
    Unquoted(a);
    Classify(a.value, stylesheet);
  }

  // As a browser takes it: the first base with an href sets the directory of every link of the
  // file, those before it too; the links of a file whose base is off the site leave the site.
  void Base(Html5Attribute& a) {
    Unquoted(a);
    if (scan_.base_taken) return;
    scan_.base_taken = true;
    AsUrl(a.value);
    const Options& options = scan_.options;
    std::string page;
    if (!ModernBaseDirectory(a.value, options.OptB, options.SiteRoot, scan_.CRD, page)) {
      scan_.LinkPrefix = kFarBase;
    } else if (!page.empty()) {
      scan_.LinkPrefix = kBaseMark;
      scan_.LinkPrefix += page;
    }
  }

  // An anchor is the value as written, compared whole with the fragments that seek it. An
  // element whose id and name are the same defines it once, as an id.
  void Anchor(const Html5Attribute& a) {
    Unquoted(a);
    // HTML takes an empty id or name for none: no fragment finds it, and a link to "#" is one to
    // the top of the page.
    if (a.value.empty()) return;
    if (anchor_ != nullptr && *anchor_ == a.value) return;
    anchor_ = &a.value;
    // Which anchor a fragment uses counts only for the unused ones: only then is a name told
    // from an id, by the NUL after it.
    if (scan_.options.CheckUnusedName > 0 && Is(a.name, "name") && !HasId(a.value)) {
      thread_local std::string marked;
      marked.assign(a.value);
      marked += '\0';
      scan_.report.Anchor({.text = marked, .line = tag_.line});
      return;
    }
    scan_.report.Anchor({.text = a.value, .line = tag_.line});
  }

  bool HasId(std::string_view value) const {
    for (const Html5Attribute& a : tag_.attributes) {
      if (Is(a.name, "id")) return a.value == value;
    }
    return false;
  }

  FileScan& scan_;
  Html5Tag& tag_;
  const std::string* anchor_ = nullptr;  // the tag's anchor so far
};

// Only the attributes that can give a link or an anchor; the others (class, style, title and the
// like) are read past without a copy.
constexpr Html5WantedAttribute kLinkAttributes[] = {
    {"id", {}},      {"src", {}},        {"href", {}},        {"name", {}},           {"data", {}},
    {"srcset", {}},  {"poster", {}},     {"content", "meta"}, {"http-equiv", "meta"}, {"style", {}},
    {"rel", "link"}, {"value", "param"},  // last: only with LookInParam
};

class ScanSink final : public Html5TagSink {
 public:
  explicit ScanSink(FileScan& scan) : scan_(scan) {}
  void Tag(Html5Tag& tag) override {
    if (repair_) {
      for (Html5Attribute& a : tag.attributes) RepairStrayBytes(a.value);
    }
    ScanHtml5Tag(scan_, tag);
  }
  void StyleText(std::string_view text, std::uint32_t line) override {
    if (!repair_) return ScanStyleText(scan_, text, line);
    thread_local std::string repaired;
    repaired.assign(text);
    RepairStrayBytes(repaired);
    ScanStyleText(scan_, repaired, line);
  }
  // In a page that names no encoding, a byte of a value that is not UTF-8 is windows-1252.
  void RepairValues(bool repair) { repair_ = repair; }
  // A tag with none of the wanted attributes gives nothing, a param tag included.
  Html5Interest Interest() const override {
    std::span<const Html5WantedAttribute> wanted = kLinkAttributes;
    if (!scan_.options.LookInParam) wanted = wanted.first(wanted.size() - 1);
    return {.end_tags = false,
            .bare_tags = false,
            .all_attributes = false,
            .attributes = wanted,
            .style_text = true};
  }

 private:
  FileScan& scan_;
  bool repair_ = false;
};

}  // namespace

void ScanHtml5Tag(FileScan& scan, Html5Tag& tag) {
  TagScan(scan, tag).Run();
}

bool RefreshUrl(std::string_view content, std::string& url) {
  std::size_t pos = 0;
  auto skip_spaces = [&] {
    while (pos < content.size() && IsAsciiSpace(content[pos])) ++pos;
  };
  auto at = [&](std::size_t i) { return i < content.size() ? content[i] : '\0'; };
  skip_spaces();
  const std::size_t digits = pos;
  while (pos < content.size() && content[pos] >= '0' && content[pos] <= '9') ++pos;
  if (pos == digits && at(pos) != '.') return false;
  while (pos < content.size() &&
         ((content[pos] >= '0' && content[pos] <= '9') || content[pos] == '.')) {
    ++pos;
  }
  if (pos < content.size()) {
    const char c = content[pos];
    if (c != ';' && c != ',' && !IsAsciiSpace(c)) return false;
    skip_spaces();
    if (at(pos) == ';' || at(pos) == ',') ++pos;
    skip_spaces();
  }
  if (pos >= content.size()) return false;
  // "url=" may stand before the URL, in any case and with blanks around "=".
  std::size_t start = pos;
  std::size_t p = pos;
  bool skip_quotes = false;
  if (at(p) == 'u' || at(p) == 'U') {
    ++p;
    if (at(p) == 'r' || at(p) == 'R') {
      ++p;
      if (at(p) == 'l' || at(p) == 'L') {
        ++p;
        while (p < content.size() && IsAsciiSpace(content[p])) ++p;
        if (at(p) == '=') {
          ++p;
          while (p < content.size() && IsAsciiSpace(content[p])) ++p;
          start = p;
          skip_quotes = true;
        }
      }
    }
  } else {
    skip_quotes = true;
  }
  std::string_view rest = content.substr(start);
  if (skip_quotes && !rest.empty() && (rest.front() == '"' || rest.front() == '\'')) {
    const char quote = rest.front();
    rest.remove_prefix(1);
    rest = rest.substr(0, rest.find(quote));
  }
  url.assign(rest);
  return true;
}

bool NextSrcsetUrl(std::string_view srcset, std::size_t& pos, std::string_view& url) {
  const std::size_t n = srcset.size();
  while (pos < n) {
    while (pos < n && (IsAsciiSpace(srcset[pos]) || srcset[pos] == ',')) ++pos;
    if (pos >= n) break;
    const std::size_t start = pos;
    while (pos < n && !IsAsciiSpace(srcset[pos])) ++pos;
    url = srcset.substr(start, pos - start);
    if (!url.empty() && url.back() == ',') {
      while (!url.empty() && url.back() == ',') url.remove_suffix(1);
    } else {
      // The descriptors run to the next comma outside parentheses.
      bool in_parens = false;
      while (pos < n) {
        const char c = srcset[pos];
        if (c == '(') in_parens = true;
        if (c == ')') in_parens = false;
        if (c == ',' && !in_parens) break;
        ++pos;
      }
      if (pos < n) ++pos;
    }
    if (!url.empty()) return true;
  }
  return false;
}

void IngestHtml5(FileScan& scan, BlockSource& file) {
  // What a base makes of the links is the page's own: the prefix of the page that linked to it
  // says nothing here.
  scan.LinkPrefix.clear();
  const bool trace = scan.options.Volubility > 3;
  if (trace) scan.report.Trace(" Ingesting ");
  ScanSink sink(scan);
  // The reader and the block are the thread's, so that a file costs no allocation once the
  // longest tag and attribute so far have been read.
  thread_local Html5Tokenizer tokenizer;
  thread_local const std::unique_ptr<char[]> block = std::make_unique<char[]>(kBlockSize);
  tokenizer.Start(sink);
  // The page's encoding is named in its first bytes: they are read before the first is read as
  // HTML, and the page is read as UTF-8.
  thread_local PageDecoder decoder;
  std::size_t head = 0;
  for (std::size_t got = 1; head < kPrescanBytes && got != 0; head += got) {
    got = std::min(file.ReadBlock(block.get() + head, kBlockSize - head), kBlockSize - head);
  }
  const SniffedEncoding encoding = SniffPageEncoding({block.get(), head});
  decoder.Start(encoding.encoding, encoding.bom);
  sink.RepairValues(encoding.encoding == PageEncoding::kUndeclared);
  auto feed = [&](std::string_view text) { tokenizer.Feed(text.data(), text.size()); };
  for (std::size_t got = head; got != 0;) {
    if (decoder.PassesThrough()) {
      tokenizer.Feed(block.get(), got);
    } else {
      feed(decoder.Decode(block.get(), got));
    }
    got = std::min(file.ReadBlock(block.get(), kBlockSize), kBlockSize);
  }
  if (!decoder.PassesThrough()) feed(decoder.Finish());
  tokenizer.Finish();
  if (trace) scan.report.Trace(" Ingested " + Decimal(tokenizer.line()) + " lines ");
  scan.report.FileRead();
}

}  // namespace webtrawl::scan
