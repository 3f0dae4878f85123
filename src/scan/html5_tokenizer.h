// The tag reader of the HTML5 mode: reads a file as HTML5's tokenizer does, as far as tags go,
// and hands on every start tag with its attributes, and every end tag to a sink that wants them.
// Text is skipped; comments, bogus comments and the doctype are read past; the contents of
// script, style, textarea and title are text up to their own end tag. Character references in
// attribute values are decoded.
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

class Html5TagSink {
 public:
  virtual ~Html5TagSink() = default;
  // A tag, whole. What `tag` refers to is only valid during the call; the values of its
  // attributes may be changed or used up in place (the reader keeps their storage for the tags
  // after, so a value used in place costs no allocation).
  virtual void Tag(Html5Tag& tag) = 0;
  // Whether end tags are wanted; when not, they are read but not handed on. Asked once, when the
  // reader is given the sink.
  virtual bool WantsEndTags() const { return true; }
  // Whether the attribute `attribute` of the element `element` (both lower-cased) is wanted; one
  // that is not is read past, its value not copied, and left out of the tag. All are, unless the
  // sink says otherwise.
  virtual bool WantsValue(std::string_view element, std::string_view attribute) {
    (void)element;
    (void)attribute;
    return true;
  }
};

class Html5Tokenizer {
 public:
  explicit Html5Tokenizer(Html5TagSink& sink)
      : sink_(&sink), end_tags_wanted_(sink.WantsEndTags()) {}
  // A reader with no file yet: Start gives it one.
  Html5Tokenizer() = default;

  // Begins a new file, to be handed to `sink`, as a reader just made would; the storage of the
  // last file's tags is kept for it.
  void Start(Html5TagSink& sink);

  // Reads the next `size` bytes of the file, handing every tag that ends in them to the sink.
  void Feed(const char* data, std::size_t size);
  // The end of the file: a tag still open is dropped, as HTML5 drops it.
  void Finish() {}

  // The line of the next byte: 1 plus the line feeds read.
  std::uint32_t line() const { return line_; }

  enum class State : std::uint8_t;

 private:
  void StartTag(bool end);
  void StartAttribute();
  void EndAttributeName();
  void Emit();
  // Reads the start tag whose name begins at `p` when it ends before `end` and holds only names,
  // blanks, "/" and quoted values without character references or NUL: emits it and returns the
  // byte after its ">". Otherwise returns null with the line and the state as they were.
  const char* FastTag(const char* p, const char* end);
  // Reads the end tag whose name begins at `p` when its name ends in ">" before `end`: emits it
  // and returns the byte after the ">". Otherwise returns null with the state as it was.
  const char* FastEndTag(const char* p, const char* end);
  // Reads the name of a tag read in one go from `p`: in place when it is written in lower case
  // and ends before `end`, else into tag_name_. Returns where it stopped.
  const char* ReadTagName(const char* p, const char* end);
  // The name of the tag being read.
  std::string_view TagName() const { return fast_name_.empty() ? tag_name_ : fast_name_; }
  // Appends the text of the character reference read so far, undecoded.
  void FlushReference();
  void EndNamedReference(char next);
  void EndNumericReference();
  bool InAppropriateEndTag() const { return tag_end_ && tag_name_ == raw_name_; }

  Html5TagSink* sink_ = nullptr;
  bool end_tags_wanted_ = true;
  State state_{};
  State return_state_{};  // the attribute value state a character reference returns to
  std::uint32_t line_ = 1;
  std::uint32_t tag_line_ = 0;

  std::string tag_name_;
  // The name where it stands in the piece being read, for a tag read in one go; empty otherwise.
  std::string_view fast_name_;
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

  // The character reference being read: its text after "&", the names it may still be, and its
  // number.
  std::string reference_;
  NamedRefMatcher matcher_;
  std::uint32_t number_ = 0;
};

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_HTML5_TOKENIZER_H_
