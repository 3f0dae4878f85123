#include "scan/html5_tokenizer.h"

#include <algorithm>
#include <cstring>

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

std::uint32_t CountBits(std::uint32_t bits) {
  // Inline: the baseline x86-64 target has no population count instruction.
  bits -= (bits >> 1) & 0x55555555u;
  bits = (bits & 0x33333333u) + ((bits >> 2) & 0x33333333u);
  return (((bits + (bits >> 4)) & 0x0F0F0F0Fu) * 0x01010101u) >> 24;
}

// The first of the bytes `a`, `b` and `c` at or after `p`, or `end`, adding the line feeds before
// it to `line`: one pass, 16 bytes at a time, since text and values are long and full of lines.
// The line feeds of the bytes passed whole are summed in a vector, a byte a lane, and counted
// once at the end; with kOne, `a` is the only byte looked for.
template <bool kOne>
const char* FindAny(const char* p, const char* end, char a, char b, char c, std::uint32_t& line) {
#if defined(__SSE2__)
  const __m128i va = _mm_set1_epi8(a);
  const __m128i vb = _mm_set1_epi8(b);
  const __m128i vc = _mm_set1_epi8(c);
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i zero = _mm_setzero_si128();
  __m128i sums = zero;  // line feeds, a lane each; emptied before a lane can reach 255
  unsigned passed = 0;
  auto flush = [&] {
    const __m128i total = _mm_sad_epu8(sums, zero);
    line += static_cast<std::uint32_t>(_mm_cvtsi128_si32(total) +
                                       _mm_cvtsi128_si32(_mm_srli_si128(total, 8)));
    sums = zero;
    passed = 0;
  };
  while (end - p >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i hit = _mm_cmpeq_epi8(bytes, va);
    if constexpr (!kOne) {
      hit = _mm_or_si128(_mm_or_si128(hit, _mm_cmpeq_epi8(bytes, vb)), _mm_cmpeq_epi8(bytes, vc));
    }
    const __m128i lfs = _mm_cmpeq_epi8(bytes, lf);
    if (const auto hits = static_cast<std::uint32_t>(_mm_movemask_epi8(hit)); hits != 0) {
      const unsigned at = static_cast<unsigned>(__builtin_ctz(hits));
      const auto lf_bits = static_cast<std::uint32_t>(_mm_movemask_epi8(lfs));
      // Text between tags mostly holds no line feed or one.
      if (const std::uint32_t before = lf_bits & ((1u << at) - 1); before != 0) {
        line += (before & (before - 1)) == 0 ? 1 : CountBits(before);
      }
      if (passed != 0) flush();
      return p + at;
    }
    sums = _mm_sub_epi8(sums, lfs);
    if (++passed == 255) flush();
    p += 16;
  }
  if (passed != 0) flush();
#endif
  for (; p < end; ++p) {
    const char x = *p;
    if (x == a || (!kOne && (x == b || x == c))) return p;
    line += x == '\n';
  }
  return end;
}

const char* FindOne(const char* p, const char* end, char a, std::uint32_t& line) {
  return FindAny<true>(p, end, a, a, a, line);
}

const char* FindAny(const char* p, const char* end, char a, char b, char c, std::uint32_t& line) {
  return FindAny<false>(p, end, a, b, c, line);
}

std::uint32_t LineFeeds(const char* p, const char* end) {
  std::uint32_t n = 0;
  for (; p < end; ++p) n += *p == '\n';
  return n;
}

// The bytes that end a tag's or an attribute's name, or need a look of their own in it: blanks,
// "/", ">", "=" (only an attribute's name ends there), the capitals, and NUL.
struct NameStops {
  bool stop[256] = {};
  constexpr NameStops() {
    for (char c : {' ', '\n', '\t', '\f', '\r', '/', '>', '=', '\0'}) {
      stop[static_cast<unsigned char>(c)] = true;
    }
    for (int c = 'A'; c <= 'Z'; ++c) stop[c] = true;
  }
};
constexpr NameStops kNameStops;

// Appends the name characters from `p` on to `name`, lower-cased and NUL as U+FFFD, up to a blank,
// "/", ">" or (when `equals_ends`) "="; returns where it stopped.
const char* ReadName(const char* p, const char* end, std::string& name, bool equals_ends) {
  for (;;) {
    const char* run = p;
    while (p < end && !kNameStops.stop[static_cast<unsigned char>(*p)]) ++p;
    name.append(run, static_cast<std::size_t>(p - run));
    if (p == end) return p;
    const char c = *p;
    if (c >= 'A' && c <= 'Z') {
      name += static_cast<char>(c + 32);
    } else if (c == '\0') {
      name += kReplacement;
    } else if (c == '=' && !equals_ends) {
      name += c;
    } else {
      return p;
    }
    ++p;
  }
}

