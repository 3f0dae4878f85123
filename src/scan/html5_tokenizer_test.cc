#include "scan/html5_tokenizer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace webtrawl::scan {
namespace {

using Tags = std::vector<std::string>;

// Each tag as 'line:name attr="quoted" attr=unquoted', an end tag as 'line:/name', a
// self-closing one with a "/" after its attributes.
class RecordingSink final : public Html5TagSink {
 public:
  void Tag(Html5Tag& tag) override {
    std::string text =
        std::to_string(tag.line) + ":" + (tag.end ? "/" : "") + std::string(tag.name);
    for (const Html5Attribute& a : tag.attributes) {
      text += " " + a.name + "=" + (a.quoted ? "\"" + a.value + "\"" : a.value);
    }
    if (tag.self_closing) text += "/";
    tags.push_back(text);
  }
  Tags tags;
};

// `html` fed in pieces of `piece` bytes (all at once for 0).
Tags Read(std::string_view html, std::size_t piece = 0) {
  RecordingSink sink;
  Html5Tokenizer tokenizer(sink);
  if (piece == 0) piece = html.size() + 1;
  for (std::size_t at = 0; at < html.size(); at += piece) {
    tokenizer.Feed(html.data() + at, std::min(piece, html.size() - at));
  }
  tokenizer.Finish();
  return sink.tags;
}

struct Case {
  std::string_view html;
  Tags tags;
};

// Every case is also read one byte at a time and in pieces of 2, 3 and 5 bytes: where the pieces
// end never changes what is read.
void Check(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    EXPECT_EQ(Read(c.html), c.tags);
    for (std::size_t piece : {1, 2, 3, 5}) EXPECT_EQ(Read(c.html, piece), c.tags) << piece;
  }
}

