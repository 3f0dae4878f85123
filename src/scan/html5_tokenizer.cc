#include "scan/html5_tokenizer.h"

#include <algorithm>
#include <cstring>

#include "scan/html5_marks.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace webtrawl::scan {

enum class Html5Tokenizer::State : std::uint8_t {
  kData,
  kTagOpen,
  kEndTagOpen,
  kTagName,
  kBeforeAttributeName,
  kAttributeName,
  kAfterAttributeName,
  kBeforeAttributeValue,
  kValueDoubleQuoted,
  kValueSingleQuoted,
  kValueUnquoted,
  kAfterValueQuoted,
  kSelfClosingStartTag,
  kReference,       // after "&" in a value
  kNamedReference,  // letters and digits after "&"
  kNumericReference,
  kHexStart,
  kDecimalStart,
  kHex,
  kDecimal,
  kMarkupDeclarationOpen,  // after "<!"
  kMarkupDash,             // after "<!-"
  kBogusComment,           // a bogus comment or a doctype: both end at the next ">"
  kCommentStart,
  kCommentStartDash,
  kComment,
  kCommentEndDash,
  kCommentEnd,
  kCommentEndBang,
  // The text of style, textarea and title, up to "</" and their own name.
  kRawText,
  kRawLessThan,
  kRawEndTagOpen,
  kRawEndTagName,
  // The text of script, with the escapes of "<!--" and of a "<script" inside it.
  kScript,
  kScriptLessThan,
  kScriptEndTagOpen,
  kScriptEndTagName,
  kScriptEscapeStart,
  kScriptEscapeStartDash,
  kScriptEscaped,
  kScriptEscapedDash,
  kScriptEscapedDashDash,
  kScriptEscapedLessThan,
  kScriptEscapedEndTagOpen,
  kScriptEscapedEndTagName,
  kScriptDoubleEscapeStart,
  kScriptDoubleEscaped,
  kScriptDoubleEscapedDash,
  kScriptDoubleEscapedDashDash,
  kScriptDoubleEscapedLessThan,
  kScriptDoubleEscapeEnd,
  // The text after a plaintext start tag: all the rest of the file.
  kPlainText,
};

namespace {

using State = Html5Tokenizer::State;

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// HTML5's whitespace in tags, with CR, which its input stream turns into a line feed.
bool IsSpace(char c) {
  return c == ' ' || c == '\n' || c == '\t' || c == '\f' || c == '\r';
}
bool IsAlpha(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
bool IsAlnum(char c) {
  return IsAlpha(c) || IsDigit(c);
}
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
char Lower(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
}

// The 64 marks from bit `bit` of word `word` of `marks` on, from that word and the next.
std::uint64_t MarksFrom(const std::uint64_t* marks, std::size_t word, std::size_t bit) {
  return (marks[word] >> bit) | ((marks[word + 1] << (63 - bit)) << 1);
}

// The bits of the positions below `bit` (0 to 63).
std::uint64_t Below(std::size_t bit) {
  return (std::uint64_t{1} << bit) - 1;
}

// The first of the bytes `a`, `b` and `c` at or after `p`, or `end`: values are mostly short, so
// 16 bytes are looked at a time with nothing to set up; with kOne, `a` is the only byte looked
// for.
template <bool kOne>
const char* FindAny(const char* p, const char* end, char a, char b, char c) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  const __m128i vc = _mm_set1_epi8(c);
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_cmpeq_epi8(bytes, va);
    if constexpr (!kOne) {
      hit = _mm_or_si128(_mm_or_si128(hit, _mm_cmpeq_epi8(bytes, vb)), _mm_cmpeq_epi8(bytes, vc));
    }
    if (const auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(hit)); hits != 0) {
      return p + __builtin_ctz(hits);
    }
    p += 16;
  }
#endif
  for (; p < end; ++p) {
    const char x = *p;
    if (x == a || (!kOne && (x == b || x == c))) return p;
  }
  return end;
}

const char* FindOne(const char* p, const char* end, char a) {
  return FindAny<true>(p, end, a, a, a);
}

const char* FindAny(const char* p, const char* end, char a, char b, char c) {
  return FindAny<false>(p, end, a, b, c);
}

// The bytes that end a tag's name, whatever it holds: blanks, "/" and ">"; and those that end an
// attribute's name: the same and "=".
struct NameEnds {
  bool end[256] = {};
  constexpr explicit NameEnds(bool equals) {
    for (char c : {' ', '\n', '\t', '\f', '\r', '/', '>'})
      end[static_cast<unsigned char>(c)] = true;
    end[static_cast<unsigned char>('=')] = equals;
  }
};
constexpr NameEnds kNameEnds(false);
constexpr NameEnds kAttributeNameEnds(true);

