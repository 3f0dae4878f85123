// The tag reader of the HTML5 mode: reads a file as HTML5's tokenizer does, as far as tags go,
// and hands on every start tag with its attributes, and every end tag to a sink that wants them.
// Text is skipped; comments, bogus comments and the doctype are read past; the contents of
// script, style, xmp, iframe, noembed, noframes, textarea and title are text up to their own end
// tag (a script's with its escapes), and all that follows a plaintext start tag is text.
// Character references in attribute values are decoded. The text of style elements is handed on
// to a sink that asks for it, for its stylesheet to be read.
//
// It is fed the file in pieces of any size: a tag, an attribute or a character reference may run
// from one piece into the next, and the reader keeps only the tag it is in, so its memory is
// bounded by the longest tag, not by the file.
#ifndef WEBTRAWL_SCAN_HTML5_TOKENIZER_H_
#define WEBTRAWL_SCAN_HTML5_TOKENIZER_H_

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "scan/char_refs.h"

namespace webtrawl::scan {

struct Html5Attribute {
  std::string name;   // a to z lower-cased
  std::string value;  // character references decoded
  bool quoted = false;
};

struct Html5Tag {
  std::string_view name;  // a to z lower-cased
  bool end = false;
  bool self_closing = false;
  std::uint32_t line = 0;  // the line of the "<"
  // The first attribute of each name, in source order, of those the sink wants (WantsValue); a
  // later one of the same name is dropped.
  std::span<Html5Attribute> attributes;
};

// An attribute a sink keeps: by its name, on any element or (when `element` is not empty) on that
// one only; both lower-cased.
struct Html5WantedAttribute {
  std::string_view name;
  std::string_view element;
};

// What a sink is handed of what the reader reads.
struct Html5Interest {
  bool end_tags = true;
  // Start tags of which no attribute is kept; the reader still reads them, and the contents of
  // script and the like are still text, but they are not handed on.
  bool bare_tags = true;
  // When not `all_attributes`, the attributes kept; any other is read past, its value not copied,
  // and left out of the tag.
  bool all_attributes = true;
  std::span<const Html5WantedAttribute> attributes;
  // The text of each style element, handed on through StyleText.
  bool style_text = false;
};

class Html5TagSink {
 public:
  virtual ~Html5TagSink() = default;
  // A tag, whole. What `tag` refers to is only valid during the call; the values of its
  // attributes may be changed or used up in place (the reader keeps their storage for the tags
  // after, so a value used in place costs no allocation).
  virtual void Tag(Html5Tag& tag) = 0;
  // Asked once, when the reader is given the sink, so that no tag costs a call to learn it. What
  // the attributes refer to must outlive the reading.
  virtual Html5Interest Interest() const { return {}; }
  // When the sink asks for it, the text of a style element, whole, and the line it begins on:
  // handed on when its end tag is recognised (before that tag), or at Finish when the file ends
  // inside it. The text is kept whole until then, so its memory is that of the longest style.
  virtual void StyleText(std::string_view /*text*/, std::uint32_t /*line*/) {}
};

class Html5Tokenizer {
 public:
  explicit Html5Tokenizer(Html5TagSink& sink) { Start(sink); }
  // A reader with no file yet: Start gives it one.
  Html5Tokenizer() = default;

  // Begins a new file, to be handed to `sink`, as a reader just made would; the storage of the
  // last file's tags is kept for it.
  void Start(Html5TagSink& sink);

  // Reads the next `size` bytes of the file, handing every tag that ends in them to the sink.
  void Feed(const char* data, std::size_t size);
  // The end of the file: a tag still open is dropped, as HTML5 drops it; the text of a style
  // element still open is handed on.
  void Finish();

  // The line of the next byte: 1 plus the line feeds read.
  std::uint32_t line() const { return line_; }

  enum class State : std::uint8_t;

  // The bytes read at a time: a longer piece is read as several. The marks of a chunk are made
  // in one pass before it is read.
  static constexpr std::size_t kChunk = 16384;

 private:
  static constexpr std::size_t kWindows = kChunk / 64;

  // Reads a piece of at most kChunk bytes, handing each stretch to the routine of its state's
  // group.
  void FeedChunk(const char* data, std::size_t size);
  // The routines of the groups of states: each reads from `p` while the state stays in its group
  // and returns where it stopped, `end` or the first byte for another group. ReadData reads text
  // and the tags that WholeTag takes; ReadTag, a tag's name and attributes a byte at a time;
  // ReadReference, a character reference in a value; ReadComment, comments, bogus comments and
  // the doctype; ReadText, the text of the elements that hold only text, and their end tags;
  // ReadScriptEscapes, the escapes of a script's text.
  const char* ReadData(const char* p, const char* end);
  const char* ReadTag(const char* p, const char* end);
  const char* ReadReference(const char* p, const char* end);
  const char* ReadComment(const char* p, const char* end);
  const char* ReadText(const char* p, const char* end);
  const char* ReadScriptEscapes(const char* p, const char* end);
  // Reads the tag whose "<" is at `open`, marked by the lowest bit of `bits_at`, word `word` of
  // less_than_, when it lies whole before `end` and FastTag or FastEndTag takes it (or it is a
  // bare name): emits it and returns the byte after its ">". Otherwise returns null with the
  // state as it was, for the tag to be read a state at a time from its "<".
  const char* WholeTag(const char* open, std::size_t word, std::uint64_t bits_at, const char* end);
  // Marks where "<", the line feeds and the bytes that end names stand in the chunk, a bit a byte,
  // 64 bytes a word, and the line feeds before each word.
  void Mark(const char* data, std::size_t size);
  // The first byte marked in `marks` at or after `p` in the chunk, or its end.
  const char* NextMarked(const std::uint64_t* marks, const char* p) const;
  // The line of the byte at `p` in the chunk.
  std::uint32_t LineAt(const char* p) const;