TEST(Html5Tokenizer, TagsAndAttributes) {
  Check({
      {R"(<a href="x.htm">)", {R"(1:a href="x.htm")"}},
      // Names in any case, values as written, with either quote or none.
      {R"(<A HREF='X.htm' ID=Top>)", {R"(1:a href="X.htm" id=Top)"}},
      {R"(<a class="c" href="x">)", {R"(1:a class="c" href="x")"}},
      {R"(<a href = "x" >)", {R"(1:a href="x")"}},
      {R"(<a href="x"title='t'>)", {R"(1:a href="x" title="t")"}},
      // The first of two attributes of one name holds.
      {R"(<a href="1" HREF="2" id=3>)", {R"(1:a href="1" id=3)"}},
      {"<input disabled value=x>", {"1:input disabled= value=x"}},
      {"<a =x>", {"1:a =x="}},
      {"<a/href=x>", {"1:a href=x"}},
      {"<br/>", {"1:br/"}},
      {"<br />", {"1:br/"}},
      {"<a / href=x>", {"1:a href=x"}},
      // An unquoted value runs to a blank or ">": "/" and quotes are part of it.
      {"<a href=x/>", {"1:a href=x/"}},
      {R"(<a href=a"b'c>)", {"1:a href=a\"b'c"}},
      // A ">" inside quotes does not end the tag; a "<" inside a tag is an ordinary character.
      {R"(<a href="a>b">)", {R"(1:a href="a>b")"}},
      {R"(<a title="<b>" href=y>)", {R"(1:a title="<b>" href=y)"}},
      {R"(<a href="x"<b>)", {R"(1:a href="x" <b=)"}},
      {R"(<a href="x>)", {}},
      // A quote right after a value needs no blank before the next attribute.
      {R"(<a id="a"href="b">)", {R"(1:a id="a" href="b")"}},
      // Names are lower-cased, NUL becomes U+FFFD.
      {std::string_view("<DiV I\0D=x>", 11),
       {"1:div i\xEF\xBF\xBD"
        "d=x"}},
      // The same with enough after them to be read 16 bytes at a time.
      {std::string_view("<DiV I\0D=x class='0123456789abcdef'>", 37),
       {"1:div i\xEF\xBF\xBD"
        "d=x class=\"0123456789abcdef\""}},
      {std::string_view("<P\0Q class='0123456789abcdef'>", 30),
       {"1:p\xEF\xBF\xBD"
        "q class=\"0123456789abcdef\""}},
      {std::string_view("<a href=\"a\0b\">", 14),
       {"1:a href=\"a\xEF\xBF\xBD"
        "b\""}},
      // What is no tag: a "<" not followed by a letter, "!", "/" or "?".
      {"< a><3><=x>a<b", {}},
      {"<<a>", {"1:a"}},
      {"a < b <a>", {"1:a"}},
      // End tags, with and without attributes; "</>" is nothing, "</ x>" a bogus comment.
      {R"(</P></p class="x>">)", {"1:/p", R"(1:/p class="x>")"}},
      {"</><a></ x><b></3><c>", {"1:a", "1:b", "1:c"}},
      // A tag still open at the end of the file is dropped.
      {R"(<a href="x.htm")", {}},
      {"<a href=x", {}},
      {"<a", {}},
  });
}

TEST(Html5Tokenizer, LinesAreThoseOfTheLessThan) {
  Check({
      {"<a\nhref=\"x\"\n>\n<b\n\tid='1\n2'>\n\n<c>", {R"(1:a href="x")", "4:b id=\"1\n2\"", "8:c"}},
      {"\r\n<a>\r<b>\n<c>", {"2:a", "2:b", "3:c"}},
      {"<!--\n\n--><a><!x\n><b><script>\n</script\n><c>",
       {"3:a", "4:b", "4:script", "5:/script", "6:c"}},
      {"<a title=\"\n\" href=x\n>\n<b>", {"1:a title=\"\n\" href=x", "4:b"}},
  });
}

TEST(Html5Tokenizer, CommentsEndAsHtml5EndsThem) {
  Check({
      {"<!-- <a href=x> --><b>", {"1:b"}},
      {"<!--><a>", {"1:a"}},
      {"<!---><a>", {"1:a"}},
      {"<!----><a>", {"1:a"}},
      {"<!-- x --!><a>", {"1:a"}},
      {"<!-- x ---><a>", {"1:a"}},
      {"<!-- x -- y --><a>", {"1:a"}},
      {"<!-- x --!-><b> --><a>", {"1:a"}},
      {"<!-- <!-- --><a>", {"1:a"}},
      {"<!--<!--><a>", {"1:a"}},
      {"<!-- x -><b>", {}},
      {"<!-- <a>", {}},
      {"<!-- x --", {}},
      // Bogus comments and the doctype end at the first ">".
      {"<!x><a>", {"1:a"}},
      {"<!-><a>", {"1:a"}},
      {"<!><a>", {"1:a"}},
      {R"(<?xml version="1.0"?><a>)", {"1:a"}},
      {"<!DOCTYPE html><a>", {"1:a"}},
      {R"(<!doctype html PUBLIC "a>b"><a>)", {"1:a"}},
      {"<![CDATA[<b>]]><a>", {"1:a"}},
  });
}

TEST(Html5Tokenizer, ElementsOfTextHoldNoTags) {
  Check({
      {"<script><a href=x></script><b>", {"1:script", "1:/script", "1:b"}},
      {"<SCRIPT>x</Script ><b>", {"1:script", "1:/script", "1:b"}},
      {R"(<script>"</scripty>" </script foo=">"><b>)", {"1:script", R"(1:/script foo=">")", "1:b"}},
      {"<script>a</script/><b>", {"1:script", "1:/script/", "1:b"}},
      {"<style>a<a></style><b>", {"1:style", "1:/style", "1:b"}},
      {"<textarea><a></textarea><b>", {"1:textarea", "1:/textarea", "1:b"}},
      {"<title><a></title><b>", {"1:title", "1:/title", "1:b"}},
      {"<title/><a></title><b>", {"1:title/", "1:/title", "1:b"}},
      // Only the element's own end tag ends it.
      {"<title></style><a></title><b>", {"1:title", "1:/title", "1:b"}},
      {"<style></styl></style><b>", {"1:style", "1:/style", "1:b"}},
      {"<script><a>", {"1:script"}},
      // In a script, "<!--" and a "<script" inside it hide an end tag up to "-->".
      {"<script><!--<script>x</script>--></script><b>", {"1:script", "1:/script", "1:b"}},
      {"<script><!--</script><b>", {"1:script", "1:/script", "1:b"}},
      {"<script><!-- x --></script><b>", {"1:script", "1:/script", "1:b"}},
      {"<script><!--<scripts></script><b>", {"1:script", "1:/script", "1:b"}},
      {"<script><!--<script></script></script><b>", {"1:script", "1:/script", "1:b"}},
      {"<script><!--<script></script><b>", {"1:script"}},
      {"<script><!--<script>--></script><b>", {"1:script", "1:/script", "1:b"}},
      // The other elements of text, each ended only by its own end tag.
      {"<xmp><a></xmp><b>", {"1:xmp", "1:/xmp", "1:b"}},
      {"<iframe><a></iframe><b>", {"1:iframe", "1:/iframe", "1:b"}},
      {"<noembed><a></noembed><b>", {"1:noembed", "1:/noembed", "1:b"}},
      {"<NoFrames><a></NOFRAMES><b>", {"1:noframes", "1:/noframes", "1:b"}},
      {"<iframe src=x><a></ifram></iframe ><b>", {"1:iframe src=x", "1:/iframe", "1:b"}},
      {"<xmp></xmpx><a></xmp><b>", {"1:xmp", "1:/xmp", "1:b"}},
      {"<textarea></title><a></textarea><b>", {"1:textarea", "1:/textarea", "1:b"}},
      {"<noframes></noembed><a></noframes><b>", {"1:noframes", "1:/noframes", "1:b"}},
      // An end tag of one is no start of it.
      {"</xmp><a></iframe><b>", {"1:/xmp", "1:a", "1:/iframe", "1:b"}},
      // After plaintext, no tag at all: not even its own end tag ends it.
      {"<a><plaintext><b></plaintext><c>\n<d>", {"1:a", "1:plaintext"}},
      {"<PlainText x=1>\n</plaintext>", {"1:plaintext x=1"}},
      // Other elements' contents are markup; names that only begin like theirs too.
      {"<noscript><a></noscript>", {"1:noscript", "1:a", "1:/noscript"}},
      {"<xm><a><iframes><b><plaintex><c>",
       {"1:xm", "1:a", "1:iframes", "1:b", "1:plaintex", "1:c"}},
  });
}

// The text of each style element, whole, however the file is cut into pieces, before its end tag;
// no other element's, and none for a sink that does not ask.
TEST(Html5Tokenizer, StyleTextWhenWanted) {
  class StyleSink final : public Html5TagSink {
   public:
    void Tag(Html5Tag& tag) override { inner.Tag(tag); }
    void StyleText(std::string_view text, std::uint32_t line) override {
      inner.tags.push_back(std::to_string(line) + ":{" + std::string(text) + "}");
    }
    Html5Interest Interest() const override {
      Html5Interest interest;
      interest.style_text = true;
      return interest;
    }
    RecordingSink inner;
  };
  const std::vector<Case> cases = {
      {"<style>a{b:url(x)}</style><b>", {"1:style", "1:{a{b:url(x)}}", "1:/style", "1:b"}},
      {"<p>\n<STYLE media=x>\n a</b></styl</style\n>",
       {"1:p", "2:style media=x", "2:{\n a</b></styl}", "3:/style"}},
      {"<style></style><style/>x<</style x=\">\">",
       {"1:style", "1:{}", "1:/style", "1:style/", "1:{x<}", R"(1:/style x=">")"}},
      // The end of the file ends the text, an end tag not finished included.
      {"<style>a", {"1:style", "1:{a}"}},
      {"<style>a</style", {"1:style", "1:{a</style}"}},
      {"<style>", {"1:style", "1:{}"}},
      {"<title>t</title><script>s</script><textarea>x</textarea><style>y</style>",
       {"1:title", "1:/title", "1:script", "1:/script", "1:textarea", "1:/textarea", "1:style",
        "1:{y}", "1:/style"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.html);
    for (std::size_t piece : {0, 1, 2, 3, 5, 7}) {
      StyleSink sink;
      Html5Tokenizer tokenizer(sink);
      const std::size_t step = piece == 0 ? c.html.size() + 1 : piece;
      for (std::size_t at = 0; at < c.html.size(); at += step) {
        tokenizer.Feed(c.html.data() + at, std::min(step, c.html.size() - at));
      }
      tokenizer.Finish();
      EXPECT_EQ(sink.inner.tags, c.tags) << piece;
    }
  }
  // A style longer than a chunk, its end tag across the chunks' border.
  const std::string long_text(Html5Tokenizer::kChunk - 10, 'x');
  const std::string html = "<style>" + long_text + "</style><b>";
  StyleSink sink;
  Html5Tokenizer tokenizer(sink);
  tokenizer.Feed(html.data(), html.size());
  tokenizer.Finish();
  EXPECT_EQ(sink.inner.tags, (Tags{"1:style", "1:{" + long_text + "}", "1:/style", "1:b"}));
  // A sink that does not ask gets the tags alone.
  EXPECT_EQ(Read("<style>a</style>"), (Tags{"1:style", "1:/style"}));
}

TEST(Html5Tokenizer, CharacterReferencesInValues) {
  auto value = [](std::string_view v) { return "1:a t=\"" + std::string(v) + "\""; };
  std::vector<Case> cases;
  const std::pair<std::string_view, std::string_view> refs[] = {
      {"&amp;", "&"},
      {"a&amp;b", "a&b"},
      {"&#47;", "/"},
      {"&#x2F;", "/"},
      {"&#X2f;", "/"},
      {"&#0047;", "/"},
      {"&#65", "A"},
      {"&#x41x", "Ax"},
      {"&#0;", "\xEF\xBF\xBD"},
      {"&#xD800;", "\xEF\xBF\xBD"},
      {"&#xDFFF;", "\xEF\xBF\xBD"},
      {"&#x110000;", "\xEF\xBF\xBD"},
      {"&#99999999999999999999;", "\xEF\xBF\xBD"},
      {"&#x10FFFF;", "\xF4\x8F\xBF\xBF"},
      {"&#128;", "\xE2\x82\xAC"},
      {"&#x9F;", "\xC5\xB8"},
      {"&#x81;", "\xC2\x81"},
      {"&#xE9;", "\xC3\xA9"},
      {"&#;", "&#;"},
      {"&#x;", "&#x;"},
      {"&#xg;", "&#xg;"},
      {"&", "&"},
      {"& b", "& b"},
      {"&&amp;", "&&"},
      // Named references: the longest name that fits; one of the legacy names may go without
      // ";", except where "=" or a letter or digit follows, as in a query.
      {"&lt;init&gt;()", "<init>()"},
      {"&Aacute;", "\xC3\x81"},
      {"&CounterClockwiseContourIntegral;", "\xE2\x88\xB3"},
      {"&NotNestedGreaterGreater;", "\xE2\xAA\xA2\xCC\xB8"},
      {"&amp", "&"},
      {"&amp b", "& b"},
      {"&amp;x", "&x"},
      {"&ampx", "&ampx"},
      {"&amp=", "&amp="},
      {"?a=1&copy=2", "?a=1&copy=2"},
      {"?a=1&copy;=2", "?a=1\xC2\xA9=2"},
      {"&copy2", "&copy2"},
      {"&notin;", "\xE2\x88\x89"},
      {"&notit;", "&notit;"},
      {"&not;it", "\xC2\xACit"},
      {"&not.", "\xC2\xAC."},
      {"&xyz;", "&xyz;"},
      {"&ap;", "\xE2\x89\x88"},
      {"&apos;", "'"},
      {"&AMP;", "&"},
      {"&Amp;", "&Amp;"},
  };
  std::vector<std::string> html;
  for (const auto& ref : refs) html.push_back("<a t=\"" + std::string(ref.first) + "\">");
  for (std::size_t i = 0; i < html.size(); ++i) cases.push_back({html[i], {value(refs[i].second)}});
  Check(cases);
  Check({
      {"<a t='&amp;'>", {value("&")}},
      {"<a t=a&amp;b>", {"1:a t=a&b"}},
      {"<a t=&amp>", {"1:a t=&"}},
      {"<a t=&#47>", {"1:a t=/"}},
      // Not in names, and not in the text between tags.
      {"<a x&amp;=1>&amp;<b>", {"1:a x&amp;=1", "1:b"}},
  });
}

TEST(Html5Tokenizer, AnyLengthAcrossAnyPieces) {
  const std::string value(100000, 'v');
  const std::string name(300, 'n');
  const std::string html = "<a " + name + "=1 href=\"" + value + "\" id=" + value + ">";
  const Tags tags = Read(html, 16384);
  ASSERT_EQ(tags.size(), 1u);
  EXPECT_EQ(tags[0], "1:a " + name + "=1 href=\"" + value + "\" id=" + value);
  EXPECT_EQ(Read(html, 7), tags);
}

// Lines are counted right through long runs of text and long values, however the line feeds fall
// in them: the tag's line is 1 plus the line feeds before its "<".
TEST(Html5Tokenizer, LinesThroughLongTextAndValues) {
  for (std::size_t length : {15, 16, 17, 63, 64, 65, 4079, 4080, 4096, 4111, 5000, 40000}) {
    for (std::size_t every : {1, 3, 16, 100}) {
      SCOPED_TRACE(std::to_string(length) + " bytes, a line feed every " + std::to_string(every));
      std::string run(length, 't');
      for (std::size_t i = 0; i < length; i += every) run[i] = '\n';
      const std::string html = run + "<a title='" + run + "' href=\"" + run + "\">" + run + "<b>";
      auto line_of = [&](std::size_t at) {
        return std::to_string(1 + std::count(html.begin(), html.begin() + at, '\n'));
      };
      const std::size_t b = html.rfind("<b>");
      const Tags tags = {line_of(length) + ":a title=\"" + run + "\" href=\"" + run + "\"",
                         line_of(b) + ":b"};
      EXPECT_EQ(Read(html), tags);
      EXPECT_EQ(Read(html, 16384), tags);
      EXPECT_EQ(Read(html, 7), tags);
    }
  }
}

// Where a tag's name ends is found from the marks of the 64 bytes from its "<", which may lie in
// two words of marks, or past the end of the piece: tags of every kind, moved through every place
// around two word bounds and the end of the piece, read as by themselves, whether the sink wants
// every tag or only those that keep an attribute.
TEST(Html5Tokenizer, TagsAtEveryPlaceInTheMarks) {
  class Interested final : public Html5TagSink {
   public:
    explicit Interested(bool all) : all_(all) {}
    void Tag(Html5Tag& tag) override { inner.Tag(tag); }
    Html5Interest Interest() const override {
      if (all_) return {};
      return {.end_tags = false, .bare_tags = false, .all_attributes = false, .attributes = wanted};
    }
    const Html5WantedAttribute wanted[1] = {{"id", {}}};
    RecordingSink inner;

   private:
    bool all_;
  };
  const std::string long_name(70, 'q');
  const std::string html = "<p></p><P><br/><a id=1></a><B id=2></B></ b><" + long_name +
                           " id=3></" + long_name + "><title><i id=4></title><em id=5>";
  const Tags every = {"1:p",
                      "1:/p",
                      "1:p",
                      "1:br/",
                      "1:a id=1",
                      "1:/a",
                      "1:b id=2",
                      "1:/b",
                      "1:" + long_name + " id=3",
                      "1:/" + long_name,
                      "1:title",
                      "1:/title",
                      "1:em id=5"};
  const Tags kept = {"1:a id=1", "1:b id=2", "1:" + long_name + " id=3", "1:em id=5"};
  for (std::size_t text = 0; text < 140; ++text) {
    SCOPED_TRACE(text);
    const std::string moved = std::string(text, 't') + html;
    for (bool all : {true, false}) {
      for (std::size_t piece : {moved.size(), std::size_t{100}}) {
        Interested sink(all);
        Html5Tokenizer tokenizer(sink);
        for (std::size_t at = 0; at < moved.size(); at += piece) {
          tokenizer.Feed(moved.data() + at, std::min(piece, moved.size() - at));
        }
        EXPECT_EQ(sink.inner.tags, all ? every : kept) << piece;
      }
    }
  }
}

// A reader that hands on only the tags that hold a wanted attribute, as the scan's does, ends
// each tag where HTML5 ends it however its quotes, "=" and names stand, and misses no wanted name
// written in any case; the tag after each is read as well.
TEST(Html5Tokenizer, OnlyTagsWithWantedAttributesAndTheirEnds) {
  class Sparse final : public Html5TagSink {
   public:
    void Tag(Html5Tag& tag) override { inner.Tag(tag); }
    Html5Interest Interest() const override {
      return {.end_tags = false, .bare_tags = false, .all_attributes = false, .attributes = wanted};
    }
    const Html5WantedAttribute wanted[3] = {{"id", {}}, {"href", {}}, {"x", {}}};
    RecordingSink inner;
  };
  struct SparseCase {
    std::string_view tag;
    std::string kept;  // what the tag gives, "" for nothing
  };
  const SparseCase cases[] = {
      {R"(<p title=">" class="c">)", ""},
      {R"(<p title=">" id="a">)", R"(1:p id="a")"},
      {R"(<p k=v"w id="a">)", R"(1:p id="a")"},
      {R"(<p k=v"w i=">" c="d">)", ""},
      {R"(<p k="1"="2>" id="a">)", ""},
      {R"(<p/="x>" id="a">)", ""},
      {R"(<p ="x>" id="a">)", ""},
      {R"(<p k ="v>" id="a">)", R"(1:p id="a")"},
      {R"(<p k= "v>" id="a">)", R"(1:p id="a")"},
      {R"(<p="> " id="a">)", ""},
      {R"(<p k='>' id="a">)", R"(1:p id="a")"},
      {R"(<p k='">' class="c">)", ""},
      {R"(<p k==">" id="a">)", ""},
      {R"(<p a b"c=">" id="a">)", R"(1:p id="a")"},
      {R"(<p k="1"j=">" id="a">)", R"(1:p id="a")"},
      {R"(<p k="1"id="a">)", R"(1:p id="a")"},
      {R"(<p class="c"ID="b">)", R"(1:p id="b")"},
      {R"(<p Id=b>)", "1:p id=b"},
      {R"(<p class="c" id>)", "1:p id="},
      {R"(<p id/>)", "1:p id=/"},
      {R"(<p hrEF="h" x>)", R"(1:p href="h" x=)"},
      {R"(<p xid="1" idx="2" i="3" d="4">)", ""},
      {R"(<p data-id="1" ids="2">)", ""},
      {R"(<p k="id >" c=d>)", ""},
      {R"(<style class="c">x<a href="in"></style>)", ""},
      {R"(<TITLE class="c"><a href="in"></TITLE>)", ""},
      {R"(<textarea a="b"><a href="in"></textarea>)", ""},
      {R"(<script k="v"><a href="in"></script>)", ""},
      {R"(<strong class="c">)", ""},
  };
  // Tags that end at their first ">" although a reading of every '"' as a value's would take the
  // tag after for part of a value.
  const SparseCase early_ends[] = {
      {R"(<p k=a="><a href=x>">)", "1:a href=x"},           // a value not in quotes
      {R"(<p k"><a href=x>">)", "1:a href=x"},              // a quote in a name
      {R"(<p k="1"="2><a href=x>" c="d">)", "1:a href=x"},  // "=" after a value
      {R"(<p/="><a href=x>">)", "1:a href=x"},              // "=" after "/"
      {R"(<p ="><a href=x>">)", "1:a href=x"},              // "=" after a blank
      {R"(<p="><a href=x>">)", "1:a href=x"},               // "=" in the tag's name
      {R"(<p k=="><a href=x>">)", "1:a href=x"},            // "=" after "="
  };
  std::vector<std::pair<std::string, Tags>> all;
  for (const SparseCase& c : cases) {
    Tags expected;
    if (!c.kept.empty()) expected.push_back(c.kept);
    all.emplace_back(c.tag, expected);
  }
  for (const SparseCase& c : early_ends) all.emplace_back(c.tag, Tags{c.kept});
  for (auto& [tag, kept] : all) {
    SCOPED_TRACE(tag);
    const std::string html = tag + R"(<a class="n" href="after">)";
    Tags expected = kept;
    expected.push_back(R"(1:a href="after")");
    for (std::size_t lead : {0, 30, 60}) {
      const std::string moved = std::string(lead, 't') + html;
      for (std::size_t piece : {moved.size(), std::size_t{1}, std::size_t{7}}) {
        Sparse sink;
        Html5Tokenizer tokenizer(sink);
        for (std::size_t at = 0; at < moved.size(); at += piece) {
          tokenizer.Feed(moved.data() + at, std::min(piece, moved.size() - at));
        }
        EXPECT_EQ(sink.inner.tags, expected) << lead << " " << piece;
      }
    }
  }
}

// No byte past a piece is read, however a tag is cut at its end: each piece is fed from storage
// of its own size, so that a build with the address sanitizer sees any read past it.
TEST(Html5Tokenizer, NothingPastThePieceIsRead) {
  const std::string html =
      "<p></p><a href=\"x\" id=y><B>x</B><br/><a\ttitle='t'>&amp;<i =x><title>t</title >"
      "<script>a</script><!-- c --><!doctype html><x y=\"&#47;\" z=&copy>";
  for (std::size_t cut = 0; cut <= html.size(); ++cut) {
    RecordingSink sink;
    Html5Tokenizer tokenizer(sink);
    for (const auto& [at, n] :
         {std::pair{std::size_t{0}, cut}, std::pair{cut, html.size() - cut}}) {
      if (n == 0) continue;
      const auto piece = std::make_unique<char[]>(n);
      std::memcpy(piece.get(), html.data() + at, n);
      tokenizer.Feed(piece.get(), n);
    }
    tokenizer.Finish();
    EXPECT_EQ(sink.tags, Read(html)) << cut;
  }
}

// A sink that keeps only some attributes sees the others neither in its tags nor as duplicates.
TEST(Html5Tokenizer, OnlyTheWantedAttributesAreKept) {
  class Wanting final : public Html5TagSink {
   public:
    void Tag(Html5Tag& tag) override { inner.Tag(tag); }
    Html5Interest Interest() const override {
      return {.all_attributes = false, .attributes = wanted};
    }
    const Html5WantedAttribute wanted[2] = {{"href", {}}, {"id", "p"}};
    RecordingSink inner;
  };
  const std::string_view html =
      R"(<a class="x" href="1" title="&amp;" href="2" id=3><p id=4 class=5><div id=6 href=7>)";
  for (std::size_t piece : {0, 1, 4}) {
    Wanting sink;
    Html5Tokenizer tokenizer(sink);
    const std::size_t step = piece == 0 ? html.size() : piece;
    for (std::size_t at = 0; at < html.size(); at += step) {
      tokenizer.Feed(html.data() + at, std::min(step, html.size() - at));
    }
    EXPECT_EQ(sink.inner.tags, (Tags{R"(1:a href="1")", "1:p id=4", "1:div href=7"})) << piece;
  }
}

// However many attributes a sink wants, each is kept and no other.
TEST(Html5Tokenizer, ManyWantedAttributes) {
  class ManyWanted final : public Html5TagSink {
   public:
    ManyWanted() {
      for (int i = 0; i < 40; ++i) names.push_back("a" + std::to_string(i));
      for (const std::string& n : names) wanted.push_back({n, {}});
    }
    void Tag(Html5Tag& tag) override { inner.Tag(tag); }
    Html5Interest Interest() const override {
      return {.all_attributes = false, .attributes = wanted};
    }
    std::vector<std::string> names;
    std::vector<Html5WantedAttribute> wanted;
    RecordingSink inner;
  };
  ManyWanted sink;
  Html5Tokenizer tokenizer(sink);
  const std::string_view html = "<p a39=1 b=2 a5=3 a40=4 a30=5 a31=6 A32=7>";
  tokenizer.Feed(html.data(), html.size());
  EXPECT_EQ(sink.inner.tags, (Tags{"1:p a39=1 a5=3 a30=5 a31=6 a32=7"}));
}

// A sink that wants no end tags sees none, read in one go or a state at a time, and the end tags
// still end the contents of script and the like.
TEST(Html5Tokenizer, EndTagsOnlyWhenWanted) {
  class NoEndTags final : public Html5TagSink {
   public:
    void Tag(Html5Tag& tag) override { inner.Tag(tag); }
    Html5Interest Interest() const override { return {.end_tags = false, .attributes = {}}; }
    RecordingSink inner;
  };
  const std::string_view html =
      "<p></p><b></B ><script>a</b></script><i></i x=\"><a>\"><title></p></title><u>";
  for (std::size_t piece : {0, 1, 3}) {
    NoEndTags sink;
    Html5Tokenizer tokenizer(sink);
    const std::size_t step = piece == 0 ? html.size() : piece;
    for (std::size_t at = 0; at < html.size(); at += step) {
      tokenizer.Feed(html.data() + at, std::min(step, html.size() - at));
    }
    EXPECT_EQ(sink.inner.tags, (Tags{"1:p", "1:b", "1:script", "1:i", "1:title", "1:u"})) << piece;
  }
}

// A sink that wants only the tags that keep an attribute sees no other, however the tag is read,
// and what such a tag holds still counts: the contents of script and the like are text, and a
// quoted ">" does not end a tag.
TEST(Html5Tokenizer, BareTagsOnlyWhenWanted) {
  class OnlyKept final : public Html5TagSink {
   public:
    void Tag(Html5Tag& tag) override { inner.Tag(tag); }
    Html5Interest Interest() const override {
      return {.end_tags = false, .bare_tags = false, .all_attributes = false, .attributes = wanted};
    }
    const Html5WantedAttribute wanted[1] = {{"href", {}}};
    RecordingSink inner;
  };
  const std::string_view html =
      "<p><a class=x href=1><b title=\"<a href=2>\" id=3><script><a href=4></script>"
      "<A HREF=5><br/><a href=\"6\"/><textarea class=y><a href=7></textarea><i href='&amp;'>";
  for (std::size_t piece : {0, 1, 3}) {
    OnlyKept sink;
    Html5Tokenizer tokenizer(sink);
    const std::size_t step = piece == 0 ? html.size() : piece;
    for (std::size_t at = 0; at < html.size(); at += step) {
      tokenizer.Feed(html.data() + at, std::min(step, html.size() - at));
    }
    EXPECT_EQ(sink.inner.tags,
              (Tags{"1:a href=1", "1:a href=5", "1:a href=\"6\"/", "1:i href=\"&\""}))
        << piece;
  }
}

}  // namespace
}  // namespace webtrawl::scan