// Appends the name characters from `p` on to `name`, lower-cased and NUL as U+FFFD, up to a blank,
// "/", ">" or (when `equals_ends`) "="; returns where it stopped.
const char* ReadName(const char* p, const char* end, std::string& name, bool equals_ends) {
#if defined(__SSE2__)
  // Names written in capitals are common on older pages: 16 bytes at a time are lower-cased and
  // looked at for the name's end.
  const __m128i equals = equals_ends ? _mm_set1_epi8('=') : _mm_set1_epi8('/');
  while (end - p >= 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    auto is = [&](char c) { return _mm_cmpeq_epi8(v, _mm_set1_epi8(c)); };
    const __m128i ends = _mm_or_si128(
        _mm_or_si128(_mm_or_si128(is(' '), is('\n')), _mm_or_si128(is('\t'), is('\r'))),
        _mm_or_si128(_mm_or_si128(is('\f'), is('/')),
                     _mm_or_si128(is('>'), _mm_cmpeq_epi8(v, equals))));
    const auto end_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(ends));
    const std::uint32_t length =
        end_bits != 0 ? static_cast<std::uint32_t>(__builtin_ctz(end_bits)) : 16;
    const auto nul_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(is('\0')));
    if ((nul_bits & ((1u << length) - 1)) != 0) break;
    const __m128i letter = _mm_sub_epi8(v, _mm_set1_epi8('A'));
    const __m128i capital = _mm_cmpeq_epi8(_mm_min_epu8(letter, _mm_set1_epi8('Z' - 'A')), letter);
    alignas(16) char lowered[16];
    _mm_store_si128(reinterpret_cast<__m128i*>(lowered),
                    _mm_add_epi8(v, _mm_and_si128(capital, _mm_set1_epi8(0x20))));
    name.append(lowered, length);
    p += length;
    if (end_bits != 0) return p;
  }
#endif
  const bool* const ends = equals_ends ? kAttributeNameEnds.end : kNameEnds.end;
  for (; p < end && !ends[static_cast<unsigned char>(*p)]; ++p) {
    if (*p == '\0') {
      name += kReplacement;
    } else {
      name += Lower(*p);
    }
  }
  return p;
}

bool SameName(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i] != b[i]) return false;
  }
  return true;
}

}  // namespace

void Html5Tokenizer::StartTag(bool end) {
  tag_name_.clear();
  fast_name_ = {};
  tag_end_ = end;
  self_closing_ = false;
  count_ = 0;
  current_ = nullptr;
}

void Html5Tokenizer::Start(Html5TagSink& sink) {
  sink_ = &sink;
  const Html5Interest interest = sink.Interest();
  end_tags_wanted_ = interest.end_tags;
  bare_tags_wanted_ = interest.bare_tags;
  all_wanted_ = interest.all_attributes;
  std::fill(std::begin(wanted_by_length_), std::end(wanted_by_length_), 0);
  wanted_ = interest.attributes;
  if (!all_wanted_) {
    // The 32nd bit stands for all the attributes from the 32nd on.
    for (std::size_t i = 0; i < wanted_.size(); ++i) {
      wanted_by_length_[std::min<std::size_t>(wanted_[i].name.size(), 31)] |=
          std::uint32_t{1} << std::min<std::size_t>(i, 31);
    }
  }
  fast_name_ = {};
  state_ = State{};
  return_state_ = State{};
  line_ = 1;
  tag_line_ = 0;
  tag_name_.clear();
  tag_end_ = false;
  self_closing_ = false;
  count_ = 0;
  current_ = nullptr;
  raw_name_.clear();
  script_match_ = 0;
  style_text_wanted_ = interest.style_text;
  collecting_ = false;
  text_pending_ = false;
  text_.clear();
  reference_.clear();
  matcher_.Reset();
  number_ = 0;
}

bool Html5Tokenizer::WantedAmong(std::uint32_t bits, std::string_view name) const {
  // Names are short, and most differ from a wanted one of their length at the first byte: a
  // loop costs less than a call.
  auto same = [](std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i] != b[i]) return false;
    }
    return true;
  };
  auto is = [&](const Html5WantedAttribute& w) {
    return same(w.name, name) && (w.element.empty() || same(w.element, TagName()));
  };
  for (; bits != 0; bits &= bits - 1) {
    const auto i = static_cast<std::size_t>(__builtin_ctz(bits));
    if (i < 31 ? is(wanted_[i]) : std::any_of(wanted_.begin() + 31, wanted_.end(), is)) {
      return true;
    }
  }
  return false;
}

void Html5Tokenizer::StartAttribute() {
  if (count_ == attributes_.size()) attributes_.emplace_back();
  current_ = &attributes_[count_++];
  current_->name.clear();
  current_->value.clear();
  current_->quoted = false;
}

void Html5Tokenizer::EndAttributeName() {
  // The first of two attributes with one name holds; the second is read and dropped, as is one
  // whose value is not wanted.
  bool keep = Wanted(current_->name);
  for (std::size_t i = 0; keep && i + 1 < count_; ++i) {
    keep = !SameName(attributes_[i].name, current_->name);
  }
  if (!keep) {
    scratch_.name.swap(current_->name);
    scratch_.value.clear();
    --count_;
    current_ = &scratch_;
  }
}

