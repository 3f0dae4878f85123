#include "scan/css_links.h"

#include <cstddef>

#include "scan/char_refs.h"

namespace webtrawl::scan {
namespace {

constexpr std::uint32_t kReplacement = 0xFFFD;

bool IsNewline(char c) {
  return c == '\n' || c == '\r' || c == '\f';
}
bool IsBlank(char c) {
  return c == ' ' || c == '\t' || IsNewline(c);
}
bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}
int HexDigit(char c) {
  if (IsDigit(c)) return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool IsNameStart(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' ||
         static_cast<unsigned char>(c) >= 0x80;
}
bool IsName(char c) {
  return IsNameStart(c) || IsDigit(c) || c == '-';
}
// The bytes that make an unquoted URL malformed.
bool IsNonPrintable(char c) {
  const auto u = static_cast<unsigned char>(c);
  // NUL is not among them: it stands for U+FFFD.
  return (u >= 0x01 && u <= 0x08) || u == 0x0B || (u >= 0x0E && u <= 0x1F) || u == 0x7F;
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

class CssReader {
 public:
  CssReader(std::string_view css, std::uint32_t first_line, std::vector<CssLink>& links)
      : s_(css), line_(first_line), links_(links) {}

  void Run() {
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == '/' && At(1) == '*') {
        SkipComment();
        continue;
      }
      if (IsBlank(c)) {
        ++pos_;
        continue;
      }
      // An @import takes the token after it, blanks and comments aside.
      const bool import = import_pending_;
      import_pending_ = false;
      if (c == '"' || c == '\'') {
        const std::size_t start = pos_;
        std::string text;
        // A string right inside image-set() is an image's URL.
        if (ReadString(text) && (import || image_set_depth_ == 1)) {
          Add(std::move(text), start, import);
        }
      } else if (c == '#') {
        ++pos_;
        if (pos_ < s_.size() && (IsName(s_[pos_]) || ValidEscape(pos_))) ReadName();
      } else if (StartsNumber(pos_)) {
        ReadNumber();
      } else if (c == '@' && StartsIdent(pos_ + 1)) {
        ++pos_;
        import_pending_ = EqualsLower(ReadName(), "import");
      } else if (StartsIdent(pos_)) {
        const std::size_t start = pos_;
        const std::string name = ReadName();
        if (At(0) == '(') {
          ++pos_;
          // Within image-set(), each function opens a level that its ")" closes; an unquoted
          // url(x) is one token, ")" and all.
          const bool opened = !EqualsLower(name, "url") || Url(start, import);
          if (image_set_depth_ > 0) {
            image_set_depth_ += opened;
          } else if (EqualsLower(name, "image-set") || EqualsLower(name, "-webkit-image-set")) {
            image_set_depth_ = 1;
          }
        }
      } else {
        if (c == '(' && image_set_depth_ > 0) ++image_set_depth_;
        if (c == ')' && image_set_depth_ > 0) --image_set_depth_;
        ++pos_;
      }
    }
  }

 private:
  char At(std::size_t ahead) const { return pos_ + ahead < s_.size() ? s_[pos_ + ahead] : '\0'; }
  bool Has(std::size_t at) const { return at < s_.size(); }

  // The line of the byte at `at`; asked for in the order of the text.
  std::uint32_t LineAt(std::size_t at) {
    for (; counted_ < at; ++counted_) line_ += s_[counted_] == '\n';
    return line_;
  }

  void Add(std::string url, std::size_t start, bool import) {
    if (url.empty()) return;
    links_.push_back({std::move(url), LineAt(start), import});
  }

  void SkipComment() {
    const std::size_t close = s_.find("*/", pos_ + 2);
    pos_ = close == std::string_view::npos ? s_.size() : close + 2;
  }

  // Whether a "\" at `at` begins an escape: one not followed by a line end.
  bool ValidEscape(std::size_t at) const {
    return Has(at) && s_[at] == '\\' && !(Has(at + 1) && IsNewline(s_[at + 1]));
  }
  bool StartsIdent(std::size_t at) const {
    if (!Has(at)) return false;
    const char c = s_[at];
    if (c == '-') {
      return Has(at + 1) && (IsNameStart(s_[at + 1]) || s_[at + 1] == '-' || ValidEscape(at + 1));
    }
    return IsNameStart(c) || ValidEscape(at);
  }
  bool StartsNumber(std::size_t at) const {
    auto digit = [&](std::size_t i) { return Has(i) && IsDigit(s_[i]); };
    const char c = s_[at];
    if (c == '+' || c == '-') {
      return digit(at + 1) || (Has(at + 1) && s_[at + 1] == '.' && digit(at + 2));
    }
    if (c == '.') return digit(at + 1);
    return IsDigit(c);
  }

  // After a "\" that begins an escape: appends what it stands for.
  void ReadEscape(std::string& out) {
    ++pos_;
    if (pos_ >= s_.size()) {
      AppendUtf8(out, kReplacement);
      return;
    }
    if (HexDigit(s_[pos_]) < 0) {
      out += s_[pos_] == '\0' ? "\xEF\xBF\xBD" : std::string_view(&s_[pos_], 1);
      ++pos_;
      return;
    }
    std::uint32_t code = 0;
    for (int n = 0; n < 6 && pos_ < s_.size() && HexDigit(s_[pos_]) >= 0; ++n, ++pos_) {
      code = code * 16 + static_cast<std::uint32_t>(HexDigit(s_[pos_]));
    }
    // One blank after the digits belongs to the escape; CR LF is one.
    if (pos_ < s_.size() && IsBlank(s_[pos_])) {
      pos_ += s_[pos_] == '\r' && At(1) == '\n' ? 2 : 1;
    }
    if (code == 0 || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF) code = kReplacement;
    AppendUtf8(out, code);
  }

  void AppendByte(std::string& out, char c) {
    if (c == '\0') {
      AppendUtf8(out, kReplacement);
    } else {
      out += c;
    }
  }

  // A name (an identifier, or what follows "#" or "@"), its escapes decoded.
  std::string ReadName() {
    std::string name;
    while (pos_ < s_.size()) {
      if (IsName(s_[pos_])) {
        name += s_[pos_++];
      } else if (ValidEscape(pos_)) {
        ReadEscape(name);
      } else {
        break;
      }
    }
    return name;
  }

  void ReadNumber() {
    if (s_[pos_] == '+' || s_[pos_] == '-') ++pos_;
    while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    if (At(0) == '.' && IsDigit(At(1))) {
      ++pos_;
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    if ((At(0) == 'e' || At(0) == 'E') &&
        (IsDigit(At(1)) || ((At(1) == '+' || At(1) == '-') && IsDigit(At(2))))) {
      pos_ += 2;
      while (pos_ < s_.size() && IsDigit(s_[pos_])) ++pos_;
    }
    // Its unit is no function name: "2url(x)" holds no URL.
    if (StartsIdent(pos_)) {
      ReadName();
    } else if (At(0) == '%') {
      ++pos_;
    }
  }

  // A string from its quote at pos_: its text into `text`; false when a line end cuts it, which
  // a browser drops.
  bool ReadString(std::string& text) {
    const char quote = s_[pos_++];
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == quote) {
        ++pos_;
        return true;
      }
      if (IsNewline(c)) return false;  // the line end is read as a blank after it
      if (c == '\\') {
        if (pos_ + 1 >= s_.size()) {
          ++pos_;
        } else if (IsNewline(s_[pos_ + 1])) {
          pos_ += s_[pos_ + 1] == '\r' && At(2) == '\n' ? 3 : 2;  // a continued line
        } else {
          ReadEscape(text);
        }
        continue;
      }
      AppendByte(text, c);
      ++pos_;
    }
    return true;  // the end of the text closes it
  }