// The end of a value in `quote` from `p` on (or `end`), counting its line feeds.
const char* SkipQuoted(const char* p, const char* end, char quote, std::uint32_t& line) {
  return FindOne(p, end, quote, line);
}

// The next "<" at or after `p`, or `end`, counting the line feeds passed.
const char* SkipToLessThan(const char* p, const char* end, std::uint32_t& line) {
  return FindOne(p, end, '<', line);
}

bool IsRawTextElement(std::string_view name) {
  return (name[0] == 's' && name == "style") ||
         (name[0] == 't' && (name == "textarea" || name == "title"));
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
  end_tags_wanted_ = sink.WantsEndTags();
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
  reference_.clear();
  matcher_.Reset();
  number_ = 0;
}

void Html5Tokenizer::StartAttribute() {
  if (count_ == attributes_.size()) attributes_.emplace_back();
  current_ = &attributes_[count_++];
  current_->name.clear();
  current_->value.clear();
  current_->quoted = false;
}

void Html5Tokenizer::EndAttributeName() {
  // The first of two attributes with one name holds; the second is read and dropped.
  for (std::size_t i = 0; i + 1 < count_; ++i) {
    if (SameName(attributes_[i].name, current_->name)) {
      scratch_.name.swap(current_->name);
      scratch_.value.clear();
      --count_;
      current_ = &scratch_;
      return;
    }
  }
  // An attribute whose value is not wanted is not kept either.
  if (!sink_->WantsValue(TagName(), current_->name)) {
    scratch_.name.swap(current_->name);
    scratch_.value.clear();
    --count_;
    current_ = &scratch_;
  }
}

void Html5Tokenizer::Emit() {
  state_ = State::kData;
  // Half the tags of a page are end tags, and a sink that wants none costs nothing for them.
  if (tag_end_ && !end_tags_wanted_) return;
  const std::string_view name = TagName();
  Html5Tag tag;
  tag.name = name;
  tag.end = tag_end_;
  tag.self_closing = self_closing_;
  tag.line = tag_line_;
  tag.attributes = std::span<Html5Attribute>(attributes_.data(), count_);
  sink_->Tag(tag);
  if (!tag_end_) {
    if (name[0] == 's' && name == "script") {
      raw_name_ = name;
      state_ = State::kScript;
    } else if (IsRawTextElement(name)) {
      raw_name_ = name;
      state_ = State::kRawText;
    }
  }
}

const char* Html5Tokenizer::ReadTagName(const char* p, const char* end) {
  const char* stop = p;
  while (stop < end && !kNameStops.stop[static_cast<unsigned char>(*stop)]) ++stop;
  if (stop < end && stop > p && (IsSpace(*stop) || *stop == '/' || *stop == '>')) {
    fast_name_ = std::string_view(p, static_cast<std::size_t>(stop - p));
    return stop;
  }
  return ReadName(p, end, tag_name_, false);
}

const char* Html5Tokenizer::FastTag(const char* p, const char* end) {
  StartTag(false);
  p = ReadTagName(p, end);
  std::uint32_t lines = 0;
  for (;;) {
    while (p < end && IsSpace(*p)) lines += *p++ == '\n';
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
    while (p < end && !kNameStops.stop[static_cast<unsigned char>(*p)]) ++p;
    if (p == end || *p == '\0' || (*p >= 'A' && *p <= 'Z')) return nullptr;
    const std::string_view name_text(name, static_cast<std::size_t>(p - name));
    Html5Attribute* attribute = nullptr;
    if (sink_->WantsValue(TagName(), name_text)) {
      StartAttribute();
      current_->name.assign(name_text);
      EndAttributeName();
      if (current_ != &scratch_) attribute = current_;
    }
    const char* name_end = p;
    while (p < end && IsSpace(*p)) ++p;
    if (p == end) return nullptr;
    if (*p != '=') {
      p = name_end;  // the blanks are looked at again, for their line feeds
      continue;
    }
    lines += LineFeeds(name_end, p);
    ++p;
    while (p < end && IsSpace(*p)) lines += *p++ == '\n';
    if (p == end) return nullptr;
    const char quote = *p;
    if (quote != '"' && quote != '\'') return nullptr;
    const char* value = p + 1;
    const char* close = attribute == nullptr ? FindOne(value, end, quote, lines)
                                             : FindAny(value, end, quote, '&', '\0', lines);
    if (close == end || *close != quote) return nullptr;
    if (attribute != nullptr) {
      attribute->value.assign(value, static_cast<std::size_t>(close - value));
      attribute->quoted = true;
    }
    p = close + 1;
  }
  line_ += lines;
  Emit();
  return p + 1;
}