void Html5Tokenizer::Emit(const char* open) {
  state_ = State::kData;
  // Half the tags of a page are end tags, and most of the rest hold nothing the sink keeps: a
  // sink that wants neither costs nothing for them.
  if (tag_end_ ? end_tags_wanted_ : (count_ != 0 || bare_tags_wanted_)) {
    Html5Tag tag;
    tag.name = TagName();
    tag.end = tag_end_;
    tag.self_closing = self_closing_;
    tag.line = open != nullptr ? LineAt(open) : tag_line_;
    tag.attributes = std::span<Html5Attribute>(attributes_.data(), count_);
    sink_->Tag(tag);
  }
  if (!tag_end_) EnterContents(TagName());
}

void Html5Tokenizer::EnterTextContents(std::string_view name) {
  // Whether character references in the text are read changes no tag: textarea and title are
  // ended as the others are.
  State state = State::kRawText;
  switch (name.size()) {
    case 3:
      if (name[0] == 'x' && name == "xmp") break;
      return;
    case 5:
      if (name[0] == 's' ? name == "style" : name[0] == 't' && name == "title") break;
      return;
    case 6:
      if (name[0] == 's' && name == "script") {
        state = State::kScript;
        break;
      }
      if (name[0] == 'i' && name == "iframe") break;
      return;
    case 7:
      if (name[0] == 'n' && name == "noembed") break;
      return;
    case 8:
      if (name[0] == 't' ? name == "textarea" : name[0] == 'n' && name == "noframes") break;
      return;
    case 9:
      // No end tag ends it: the rest of the file is text.
      if (name[0] == 'p' && name == "plaintext") state_ = State::kPlainText;
      return;
    default:
      return;
  }
  raw_name_ = name;
  state_ = state;
  if (style_text_wanted_ && name == "style") {
    collecting_ = true;
    text_pending_ = true;
    text_.clear();
  }
}

void Html5Tokenizer::HandOnText(std::size_t size) {
  text_.resize(size);
  collecting_ = false;
  sink_->StyleText(text_, text_line_);
}

void Html5Tokenizer::Finish() {
  if (!collecting_) return;
  if (text_pending_) text_line_ = line_;
  text_pending_ = false;
  HandOnText(text_.size());
}

[[gnu::always_inline]] inline const char* Html5Tokenizer::ReadTagName(const char* p,
                                                                      const char* stop,
                                                                      const char* end) {
  // Of the stops, those up to ">" but "=" (and NUL) end a tag's name: a blank, "/" and ">".
  auto ends_name = [](unsigned char c) {
    return static_cast<unsigned char>(c - 1) < '>' && c != '=';
  };
  if (stop < end && stop > p && ends_name(static_cast<unsigned char>(*stop))) {
    fast_name_ = std::string_view(p, static_cast<std::size_t>(stop - p));
    return stop;
  }
  return ReadName(p, end, tag_name_, false);
}

[[gnu::always_inline]] inline const char* Html5Tokenizer::FastTag(const char* open, const char* p,
                                                                  const char* stop,
                                                                  const char* end) {
  StartTag(false);
  p = ReadTagName(p, stop, end);
  for (;;) {
    while (p < end && IsSpace(*p)) ++p;
    if (p == end) return nullptr;
    if (*p == '>') break;
    if (*p == '/') {
      if (++p == end) return nullptr;
      if (*p == '>') {
        self_closing_ = true;
        break;
      }
      continue;
    }
    if (*p == '=') return nullptr;
    // The name is looked at where it stands; only a wanted one is kept.
    const char* name = p;
    p = NextMarked(name_stops_, p);
    std::string_view name_text(name, static_cast<std::size_t>(p - name));
    if (p != end && (*p == '\0' || (*p >= 'A' && *p <= 'Z'))) {
      // Written with capitals (or a NUL): read lower-cased into a copy.
      lowered_.assign(name_text);
      p = ReadName(p, end, lowered_, true);
      name_text = lowered_;
    }
    if (p == end) return nullptr;
    Html5Attribute* attribute = nullptr;
    if (Wanted(name_text)) {
      bool repeated = false;
      for (std::size_t i = 0; i < count_ && !repeated; ++i) {
        repeated = attributes_[i].name == name_text;
      }
      if (!repeated) {
        StartAttribute();
        current_->name.assign(name_text);
        attribute = current_;
      }
    }
    // Nearly every value follows its name's "=" at once: that takes no loop.
    if (*p != '=') {
      while (p < end && IsSpace(*p)) ++p;
      if (p == end) return nullptr;
      if (*p != '=') continue;  // a name without a value
    }
    if (++p == end) return nullptr;
    if (IsSpace(*p)) {
      while (p < end && IsSpace(*p)) ++p;
      if (p == end) return nullptr;
    }
    const char quote = *p;
    if (quote == '"' || quote == '\'') {
      const char* value = p + 1;
      const char* close =
          attribute == nullptr ? FindOne(value, end, quote) : FindAny(value, end, quote, '&', '\0');
      if (close == end || *close != quote) return nullptr;
      if (attribute != nullptr) {
        attribute->value.assign(value, static_cast<std::size_t>(close - value));
        attribute->quoted = true;
      }
      p = close + 1;
    } else if (quote != '>') {
      // Unquoted, the value runs to a blank or ">".
      const char* value = p;
      while (p < end && !IsSpace(*p) && *p != '>') {
        if (attribute != nullptr && (*p == '&' || *p == '\0')) return nullptr;
        ++p;
      }
      if (p == end) return nullptr;
      if (attribute != nullptr) attribute->value.assign(value, static_cast<std::size_t>(p - value));
    }
  }
  if (count_ == 0 && !bare_tags_wanted_) {
    EnterContents(TagName());  // nothing to hand on
  } else {
    Emit(open);
  }
  return p + 1;
}