  // After "url(" that begins at `start`. Returns true for url("x"), a function whose ")" is still
  // to come, false for url(x), read to its ")".
  bool Url(std::size_t start, bool import) {
    while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
    if (pos_ < s_.size() && (s_[pos_] == '"' || s_[pos_] == '\'')) {
      // url("x") is a function whose argument is the string.
      std::string text;
      if (ReadString(text)) Add(std::move(text), start, import);
      return true;
    }
    std::string url;
    while (pos_ < s_.size()) {
      const char c = s_[pos_];
      if (c == ')') {
        ++pos_;
        break;
      }
      if (IsBlank(c)) {
        while (pos_ < s_.size() && IsBlank(s_[pos_])) ++pos_;
        if (pos_ >= s_.size()) break;
        if (s_[pos_] == ')') {
          ++pos_;
          break;
        }
        SkipBadUrl();
        return false;
      }
      if (c == '"' || c == '\'' || c == '(' || IsNonPrintable(c)) {
        SkipBadUrl();
        return false;
      }
      if (c == '\\') {
        if (!ValidEscape(pos_)) {
          SkipBadUrl();
          return false;
        }
        ReadEscape(url);
        continue;
      }
      AppendByte(url, c);
      ++pos_;
    }
    Add(std::move(url), start, import);
    return false;
  }

  // The rest of a malformed url(...), up to its ")".
  void SkipBadUrl() {
    while (pos_ < s_.size()) {
      if (s_[pos_] == ')') {
        ++pos_;
        return;
      }
      if (ValidEscape(pos_)) {
        std::string dropped;
        ReadEscape(dropped);
      } else {
        ++pos_;
      }
    }
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::size_t counted_ = 0;  // the line feeds before it are in line_
  std::uint32_t line_;
  bool import_pending_ = false;
  // The levels of parentheses open inside an image-set(), its own included; 0 outside one.
  std::size_t image_set_depth_ = 0;
  std::vector<CssLink>& links_;
};

}  // namespace

void FindCssLinks(std::string_view css, std::uint32_t first_line, std::vector<CssLink>& links) {
  CssReader(css, first_line, links).Run();
}

}  // namespace webtrawl::scan