const char* Html5Tokenizer::FastEndTag(const char* p, const char* end) {
  StartTag(true);
  p = ReadTagName(p, end);
  if (p == end || *p != '>') return nullptr;
  Emit();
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

void Html5Tokenizer::Feed(const char* data, std::size_t size) {
  const char* p = data;
  const char* const end = data + size;
  while (p < end) {
    const char c = *p;
    switch (state_) {
      case State::kData:
        // Most tags lie whole in the block and hold nothing out of the ordinary: they are read in
        // one go, one after another while text follows them. Any other is read again from its "<"
        // a state at a time.
        for (;;) {
          p = SkipToLessThan(p, end, line_);
          if (p == end) break;
          tag_line_ = line_;
          ++p;
          const char* after = nullptr;
          if (p < end && IsAlpha(*p)) {
            after = FastTag(p, end);
          } else if (end - p >= 2 && p[0] == '/' && IsAlpha(p[1])) {
            after = FastEndTag(p + 1, end);
          }
          if (after == nullptr) {
            state_ = State::kTagOpen;
            break;
          }
          p = after;
          if (state_ != State::kData) break;  // the contents of script, style and the like
        }
        break;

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
        if (*p == '\n') ++line_;
        if (*p == '>') {
          ++p;
          Emit();
        } else {
          state_ = *p == '/' ? State::kSelfClosingStartTag : State::kBeforeAttributeName;
          ++p;
        }
        break;

      case State::kBeforeAttributeName:
        if (IsSpace(c)) {
          if (c == '\n') ++line_;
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
          if (c == '\n') ++line_;
          ++p;
        } else if (c == '/') {
          state_ = State::kSelfClosingStartTag;
          ++p;
        } else if (c == '=') {
          state_ = State::kBeforeAttributeValue;
          ++p;
        } else if (c == '>') {
          ++p;
          Emit();
        } else {
          StartAttribute();
          state_ = State::kAttributeName;
        }
        break;

      case State::kBeforeAttributeValue:
        if (IsSpace(c)) {
          if (c == '\n') ++line_;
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
          Emit();
        } else {
          state_ = State::kValueUnquoted;
        }
        break;

      case State::kValueDoubleQuoted:
      case State::kValueSingleQuoted: {
        const char quote = state_ == State::kValueDoubleQuoted ? '"' : '\'';
        if (current_ == &scratch_) {
          p = SkipQuoted(p, end, quote, line_);
          if (p == end) break;
          state_ = State::kAfterValueQuoted;
          ++p;
          break;
        }
        const char* run = p;
        while (p < end && *p != quote && *p != '&' && *p != '\0') {
          if (*p == '\n') ++line_;
          ++p;
        }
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
          if (c == '\n') ++line_;
          state_ = State::kBeforeAttributeName;
        } else if (c == '>') {
          ++p;
          Emit();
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
          if (c == '\n') ++line_;
          state_ = State::kBeforeAttributeName;
          ++p;
        } else if (c == '/') {
          state_ = State::kSelfClosingStartTag;
          ++p;
        } else if (c == '>') {
          ++p;
          Emit();
        } else {
          state_ = State::kBeforeAttributeName;
        }
        break;

      case State::kSelfClosingStartTag:
        if (c == '>') {
          self_closing_ = true;
          ++p;
          Emit();
        } else {
          state_ = State::kBeforeAttributeName;
        }
        break;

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
        line_ += LineFeeds(p, stop);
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
        line_ += LineFeeds(p, stop);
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

      case State::kRawText:
      case State::kScript:
        p = SkipToLessThan(p, end, line_);
        if (p == end) break;
        tag_line_ = line_;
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
          if (c == '\n') ++line_;
          ++p;
          if (c == '>') {
            Emit();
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
          tag_line_ = line_;
          state_ = State::kScriptEscapedLessThan;
        } else if (c == '>' && state_ == State::kScriptEscapedDashDash) {
          state_ = State::kScript;
        } else {
          if (c == '\n') ++line_;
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
          if (c == '\n') ++line_;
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
          if (c == '\n') ++line_;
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
    }
  }
}

}  // namespace webtrawl::scan