[[gnu::always_inline]] inline const char* Html5Tokenizer::FastEndTag(const char* open,
                                                                     const char* p,
                                                                     const char* stop,
                                                                     const char* end) {
  if (!end_tags_wanted_) {
    // The name of an end tag no one wants is only read past.
    while (p < end && !kNameEnds.end[static_cast<unsigned char>(*p)]) ++p;
    if (p == end || *p != '>') return nullptr;
    return p + 1;
  }
  StartTag(true);
  p = ReadTagName(p, stop, end);
  if (p == end || *p != '>') return nullptr;
  Emit(open);
  return p + 1;
}

void Html5Tokenizer::FlushReference() {
  current_->value += '&';
  current_->value += reference_;
}

void Html5Tokenizer::EndNamedReference(char next) {
  const std::size_t matched = matcher_.matched();
  if (matched == 0) {
    FlushReference();
    return;
  }
  const NamedRef& ref = matcher_.match();
  // A legacy name without ";" followed by "=" or a letter or digit is no reference in a value, so
  // that a query such as "?a=1&copy=2" keeps its text.
  const char after = matched < reference_.size() ? reference_[matched] : next;
  if (ref.name.back() != ';' && (after == '=' || IsAlnum(after))) {
    FlushReference();
    return;
  }
  current_->value += ref.value;
  current_->value.append(reference_, matched);
}

void Html5Tokenizer::EndNumericReference() {
  AppendUtf8(current_->value, NumericRefCodePoint(number_));
}

void Html5Tokenizer::Mark(const char* data, std::size_t size) {
  chunk_ = data;
  chunk_end_ = data + size;
  const std::size_t whole = size / 64;
  MarkWindows(data, whole, {less_than_, line_feeds_, name_stops_, feeds_before_});
  std::uint32_t feeds = feeds_before_[whole];
  if (const std::size_t n = size % 64; n != 0) {
    // The last window, short, is looked at in a copy, so that no byte past the piece is read.
    alignas(32) char tail[64] = {};
    std::memcpy(tail, data + whole * 64, n);
    MarkWindows(
        tail, 1,
        {less_than_ + whole, line_feeds_ + whole, name_stops_ + whole, feeds_before_ + whole});
    feeds_before_[whole] = feeds;
    feeds += feeds_before_[whole + 1];
    feeds_before_[whole + 1] = feeds;
  }
  // The byte after the chunk is marked, so that a search needs no other end: it finds that byte
  // at the latest, before any mark left past it by the tail's padding or an earlier chunk.
  const std::uint64_t after = std::uint64_t{1} << (size % 64);
  less_than_[size / 64] |= after;
  name_stops_[size / 64] |= after;
}

const char* Html5Tokenizer::NextMarked(const std::uint64_t* marks, const char* p) const {
  const auto at = static_cast<std::size_t>(p - chunk_);
  std::size_t word = at / 64;
  // The 64 bytes from `p` first, without a branch: a name or a gap between tags mostly ends in
  // them.
  if (const std::uint64_t ahead = MarksFrom(marks, word, at % 64); ahead != 0) {
    return p + __builtin_ctzll(ahead);
  }
  std::uint64_t bits = 0;
  while (bits == 0) bits = marks[++word];
  return chunk_ + word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
}

std::uint32_t Html5Tokenizer::LineAt(const char* p) const {
  const auto at = static_cast<std::size_t>(p - chunk_);
  const std::size_t word = at / 64;
  return line_ + feeds_before_[word] + CountLineFeeds(line_feeds_[word] & Below(at % 64));
}

void Html5Tokenizer::Feed(const char* data, std::size_t size) {
  while (size > kChunk) {
    FeedChunk(data, kChunk);
    data += kChunk;
    size -= kChunk;
  }
  if (size != 0) FeedChunk(data, size);
}

