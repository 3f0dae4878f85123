#include "platform/short_names.h"

#include <dirent.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <numeric>

#include "common/keyed_hash.h"
#include "common/open_table.h"
#include "common/short_string.h"

namespace webtrawl::platform {

namespace {

bool Forbidden(char c) {
  // Without the cast, a byte such as \xE9 would be negative where char is signed and would pass
  // for a control character.
  return static_cast<unsigned char>(c) <= 0x20 ||
         std::string_view("\"*+,./:;<=>?[\\]|").find(c) != std::string_view::npos;
}

bool ValidPart(std::string_view part, std::size_t max) {
  return !part.empty() && part.size() <= max && std::none_of(part.begin(), part.end(), Forbidden);
}

// An alias taken, or a stem with the next number it gives, by its keyed hash.
struct Named {
  std::uint64_t hash = 0;
  std::string text;
  std::size_t next = 0;
  bool used = false;
  bool Used() const { return used; }
  std::uint64_t Hash() const { return hash; }
};
using NamedTable = OpenTable<Named>;

// The entry of `text` in `table`, made (its next number 0) when there was none; `added` tells
// which.
Named& Entry(NamedTable& table, std::string_view text, bool& added) {
  const std::uint64_t hash = KeyedHash(text);
  Named& named = table.FindOrAdd(
      hash, [&](const Named& n) { return n.hash == hash && n.text == text; }, added);
  if (added) named = {hash, std::string(text), 0, true};
  return named;
}

// One part of an alias: blanks, control characters and dots dropped, the rest of what DOS
// forbids replaced by "_", letters upper-cased.
std::string AliasPart(std::string_view part) {
  std::string result;
  for (char c : part) {
    if (static_cast<unsigned char>(c) <= 0x20 || c == '.') continue;
    result += Forbidden(c) ? '_' : UpChar(c);
  }
  return result;
}

// The 11 characters of the classic layout: 8 for the name, 3 for the extension, blank-filled.
std::string Layout(std::string_view text) {
  std::string out(11, ' ');
  std::size_t dot = text.find('.');
  auto fill = [&out](std::string_view part, std::size_t at, std::size_t width) {
    for (std::size_t i = 0; i < part.size() && i < width; ++i) {
      if (part[i] == '*') {
        std::fill(out.begin() + static_cast<std::ptrdiff_t>(at + i),
                  out.begin() + static_cast<std::ptrdiff_t>(at + width), '?');
        return;
      }
      out[at + i] = UpChar(part[i]);
    }
  };
  fill(text.substr(0, dot), 0, 8);
  if (dot != std::string_view::npos) fill(text.substr(dot + 1), 8, 3);
  return out;
}

}  // namespace

bool IsValid83(std::string_view name) {
  // Splitting at the first dot is enough, because a second one lands in the extension, where
  // Forbidden catches it: "a.b.c" fails on "b.c".
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return ValidPart(name, 8);
  return ValidPart(name.substr(0, dot), 8) && ValidPart(name.substr(dot + 1), 3);
}

std::vector<std::string> ShortNames(const std::vector<std::string>& names) {
  std::vector<std::string> shorts(names.size());
  std::vector<std::size_t> order(names.size());
  std::iota(order.begin(), order.end(), std::size_t{0});
  std::sort(order.begin(), order.end(),
            [&names](std::size_t a, std::size_t b) { return names[a] < names[b]; });
  NamedTable taken;
  bool added = false;
  for (std::size_t i : order) {
    if (IsValid83(names[i])) {
      shorts[i] = UpStr(names[i]);
      Entry(taken, shorts[i], added);
    }
  }
  // The aliases NAME~N.EXT of one stem (the base as cut for N's number of digits) and one
  // extension are tried in the order of N, and a name once taken stays taken: the next number a
  // stem gives is kept, so a folder of thousands of names that share their first letters is
  // named in linear time, and every name still gets the smallest N that is free.
  NamedTable next;
  for (std::size_t i : order) {
    if (!shorts[i].empty()) continue;
    std::string_view name = names[i];
    name.remove_prefix(std::min(name.find_first_not_of('.'), name.size()));
    std::size_t dot = name.rfind('.');
    std::string base = AliasPart(name.substr(0, dot));
    std::string ext = dot == std::string_view::npos ? "" : AliasPart(name.substr(dot + 1));
    if (base.empty()) base = "_";
    if (ext.size() > 3) ext.resize(3);
    for (std::size_t digits = 1, first = 1; shorts[i].empty(); ++digits, first *= 10) {
      // "~" and the number fill the rest of the 8 characters; past 7 digits the base is kept
      // whole.
      const std::size_t width = digits < 8 ? 7 - digits : std::string::npos;
      const std::string stem = base.substr(0, width);
      std::size_t& n = Entry(next, stem + '.' + ext, added).next;
      for (n = std::max(n, first); n < first * 10; ++n) {
        std::string alias = stem + "~" + std::to_string(n);
        if (!ext.empty()) alias += "." + ext;
        Entry(taken, alias, added);
        if (added) {
          shorts[i] = std::move(alias);
          ++n;
          break;
        }
      }
    }
  }
  return shorts;
}

bool ListDirectory(const std::string& dir, std::vector<std::string>& names) {
  DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
  if (d == nullptr) return false;
  names.clear();
  // readdir returns null at the end and on failure alike; only an errno cleared beforehand tells
  // the two apart.
  errno = 0;
  while (const dirent* entry = ::readdir(d)) {
    std::string_view name = entry->d_name;
    if (name != "." && name != "..") names.emplace_back(name);
  }
  // closedir may overwrite errno, which the caller is promised.
  int err = errno;
  ::closedir(d);
  errno = err;
  return err == 0;
}

bool MatchShort(std::string_view pattern, std::string_view short_name) {
  std::string p = Layout(pattern);
  std::string n = Layout(short_name);
  for (std::size_t i = 0; i < 11; ++i) {
    if (p[i] != '?' && p[i] != n[i]) return false;
  }
  return true;
}

bool MatchLong(std::string_view pattern, std::string_view name) {
  const std::size_t pn = pattern.size(), nn = name.size();
  // memo[i * (nn + 1) + j]: 0 unknown, 1 no, 2 yes, for pattern from i against name from j.
  std::vector<unsigned char> memo((pn + 1) * (nn + 1), 0);
  auto match = [&](auto& self, std::size_t i, std::size_t j) -> bool {
    // The reference survives the recursion because `memo` is never resized.
    unsigned char& known = memo[i * (nn + 1) + j];
    if (known != 0) return known == 2;
    bool result;
    if (i == pn) {
      result = j == nn;
    } else if (pattern[i] == '*') {
      // The star either ends here or swallows one character and stays in force.
      result = self(self, i + 1, j) || (j < nn && self(self, i, j + 1));
    } else if (pattern[i] == '?') {
      result = (j < nn && self(self, i + 1, j + 1)) ||
               ((j == nn || name[j] == '.') && self(self, i + 1, j));
    } else if (pattern[i] == '.' && j == nn) {
      // With the name used up, "page.*" still matches "page", and so does a pattern that ends in
      // the dot itself.
      result = pattern.find_first_not_of('*', i + 1) == std::string_view::npos;
    } else {
      result = j < nn && name[j] == pattern[i] && self(self, i + 1, j + 1);
    }
    known = result ? 2 : 1;
    return result;
  };
  return match(match, 0, 0);
}

bool SearchAllows(std::uint8_t attributes, std::uint8_t mask, std::uint8_t required) {
  if (mask == 0x08) return false;
  // 0x16 joins the directory, system and hidden bits. A directory (0x10) under mask 0 leaves 0x10
  // and is refused; read-only and archive bits never hide an entry.
  if ((attributes & 0x16 & ~mask) != 0) return false;
  return (attributes & required) == required;
}

}  // namespace webtrawl::platform
