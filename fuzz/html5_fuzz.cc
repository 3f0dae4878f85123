// Fuzzes the HTML5 tag reader and the scan of the HTML5 mode: any file, fed whole or in the pieces
// its bytes choose, must give the same tags, the same report and the same records; a reader that
// keeps only some attributes (or only the tags that hold them) must give those of the reader that
// keeps all; and every tag must be well formed (a lower-case name, lower-case attribute names none
// of which is repeated, lines in order and within the file). The file as the text of an element
// that holds text gives no tag before that element's end tag, and none at all after plaintext.
// The file in UTF-16 of either byte order, or in a single-byte encoding as a meta names it, gives
// the scan of its UTF-8. The text of each style element is the same whole and in pieces.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "common/file_node.h"
#include "common/run_context.h"
#include "fuzz/fuzz_input.h"
#include "scan/html5_scan.h"
#include "scan/html5_tokenizer.h"
#include "scan/memory_source.h"
#include "scan/page_encoding.h"
#include "scan/run_report.h"
#include "testing/string_sink.h"

namespace {

// Reads one file several ways and compares the results. The input's bytes give the knobs, the file
// and the piece sizes. Tokenize feeds the file to a tokenizer whose tags a Recorder checks and
// copies, and the run that is fed whole and keeps everything is the reference for the other three.
// Scan then takes the same file through the HTML5 scan twice, whole and in pieces, and compares
// report and records. The first broken property aborts, so later checks may rely on earlier ones.
[[noreturn]] void Broken(const char* what) {
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

struct SeenTag {
  std::string name;
  bool end = false;
  bool self_closing = false;
  std::uint32_t line = 0;
  std::vector<webtrawl::scan::Html5Attribute> attributes;

  // The attribute counts are compared first, so the loop can index both lists by the same i. Order
  // counts: the same attributes in another order make the tags unequal, as does a value that is
  // quoted in only one of them.
  bool operator==(const SeenTag& o) const {
    if (name != o.name || end != o.end || self_closing != o.self_closing || line != o.line ||
        attributes.size() != o.attributes.size()) {
      return false;
    }
    for (std::size_t i = 0; i < attributes.size(); ++i) {
      const auto& a = attributes[i];
      const auto& b = o.attributes[i];
      if (a.name != b.name || a.value != b.value || a.quoted != b.quoted) return false;
    }
    return true;
  }
};

bool HasUpper(std::string_view s) {
  for (char c : s) {
    if (c >= 'A' && c <= 'Z') return true;
  }
  return false;
}

// Keeps every tag; with `some`, only the attributes the scan of the HTML5 mode asks for, and one
// name the knobs pick besides; with `sparse` too, as that scan does, only the start tags that hold
// one of them.
class Recorder final : public webtrawl::scan::Html5TagSink {
 public:
  Recorder(bool some, std::string extra, bool sparse = false)
      : some_(some), sparse_(sparse), extra_(std::move(extra)) {
    // The sixth slot starts empty and is filled here from the member, because the parameter has
    // already been moved from.
    wanted_[5].name = extra_;
  }

  void Tag(webtrawl::scan::Html5Tag& tag) override {
    SeenTag seen{std::string(tag.name), tag.end, tag.self_closing, tag.line, {}};
    if (tag.name.empty() || HasUpper(tag.name)) Broken("a tag name empty or not lower case");
    // Equal lines pass, since several tags may stand on one line; only a step back is an error.
    if (!tags.empty() && tag.line < tags.back().line) Broken("tag lines out of order");
    for (const auto& a : tag.attributes) {
      if (HasUpper(a.name)) Broken("an attribute name not lower case");
      // seen holds just the attributes copied so far from this tag, so each name is compared with
      // those before it.
      for (const auto& before : seen.attributes) {
        if (before.name == a.name) Broken("an attribute repeated in one tag");
      }
      if (!Wants(seen.name, a.name)) Broken("an attribute kept that was not wanted");
      seen.attributes.push_back(a);
    }
    tags.push_back(std::move(seen));
  }

  webtrawl::scan::Html5Interest Interest() const override {
    return {.end_tags = !sparse_,
            .bare_tags = !sparse_,
            .all_attributes = !some_,
            .attributes = wanted_};
  }

  // Repeats the names in wanted_ and has to change with it: Tag checks what arrives against this
  // list, and the entry point uses it to filter the reference tags. The element plays no part, as
  // a wanted name is wanted on every element.
  bool Wants(std::string_view element, std::string_view attribute) const {
    if (!some_) return true;
    (void)element;
    return attribute == "href" || attribute == "id" || attribute == "src" ||
           attribute == "srcset" || attribute == "content" || attribute == extra_;
  }

  std::vector<SeenTag> tags;

 private:
  bool some_;
  bool sparse_;
  std::string extra_;
  webtrawl::scan::Html5WantedAttribute wanted_[6] = {{"href", {}},   {"id", {}},      {"src", {}},
                                                     {"srcset", {}}, {"content", {}}, {}};
};

std::vector<SeenTag> Tokenize(std::string_view html, const std::vector<std::size_t>& sizes,
                              Recorder& recorder, std::uint32_t& lines) {
  webtrawl::scan::Html5Tokenizer tokenizer(recorder);
  std::size_t at = 0;
  // Past the end of sizes the whole remainder goes in one feed, so an empty list means the file is
  // fed whole. Ten bytes with sizes 4, 4, 4 are fed as 4, 4 and 2. An empty file gets no Feed,
  // only Finish.
  for (std::size_t i = 0; at < html.size(); ++i) {
    const std::size_t n =
        i < sizes.size() ? std::min(sizes[i], html.size() - at) : html.size() - at;
    tokenizer.Feed(html.data() + at, n);
    at += n;
  }
  tokenizer.Finish();
  lines = tokenizer.line();
  return recorder.tags;
}

struct Outcome {
  std::string report;
  std::string records;
  bool operator==(const Outcome&) const = default;
};

Outcome Scan(std::string_view html, std::vector<std::size_t> sizes, std::uint8_t knobs) {
  webtrawl::testing::StringConsole console;
  webtrawl::RunContext run(console);
  run.options.Html5Mode = true;
  // The settings share the bits of one byte, so they are not independent. Knobs 58h (88) gives
  // Volubility 4, LookInParam on, CheckUnquoted 1, Check83 at kMiss and OptB set.
  run.options.Volubility = static_cast<webtrawl::Volubility>(knobs % 6);
  run.options.LookInParam = (knobs & 0x10) != 0;
  run.options.CheckUnquoted = static_cast<webtrawl::CheckLevel>((knobs >> 6) & 3);
  run.options.Check83 = (knobs & 0x20) ? webtrawl::kShow : webtrawl::kMiss;
  if (knobs & 0x08) run.options.OptB = "http://h/d/";
  webtrawl::FileNode node;
  node.name = "sub/a.htm";
  std::string prefix = "p/";
  std::string crd = "sub/";
  webtrawl::scan::MemorySource file(html, std::move(sizes));
  webtrawl::scan::RunReport report(run, node);
  webtrawl::scan::FileScan scan{run.options, report, node.name, prefix, crd};
  webtrawl::scan::IngestHtml5(scan, file);
  if (!node.ingested) Broken("a file not marked read");
  // The final prefix and crd join the console text, so two runs that leave different directories
  // differ even if they print the same.
  Outcome out{console.Captured() + "|" + prefix + "|" + crd, ""};
  for (const auto& link : node.links) {
    out.records += "L" + std::to_string(link.line) + ":" + std::string(link.text) + "\n";
  }
  for (const auto& anchor : node.anchors) {
    out.records += "A" + std::to_string(anchor.line) + ":" + std::string(anchor.text) + "\n";
  }
  return out;
}

// Every tag, as its line and name, and the text of each style element, in the order handed on.
class StyleRecorder final : public webtrawl::scan::Html5TagSink {
 public:
  void Tag(webtrawl::scan::Html5Tag& tag) override {
    seen.push_back(std::to_string(tag.line) + (tag.end ? " /" : " ") + std::string(tag.name));
  }
  void StyleText(std::string_view text, std::uint32_t line) override {
    seen.push_back(std::to_string(line) + " {" + std::string(text));
  }
  webtrawl::scan::Html5Interest Interest() const override {
    webtrawl::scan::Html5Interest interest;
    interest.style_text = true;
    return interest;
  }
  std::vector<std::string> seen;
};

std::vector<std::string> StyleTexts(std::string_view html, const std::vector<std::size_t>& sizes) {
  StyleRecorder recorder;
  webtrawl::scan::Html5Tokenizer tokenizer(recorder);
  std::size_t at = 0;
  for (std::size_t i = 0; at < html.size(); ++i) {
    const std::size_t n =
        i < sizes.size() ? std::min(sizes[i], html.size() - at) : html.size() - at;
    tokenizer.Feed(html.data() + at, n);
    at += n;
  }
  tokenizer.Finish();
  return recorder.seen;
}

std::uint32_t LineFeeds(std::string_view text) {
  std::uint32_t feeds = 0;
  for (char c : text) feeds += c == '\n';
  return feeds;
}

char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// `html` with every "</" that `element` (lower case) follows, in any case, made "< ", so that
// nothing in it ends that element.
std::string WithoutEndTag(std::string_view html, std::string_view element) {
  std::string text(html);
  for (std::size_t at = 0; at + 2 + element.size() <= text.size(); ++at) {
    if (text[at] != '<' || text[at + 1] != '/') continue;
    bool same = true;
    for (std::size_t i = 0; i < element.size() && same; ++i) {
      same = Lower(text[at + 2 + i]) == element[i];
    }
    if (same) text[at + 1] = ' ';
  }
  return text;
}

// The UTF-16 of `utf8`, which is valid UTF-8, in either byte order.
std::string Utf16(std::string_view utf8, bool little) {
  std::string out;
  auto unit = [&](std::uint32_t u) {
    const char high = static_cast<char>(u >> 8);
    const char low = static_cast<char>(u & 0xFF);
    out += little ? low : high;
    out += little ? high : low;
  };
  for (std::size_t i = 0; i < utf8.size();) {
    const auto lead = static_cast<unsigned char>(utf8[i]);
    const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    std::uint32_t cp = n == 1 ? lead : lead & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k)
      cp = cp << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
    i += n;
    if (cp >= 0x10000) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  webtrawl::fuzz::FuzzFile input;
  if (!webtrawl::fuzz::ReadFuzzFile(data, size, size, input)) return 0;
  const std::uint8_t knobs = input.knobs;
  const std::string_view html = input.html;
  const std::vector<std::size_t>& sizes = input.sizes;

  static const char* const kExtras[] = {"name", "class", "data", "poster", "http-equiv", "x"};
  const std::string extra = kExtras[knobs % 6];
  std::uint32_t lines_whole = 0;
  std::uint32_t lines_pieces = 0;
  std::uint32_t lines_some = 0;
  Recorder all_whole(false, extra);
  Recorder all_pieces(false, extra);
  Recorder some(true, extra);
  Recorder sparse(true, extra, true);
  const std::vector<SeenTag> whole = Tokenize(html, {}, all_whole, lines_whole);
  const std::vector<SeenTag> pieces = Tokenize(html, sizes, all_pieces, lines_pieces);
  const std::vector<SeenTag> kept = Tokenize(html, sizes, some, lines_some);
  std::uint32_t lines_sparse = 0;
  const std::vector<SeenTag> kept_sparse = Tokenize(html, sizes, sparse, lines_sparse);
  if (lines_sparse != lines_whole) Broken("keeping fewer tags changes the lines");
  if (whole != pieces || lines_whole != lines_pieces) Broken("pieces change the tags");
  if (lines_some != lines_whole || kept.size() != whole.size()) {
    Broken("keeping fewer attributes changes the tags");
  }
  std::uint32_t feeds = 1;
  for (char c : html) feeds += c == '\n';
  if (lines_whole != feeds) Broken("the line count is not 1 plus the line feeds");
  for (std::size_t i = 0; i < whole.size(); ++i) {
    if (whole[i].line > lines_whole) Broken("a tag past the last line");
    SeenTag filtered = whole[i];
    std::erase_if(filtered.attributes,
                  [&](const auto& a) { return !some.Wants(filtered.name, a.name); });
    if (!(filtered == kept[i])) Broken("keeping fewer attributes changes those kept");
  }
  std::size_t next = 0;
  for (const SeenTag& tag : kept) {
    if (tag.end || tag.attributes.empty()) continue;
    if (next == kept_sparse.size() || !(kept_sparse[next] == tag)) {
      Broken("keeping fewer tags changes those kept");
    }
    ++next;
  }
  if (next != kept_sparse.size()) Broken("a tag kept that holds no wanted attribute");

  // The text of style elements: the same in pieces, and the tags beside it those of a reader
  // that does not keep it; after a style start tag, its text or the end of the file.
  const std::vector<std::string> styles = StyleTexts(html, {});
  if (StyleTexts(html, sizes) != styles) Broken("pieces change the text of a style");
  std::vector<std::string> tags_only;
  for (std::size_t i = 0; i < styles.size(); ++i) {
    const std::string& seen = styles[i];
    const bool text = seen.find(" {") == seen.find(' ');
    if (!text) tags_only.push_back(seen);
    // A text may end in " style" too.
    const bool style_start =
        !text && seen.size() > 6 && seen.compare(seen.size() - 6, 6, " style") == 0;
    if (style_start && i + 1 < styles.size() &&
        styles[i + 1].find(" {") != styles[i + 1].find(' ')) {
      Broken("a style start tag without its text");
    }
  }
  if (tags_only.size() != whole.size()) Broken("keeping the text of a style changes the tags");
  for (std::size_t i = 0; i < whole.size(); ++i) {
    const std::string expected =
        std::to_string(whole[i].line) + (whole[i].end ? " /" : " ") + whole[i].name;
    if (tags_only[i] != expected) Broken("keeping the text of a style changes the tags");
  }

  const Outcome scan_whole = Scan(html, {}, knobs);
  const Outcome scan_pieces = Scan(html, sizes, knobs);
  if (scan_whole.report != scan_pieces.report || scan_whole.records != scan_pieces.records) {
    Broken("pieces change the scan");
  }

  // The file inside an element of text, and after it.
  static const char* const kTextElements[] = {"style",    "xmp",      "iframe", "noembed",
                                              "noframes", "textarea", "title"};
  const std::string element = kTextElements[(knobs >> 2) % 7];
  const std::string text = WithoutEndTag(html, element);
  const std::string page = "<" + element + ">" + text + "</" + element + ">" + std::string(html);
  std::vector<SeenTag> expected = {{element, false, false, 1, {}},
                                   {element, true, false, 1 + LineFeeds(text), {}}};
  for (SeenTag tag : whole) {
    tag.line += LineFeeds(text);
    expected.push_back(std::move(tag));
  }
  std::uint32_t lines_text = 0;
  Recorder in_text(false, extra);
  if (Tokenize(page, sizes, in_text, lines_text) != expected) {
    Broken("a tag read in the text of an element, or its end tag missed");
  }
  std::uint32_t lines_plain = 0;
  Recorder after_plaintext(false, extra);
  const std::vector<SeenTag> plain =
      Tokenize("<plaintext>" + std::string(html), sizes, after_plaintext, lines_plain);
  if (plain.size() != 1 || plain[0].name != "plaintext" || lines_plain != lines_whole) {
    Broken("a tag read after plaintext");
  }

  // The file in other encodings: in UTF-16 its UTF-8 (stray bytes as windows-1252), whole or
  // in pieces that may split a code unit; in a single-byte encoding as a meta names it.
  std::string utf8(html);
  webtrawl::scan::RepairStrayBytes(utf8);
  const std::string utf8_bom = "\xEF\xBB\xBF";
  const Outcome as_utf8 = Scan(utf8_bom + utf8, {}, knobs);
  if (Scan("\xFF\xFE" + Utf16(utf8, true), sizes, knobs) != as_utf8 ||
      Scan("\xFE\xFF" + Utf16(utf8, false), sizes, knobs) != as_utf8) {
    Broken("a page in UTF-16 reads otherwise than in UTF-8");
  }
  using webtrawl::scan::PageEncoding;
  struct SingleByte {
    const char* label;
    PageEncoding encoding;
  };
  static constexpr SingleByte kSingleBytes[] = {
      {"windows-1252", PageEncoding::kWindows1252}, {"latin2", PageEncoding::kIso8859_2},
      {"cp1250", PageEncoding::kWindows1250},       {"windows-1251", PageEncoding::kWindows1251},
      {"iso-8859-15", PageEncoding::kIso8859_15},   {"koi8-r", PageEncoding::kKoi8R}};
  const SingleByte& single = kSingleBytes[knobs % std::size(kSingleBytes)];
  const std::string meta = std::string("<meta charset=") + single.label + ">";
  webtrawl::scan::PageDecoder decoder;
  decoder.Start(single.encoding, 0);
  const std::string decoded(decoder.Decode(html.data(), html.size()));
  if (Scan(meta + std::string(html), sizes, knobs) != Scan(utf8_bom + meta + decoded, {}, knobs)) {
    Broken("a page in a single-byte encoding reads otherwise than in UTF-8");
  }
  return 0;
}