void Html5Tokenizer::FeedChunk(const char* data, std::size_t size) {
  Mark(data, size);
  const char* p = data;
  const char* const end = data + size;
  if (collecting_ && !text_pending_) text_begin_ = data;
  // Each routine reads while the state stays in its group and returns where it stopped: at the
  // end of the chunk or at the first byte of another group's state.
  while (p < end) {
    switch (state_) {
      case State::kData:
        p = ReadData(p, end);
        break;
      case State::kTagOpen:
      case State::kEndTagOpen:
      case State::kTagName:
      case State::kBeforeAttributeName:
      case State::kAttributeName:
      case State::kAfterAttributeName:
      case State::kBeforeAttributeValue:
      case State::kValueDoubleQuoted:
      case State::kValueSingleQuoted:
      case State::kValueUnquoted:
      case State::kAfterValueQuoted:
      case State::kSelfClosingStartTag:
        p = ReadTag(p, end);
        break;
      case State::kReference:
      case State::kNamedReference:
      case State::kNumericReference:
      case State::kHexStart:
      case State::kDecimalStart:
      case State::kHex:
      case State::kDecimal:
        p = ReadReference(p, end);
        break;
      case State::kMarkupDeclarationOpen:
      case State::kMarkupDash:
      case State::kBogusComment:
      case State::kCommentStart:
      case State::kCommentStartDash:
      case State::kComment:
      case State::kCommentEndDash:
      case State::kCommentEnd:
      case State::kCommentEndBang:
        p = ReadComment(p, end);
        break;
      case State::kRawText:
      case State::kRawLessThan:
      case State::kRawEndTagOpen:
      case State::kRawEndTagName:
      case State::kScript:
      case State::kScriptLessThan:
      case State::kScriptEndTagOpen:
      case State::kScriptEndTagName:
      case State::kScriptEscapedEndTagOpen:
      case State::kScriptEscapedEndTagName:
      case State::kPlainText:
        p = ReadText(p, end);
        break;
      case State::kScriptEscapeStart:
      case State::kScriptEscapeStartDash:
      case State::kScriptEscaped:
      case State::kScriptEscapedDash:
      case State::kScriptEscapedDashDash:
      case State::kScriptEscapedLessThan:
      case State::kScriptDoubleEscapeStart:
      case State::kScriptDoubleEscaped:
      case State::kScriptDoubleEscapedDash:
      case State::kScriptDoubleEscapedDashDash:
      case State::kScriptDoubleEscapedLessThan:
      case State::kScriptDoubleEscapeEnd:
        p = ReadScriptEscapes(p, end);
        break;
    }
  }
  if (collecting_ && !text_pending_) {
    text_.append(text_begin_, static_cast<std::size_t>(end - text_begin_));
  }
  line_ += feeds_before_[(size + 63) / 64];
}

[[gnu::always_inline]] inline const char* Html5Tokenizer::WholeTag(const char* open,
                                                                   std::size_t word,
                                                                   std::uint64_t bits_at,
                                                                   const char* end) {
  const char* p = open + 1;
  if (end - p < 2) return nullptr;
  // Where the name of a start or an end tag ends is taken from the stops of the 64 bytes from
  // the "<", read from the same word as the "<" and the next, so that it waits on no byte of
  // the tag: an end tag's name ends at the stop after its "/".
  const std::uint64_t stops =
      MarksFrom(name_stops_, word, static_cast<std::size_t>(__builtin_ctzll(bits_at)));
  const bool closing = p[0] == '/';
  const std::uint64_t after_open = stops & ~std::uint64_t{1};
  const std::uint64_t after_slash = after_open & (after_open - 1);
  const std::uint64_t from = closing ? after_slash : after_open;
  const char* name = p + closing;
  if (from == 0 || !IsAlpha(*name)) return nullptr;
  const char* stop = open + __builtin_ctzll(from);
  if (stop < end && *stop == '>') {
    if (closing ? end_tags_wanted_ : bare_tags_wanted_) {
      StartTag(closing);
      fast_name_ = std::string_view(name, static_cast<std::size_t>(stop - name));
      Emit(open);
    } else if (!closing) {
      EnterContents(std::string_view(name, static_cast<std::size_t>(stop - name)));
    }
    return stop + 1;
  }
  return closing ? FastEndTag(open, name, stop, end) : FastTag(open, name, stop, end);
}

const char* Html5Tokenizer::ReadData(const char* p, const char* end) {
  // Most tags lie whole in the chunk and hold nothing out of the ordinary: they are read in one
  // go, one after another while text follows them. Any other is read again from its "<" a state
  // at a time.
  // The "<" are taken from their marks one after another, not searched for from the end of the
  // tag before, so that finding the next does not wait on reading this one; the rare "<" inside
  // a tag is passed over.
  for (std::size_t word = static_cast<std::size_t>(p - chunk_) / 64,
                   bits = less_than_[word] & ~Below(static_cast<std::size_t>(p - chunk_) % 64);
       ;) {
    // Most "<" lie in the word of the one before or the next: that step is taken without a
    // branch.
    const std::size_t empty = bits == 0 ? ~std::size_t{0} : 0;
    word += empty & 1;
    bits |= less_than_[word] & empty;
    while (bits == 0) bits = less_than_[++word];
    const char* open = chunk_ + word * 64 + static_cast<std::size_t>(__builtin_ctzll(bits));
    const std::uint64_t bits_at = bits;
    bits &= bits - 1;
    if (open == end) return end;
    if (open < p) continue;
    const char* after = WholeTag(open, word, bits_at, end);
    if (after == nullptr) {
      tag_line_ = LineAt(open);
      state_ = State::kTagOpen;
      return open + 1;
    }
    p = after;
    if (state_ != State::kData) return p;  // the contents of script, style and the like
  }
}

