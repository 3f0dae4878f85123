/*
 * Decides what is left out of a run by matching globs against pages, links and resolved targets,
 * and by testing a set of kinds. GlobMatch walks pattern and text together and leaves single items
 * to ItemMatches, which also says where the pattern goes on. ParseIgnoreKinds fills the set of
 * kinds that Ignores tests.
 */
#include "ci/ignore.h"

#include <optional>

namespace webtrawl::ci {
namespace {

// Whether the pattern item at `p` (not a "*") matches the byte `c`; `next` is where the pattern
// goes on after the item.
bool ItemMatches(std::string_view pattern, std::size_t p, unsigned char c, std::size_t& next) {
  const char item = pattern[p];
  if (item == '?') {
    next = p + 1;
    return true;
  }
  // A backslash at the very end has nothing to escape, fails this test and ends up matching
  // itself.
  if (item == '\\' && p + 1 < pattern.size()) {
    next = p + 2;
    return static_cast<unsigned char>(pattern[p + 1]) == c;
  }
  if (item == '[') {
    std::size_t i = p + 1;
    const bool negated = i < pattern.size() && pattern[i] == '!';
    if (negated) ++i;
    // Remembers where the set starts, so that a "]" in that place is a member and does not close
    // it: "[]]" matches "]".
    const std::size_t first = i;
    bool in = false;
    while (i < pattern.size() && (pattern[i] != ']' || i == first)) {
      // Compared as unsigned, so that bytes of 80h and more sort above ASCII in a range even where
      // char is signed.
      const auto low = static_cast<unsigned char>(pattern[i]);
      // A "-" just before the closing "]" makes no range: "[a-]" holds "a" and "-".
      if (i + 2 < pattern.size() && pattern[i + 1] == '-' && pattern[i + 2] != ']') {
        const auto high = static_cast<unsigned char>(pattern[i + 2]);
        if (c >= low && c <= high) in = true;
        i += 3;
      } else {
        if (c == low) in = true;
        ++i;
      }
    }
    if (i < pattern.size()) {
      next = i + 1;
      return in != negated;
    }
    // No closing "]": the "[" is an ordinary byte.
  }
  next = p + 1;
  return static_cast<unsigned char>(item) == c;
}

// The position in the full list of names is returned as the kind's bit number, so this relies on
// KindNames listing all kinds in bit order.
std::optional<std::size_t> FindKind(std::string_view name) {
  const std::vector<std::string> names = KindNames(KindSet().set());
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (names[i] == name) return i;
  }
  return std::nullopt;
}

}  // namespace

bool GlobMatch(std::string_view pattern, std::string_view text) {
  // The classic one-star backtrack: on a mismatch, the last "*" takes one byte more. A later star
  // never needs an earlier one to take back what it took, so one saved place is enough.
  std::size_t p = 0, t = 0;
  std::size_t star = std::string_view::npos, star_text = 0;
  while (t < text.size()) {
    std::size_t next = 0;
    if (p < pattern.size() && pattern[p] == '*') {
      star = ++p;
      star_text = t;
    } else if (p < pattern.size() &&
               ItemMatches(pattern, p, static_cast<unsigned char>(text[t]), next)) {
      p = next;
      ++t;
    } else if (star != std::string_view::npos) {
      // For "*ab" on "aab", the star first takes nothing and "b" fails at the second "a"; the star
      // then takes one byte and "ab" matches the rest.
      p = star;
      t = ++star_text;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  // The text is used up, so whatever is left of the pattern other than stars means no match.
  return p == pattern.size();
}

bool IgnoreRules::Ignores(Kind kind, std::string_view file, std::string_view value,
                          std::string_view target) const {
  if (kinds.test(static_cast<std::size_t>(kind))) return true;
  for (const std::string& pattern : pages) {
    if (GlobMatch(pattern, file)) return true;
  }
  for (const std::string& pattern : links) {
    if (GlobMatch(pattern, value) || (!target.empty() && GlobMatch(pattern, target))) return true;
  }
  return false;
}

bool ParseIgnoreKinds(std::string_view text, KindSet& kinds, std::string& error) {
  // Names are collected in a copy, so an error in a later one leaves `kinds` as it was.
  KindSet chosen = kinds;
  for (;;) {
    const std::size_t comma = text.find(',');
    const std::string_view item = text.substr(0, comma);
    const std::optional<std::size_t> kind = FindKind(item);
    if (!kind) {
      std::string names;
      for (const std::string& name : KindNames(KindSet().set())) {
        names += names.empty() ? name : ", " + name;
      }
      error = item.empty() ? std::string("an empty kind in --ignore-kind")
                           : "unknown kind \"" + std::string(item) + "\" in --ignore-kind";
      error += " (kinds: " + names + ")";
      return false;
    }
    chosen.set(*kind);
    // Ending only where no comma was found makes a trailing comma yield an empty last item, which
    // is refused.
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  kinds = chosen;
  return true;
}

}  // namespace webtrawl::ci