  void StartTag(bool end);
  void StartAttribute();
  void EndAttributeName();
  // Whether the attribute `name` of the tag being read is kept.
  bool Wanted(std::string_view name) const {
    if (all_wanted_) return true;
    const std::uint32_t bits = wanted_by_length_[name.size() < 31 ? name.size() : 31];
    return bits != 0 && WantedAmong(bits, name);
  }
  // Whether `name` is one of the wanted attributes whose bits are `bits`.
  bool WantedAmong(std::uint32_t bits, std::string_view name) const;
  // The tag is whole: hands it on, when the sink wants it, with the line of its "<" at `open` in
  // the chunk (or, when null, tag_line_).
  void Emit(const char* open);
  // After the start tag `name`: its contents are text when it is script, style, xmp, iframe,
  // noembed, noframes, textarea, title or plaintext.
  void EnterContents(std::string_view name) {
    // Told apart by length first, with one bit test: almost no tag is one of them.
    constexpr std::uint32_t kLengths =
        (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7) | (1u << 8) | (1u << 9);
    if (name.size() < 32 && ((kLengths >> name.size()) & 1) != 0) EnterTextContents(name);
  }
  void EnterTextContents(std::string_view name);
  // Reads the start tag whose name begins at `p`, after the "<" at `open`, with the first stop
  // after `p` at `stop`, when it ends before `end` and holds only names, blanks, "/" and values
  // of which those kept hold no character reference or NUL: emits it and returns the byte after
  // its ">". Otherwise returns null with the state as it was.
  const char* FastTag(const char* open, const char* p, const char* stop, const char* end);
  // Reads the end tag whose name begins at `p` (its first stop at `stop`) when its name ends in
  // ">" before `end`: emits it and returns the byte after the ">". Otherwise returns null with the
  // state as it was.
  const char* FastEndTag(const char* open, const char* p, const char* stop, const char* end);
  // Reads the name of a tag read in one go from `p`, whose first stop is at `stop`: in place when
  // it is written in lower case and ends before `end`, else into tag_name_. Returns where it
  // stopped.
  const char* ReadTagName(const char* p, const char* stop, const char* end);
  // The name of the tag being read.
  std::string_view TagName() const { return fast_name_.empty() ? tag_name_ : fast_name_; }
  // Appends the text of the character reference read so far, undecoded.
  void FlushReference();
  void EndNamedReference(char next);
  void EndNumericReference();
  bool InAppropriateEndTag() const { return tag_end_ && tag_name_ == raw_name_; }
  // The text of a style element is kept: from `p`, its first byte, on the line of `p`.
  void BeginText(const char* p) {
    text_pending_ = false;
    text_begin_ = p;
    text_line_ = LineAt(p);
  }
  // Hands on the first `size` bytes of the text kept.
  void HandOnText(std::size_t size);

  Html5TagSink* sink_ = nullptr;
  bool end_tags_wanted_ = true;
  bool bare_tags_wanted_ = true;
  bool all_wanted_ = true;
  // The attributes kept, and by the length of their names (the last for 31 and longer) the bits
  // of those of that length, a bit an attribute.
  std::span<const Html5WantedAttribute> wanted_;
  std::uint32_t wanted_by_length_[32] = {};

  State state_{};
  State return_state_{};    // the attribute value state a character reference returns to
  std::uint32_t line_ = 1;  // at the start of the chunk
  std::uint32_t tag_line_ = 0;

  // The chunk being read and its marks.
  const char* chunk_ = nullptr;
  const char* chunk_end_ = nullptr;
  // In less_than_ and name_stops_ the byte after the chunk is marked, and they have a word more
  // than that byte needs, so that the 64 bits from any byte of the chunk can be read.
  std::uint64_t less_than_[kWindows + 2] = {};
  std::uint64_t line_feeds_[kWindows + 1] = {};
  std::uint64_t name_stops_[kWindows + 2] = {};  // the bytes that end a name
  std::uint32_t feeds_before_[kWindows + 1] = {};

  std::string tag_name_;
  // The name where it stands in the piece being read, for a tag read in one go; empty otherwise.
  std::string_view fast_name_;
  // An attribute's name written with capitals, lower-cased, in a tag read in one go.
  std::string lowered_;
  bool tag_end_ = false;
  bool self_closing_ = false;
  // The tag's attributes: the first count_ are in use; the rest keep their storage for the next
  // tags. An attribute that is repeated or not wanted is read into scratch_ and dropped.
  std::vector<Html5Attribute> attributes_;
  std::size_t count_ = 0;
  Html5Attribute scratch_;
  Html5Attribute* current_ = nullptr;

  // The element whose contents are text, and how far "script" has been matched after "<" in an
  // escaped script (-1 once it cannot match).
  std::string raw_name_;
  int script_match_ = 0;

  // The text of the style element being read, when the sink wants it: the chunks before this
  // one in text_, this one's from text_begin_ on (not yet known while text_pending_); text_cut_
  // is its length up to the last "<", where an end tag may begin.
  bool style_text_wanted_ = false;
  bool collecting_ = false;
  bool text_pending_ = false;
  const char* text_begin_ = nullptr;
  std::size_t text_cut_ = 0;
  std::uint32_t text_line_ = 0;
  std::string text_;

  // The character reference being read: its text after "&", the names it may still be, and its
  // number.
  std::string reference_;
  NamedRefMatcher matcher_;
  std::uint32_t number_ = 0;
};

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_HTML5_TOKENIZER_H_