const char* Html5Tokenizer::ReadTag(const char* p, const char* end) {
  while (p < end) {
    const char c = *p;
    switch (state_) {
      case State::kTagOpen:
        if (c == '!') {
          state_ = State::kMarkupDeclarationOpen;
          ++p;
        } else if (c == '/') {
          state_ = State::kEndTagOpen;
          ++p;
        } else if (IsAlpha(c)) {
          StartTag(false);
          state_ = State::kTagName;
        } else if (c == '?') {
          state_ = State::kBogusComment;
        } else {
          state_ = State::kData;  // the "<" was text
        }
        break;

      case State::kEndTagOpen:
        if (IsAlpha(c)) {
          StartTag(true);
          state_ = State::kTagName;
        } else if (c == '>') {
          state_ = State::kData;
          ++p;
        } else {
          state_ = State::kBogusComment;
        }
        break;

      case State::kTagName:
        p = ReadName(p, end, tag_name_, false);
        if (p == end) break;
        if (*p == '>') {
          ++p;
          Emit(nullptr);
        } else {
          state_ = *p == '/' ? State::kSelfClosingStartTag : State::kBeforeAttributeName;
          ++p;
        }
        break;

      case State::kBeforeAttributeName:
        if (IsSpace(c)) {
          ++p;
        } else if (c == '/' || c == '>') {
          state_ = State::kAfterAttributeName;
        } else {
          StartAttribute();
          if (c == '=') {
            current_->name += '=';
            ++p;
          }
          state_ = State::kAttributeName;
        }
        break;

      case State::kAttributeName:
        p = ReadName(p, end, current_->name, true);
        if (p == end) break;
        EndAttributeName();
        if (*p == '=') {
          state_ = State::kBeforeAttributeValue;
          ++p;
        } else {
          state_ = State::kAfterAttributeName;
        }
        break;

      case State::kAfterAttributeName:
        if (IsSpace(c)) {
          ++p;
        } else if (c == '/') {
          state_ = State::kSelfClosingStartTag;
          ++p;
        } else if (c == '=') {
          state_ = State::kBeforeAttributeValue;
          ++p;
        } else if (c == '>') {
          ++p;
          Emit(nullptr);
        } else {
          StartAttribute();
          state_ = State::kAttributeName;
        }
        break;

      case State::kBeforeAttributeValue:
        if (IsSpace(c)) {
          ++p;
        } else if (c == '"') {
          current_->quoted = true;
          state_ = State::kValueDoubleQuoted;
          ++p;
        } else if (c == '\'') {
          current_->quoted = true;
          state_ = State::kValueSingleQuoted;
          ++p;
        } else if (c == '>') {
          ++p;
          Emit(nullptr);
        } else {
          state_ = State::kValueUnquoted;
        }
        break;

      case State::kValueDoubleQuoted:
      case State::kValueSingleQuoted: {
        const char quote = state_ == State::kValueDoubleQuoted ? '"' : '\'';
        if (current_ == &scratch_) {
          p = FindOne(p, end, quote);
          if (p == end) break;
          state_ = State::kAfterValueQuoted;
          ++p;
          break;
        }
        const char* run = p;
        p = FindAny(p, end, quote, '&', '\0');
        current_->value.append(run, static_cast<std::size_t>(p - run));
        if (p == end) break;
        if (*p == quote) {
          state_ = State::kAfterValueQuoted;
        } else if (*p == '&') {
          return_state_ = state_;
          state_ = State::kReference;
        } else {
          current_->value += kReplacement;
        }
        ++p;
        break;
      }

      case State::kValueUnquoted:
        if (IsSpace(c)) {
          state_ = State::kBeforeAttributeName;
        } else if (c == '>') {
          ++p;
          Emit(nullptr);
          break;
        } else if (current_ == &scratch_) {
        } else if (c == '&') {
          return_state_ = state_;
          state_ = State::kReference;
        } else if (c == '\0') {
          current_->value += kReplacement;
        } else {
          current_->value += c;
        }
        ++p;
        break;

      case State::kAfterValueQuoted:
        if (IsSpace(c)) {
          state_ = State::kBeforeAttributeName;
          ++p;
        } else if (c == '/') {
          state_ = State::kSelfClosingStartTag;
          ++p;
        } else if (c == '>') {
          ++p;
          Emit(nullptr);
        } else {
          state_ = State::kBeforeAttributeName;
        }
        break;

      case State::kSelfClosingStartTag:
        if (c == '>') {
          self_closing_ = true;
          ++p;
          Emit(nullptr);
        } else {
          state_ = State::kBeforeAttributeName;
        }
        break;

      default:
        return p;
    }
  }
  return p;
}

const char* Html5Tokenizer::ReadReference(const char* p, const char* end) {
  while (p < end) {
    const char c = *p;
    switch (state_) {
      case State::kReference:
        reference_.clear();
        if (IsAlnum(c)) {
          matcher_.Reset();
          state_ = State::kNamedReference;
        } else if (c == '#') {
          reference_ += '#';
          state_ = State::kNumericReference;
          ++p;
        } else {
          FlushReference();
          state_ = return_state_;
        }
        break;

      case State::kNamedReference:
        if (matcher_.Feed(c)) {
          reference_ += c;
          ++p;
        } else {
          EndNamedReference(c);
          state_ = return_state_;
        }
        break;

      case State::kNumericReference:
        number_ = 0;
        if (c == 'x' || c == 'X') {
          reference_ += c;
          state_ = State::kHexStart;
          ++p;
        } else {
          state_ = State::kDecimalStart;
        }
        break;

      case State::kHexStart:
      case State::kDecimalStart:
        if (state_ == State::kHexStart ? HexDigit(c) >= 0 : IsDigit(c)) {
          state_ = state_ == State::kHexStart ? State::kHex : State::kDecimal;
        } else {
          FlushReference();
          state_ = return_state_;
        }
        break;

      case State::kHex:
      case State::kDecimal: {
        const bool hex = state_ == State::kHex;
        const int digit = hex ? HexDigit(c) : (IsDigit(c) ? c - '0' : -1);
        if (digit >= 0) {
          // Past 10FFFFh the number only has to stay out of range.
          number_ = std::min<std::uint32_t>(number_ * (hex ? 16 : 10) + digit, 0x110000);
          ++p;
          break;
        }
        if (c == ';') ++p;
        EndNumericReference();
        state_ = return_state_;
        break;
      }

      default:
        return p;
    }
  }
  return p;
}

const char* Html5Tokenizer::ReadComment(const char* p, const char* end) {
  while (p < end) {
    const char c = *p;
    switch (state_) {
      case State::kMarkupDeclarationOpen:
        if (c == '-') {
          state_ = State::kMarkupDash;
          ++p;
        } else {
          state_ = State::kBogusComment;
        }
        break;

      case State::kMarkupDash:
        if (c == '-') {
          state_ = State::kCommentStart;
          ++p;
        } else {
          state_ = State::kBogusComment;
        }
        break;

      case State::kBogusComment: {
        const void* found = std::memchr(p, '>', static_cast<std::size_t>(end - p));
        const char* stop = found ? static_cast<const char*>(found) : end;
        p = stop;
        if (p == end) break;
        state_ = State::kData;
        ++p;
        break;
      }

      case State::kCommentStart:
        if (c == '-') {
          state_ = State::kCommentStartDash;
          ++p;
        } else if (c == '>') {
          state_ = State::kData;  // "<!-->"
          ++p;
        } else {
          state_ = State::kComment;
        }
        break;

      case State::kCommentStartDash:
        if (c == '-') {
          state_ = State::kCommentEnd;
          ++p;
        } else if (c == '>') {
          state_ = State::kData;  // "<!--->"
          ++p;
        } else {
          state_ = State::kComment;
        }
        break;

      case State::kComment: {
        const void* found = std::memchr(p, '-', static_cast<std::size_t>(end - p));
        const char* stop = found ? static_cast<const char*>(found) : end;
        p = stop;
        if (p == end) break;
        state_ = State::kCommentEndDash;
        ++p;
        break;
      }

      case State::kCommentEndDash:
        if (c == '-') {
          state_ = State::kCommentEnd;
          ++p;
        } else {
          state_ = State::kComment;
        }
        break;

      case State::kCommentEnd:
        if (c == '>') {
          state_ = State::kData;
          ++p;
        } else if (c == '!') {
          state_ = State::kCommentEndBang;
          ++p;
        } else if (c == '-') {
          ++p;
        } else {
          state_ = State::kComment;
        }
        break;

      case State::kCommentEndBang:
        if (c == '-') {
          state_ = State::kCommentEndDash;
          ++p;
        } else if (c == '>') {
          state_ = State::kData;  // "--!>"
          ++p;
        } else {
          state_ = State::kComment;
        }
        break;

      default:
        return p;
    }
  }
  return p;
}

const char* Html5Tokenizer::ReadText(const char* p, const char* end) {
  while (p < end) {
    const char c = *p;
    switch (state_) {
      case State::kPlainText:
        return end;

      case State::kRawText:
      case State::kScript:
        if (text_pending_) BeginText(p);
        p = NextMarked(less_than_, p);
        if (p == end) break;
        if (collecting_) text_cut_ = text_.size() + static_cast<std::size_t>(p - text_begin_);
        tag_line_ = LineAt(p);
        state_ = state_ == State::kScript ? State::kScriptLessThan : State::kRawLessThan;
        ++p;
        break;

      case State::kRawLessThan:
        if (c == '/') {
          state_ = State::kRawEndTagOpen;
          ++p;
        } else {
          state_ = State::kRawText;
        }
        break;

      case State::kScriptLessThan:
        if (c == '/') {
          state_ = State::kScriptEndTagOpen;
          ++p;
        } else if (c == '!') {
          state_ = State::kScriptEscapeStart;
          ++p;
        } else {
          state_ = State::kScript;
        }
        break;

      case State::kRawEndTagOpen:
      case State::kScriptEndTagOpen:
      case State::kScriptEscapedEndTagOpen:
        if (IsAlpha(c)) {
          StartTag(true);
          state_ = state_ == State::kRawEndTagOpen      ? State::kRawEndTagName
                   : state_ == State::kScriptEndTagOpen ? State::kScriptEndTagName
                                                        : State::kScriptEscapedEndTagName;
        } else {
          state_ = state_ == State::kRawEndTagOpen      ? State::kRawText
                   : state_ == State::kScriptEndTagOpen ? State::kScript
                                                        : State::kScriptEscaped;
        }
        break;

      case State::kRawEndTagName:
      case State::kScriptEndTagName:
      case State::kScriptEscapedEndTagName:
        if (IsAlpha(c)) {
          tag_name_ += Lower(c);
          ++p;
        } else if ((IsSpace(c) || c == '/' || c == '>') && InAppropriateEndTag()) {
          if (collecting_) {
            text_.append(text_begin_, static_cast<std::size_t>(p - text_begin_));
            HandOnText(text_cut_);
          }
          ++p;
          if (c == '>') {
            Emit(nullptr);
          } else {
            state_ = c == '/' ? State::kSelfClosingStartTag : State::kBeforeAttributeName;
          }
        } else {
          // Not the element's own end tag: all of it was text.
          state_ = state_ == State::kRawEndTagName      ? State::kRawText
                   : state_ == State::kScriptEndTagName ? State::kScript
                                                        : State::kScriptEscaped;
        }
        break;

      default:
        return p;
    }
  }
  return p;
}

const char* Html5Tokenizer::ReadScriptEscapes(const char* p, const char* end) {
  while (p < end) {
    const char c = *p;
    switch (state_) {
      case State::kScriptEscapeStart:
        if (c == '-') {
          state_ = State::kScriptEscapeStartDash;
          ++p;
        } else {
          state_ = State::kScript;
        }
        break;

      case State::kScriptEscapeStartDash:
        if (c == '-') {
          state_ = State::kScriptEscapedDashDash;
          ++p;
        } else {
          state_ = State::kScript;
        }
        break;

      case State::kScriptEscaped:
      case State::kScriptEscapedDash:
      case State::kScriptEscapedDashDash:
        if (c == '-') {
          state_ = state_ == State::kScriptEscaped ? State::kScriptEscapedDash
                                                   : State::kScriptEscapedDashDash;
        } else if (c == '<') {
          tag_line_ = LineAt(p);
          state_ = State::kScriptEscapedLessThan;
        } else if (c == '>' && state_ == State::kScriptEscapedDashDash) {
          state_ = State::kScript;
        } else {
          state_ = State::kScriptEscaped;
        }
        ++p;
        break;

      case State::kScriptEscapedLessThan:
        if (c == '/') {
          state_ = State::kScriptEscapedEndTagOpen;
          ++p;
        } else if (IsAlpha(c)) {
          script_match_ = 0;
          state_ = State::kScriptDoubleEscapeStart;
        } else {
          state_ = State::kScriptEscaped;
        }
        break;

      case State::kScriptDoubleEscapeStart:
      case State::kScriptDoubleEscapeEnd: {
        const bool start = state_ == State::kScriptDoubleEscapeStart;
        if (IsAlpha(c)) {
          constexpr char kScriptName[] = "script";
          if (script_match_ >= 0 && script_match_ < 6 && Lower(c) == kScriptName[script_match_]) {
            ++script_match_;
          } else {
            script_match_ = -1;
          }
          ++p;
        } else if (IsSpace(c) || c == '/' || c == '>') {
          const bool script = script_match_ == 6;
          if (start) {
            state_ = script ? State::kScriptDoubleEscaped : State::kScriptEscaped;
          } else {
            state_ = script ? State::kScriptEscaped : State::kScriptDoubleEscaped;
          }
          ++p;
        } else {
          state_ = start ? State::kScriptEscaped : State::kScriptDoubleEscaped;
        }
        break;
      }

      case State::kScriptDoubleEscaped:
      case State::kScriptDoubleEscapedDash:
      case State::kScriptDoubleEscapedDashDash:
        if (c == '-') {
          state_ = state_ == State::kScriptDoubleEscaped ? State::kScriptDoubleEscapedDash
                                                         : State::kScriptDoubleEscapedDashDash;
        } else if (c == '<') {
          state_ = State::kScriptDoubleEscapedLessThan;
        } else if (c == '>' && state_ == State::kScriptDoubleEscapedDashDash) {
          state_ = State::kScript;
        } else {
          state_ = State::kScriptDoubleEscaped;
        }
        ++p;
        break;

      case State::kScriptDoubleEscapedLessThan:
        if (c == '/') {
          script_match_ = 0;
          state_ = State::kScriptDoubleEscapeEnd;
          ++p;
        } else {
          state_ = State::kScriptDoubleEscaped;
        }
        break;
      default:
        return p;
    }
  }
  return p;
}

}  // namespace webtrawl::scan
