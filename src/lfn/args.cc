/*
 * Splits the command tail into arguments under the long-name or the short-name rule, and finds the
 * program's own path behind the environment strings. The count and the argument text each choose
 * their rule by their own table entry, so the two can differ. Each rule's list is made on first
 * use and kept, which relies on the tail staying the same afterwards. Argument 0 uses neither
 * list: its path is read anew at each call.
 */
#include "lfn/args.h"

#include "common/short_string.h"
#include "lfn/file_layer.h"

namespace webtrawl::lfn {

std::vector<std::string> LongArgSplit(std::string_view tail) {
  std::vector<std::string> args;
  std::size_t i = 0;
  const std::size_t end = tail.size();
  for (;;) {
    // The quotes opened and not yet closed. There is one quote character, so any quote met while
    // one is open closes it, and a count serves; the whole line arrives, so it has no bound.
    std::size_t open = 0;
    while (i < end && tail[i] == ' ') ++i;
    if (i == end) return args;
    // Leading quotes are counted before an argument is added, so a tail that ends in quotes alone
    // returns without an empty argument.
    for (; i < end && tail[i] == '"'; ++i) ++open;
    if (i == end) return args;
    std::string& text = args.emplace_back();
    for (;;) {
      // With the tail `"" x` two levels are open here, so the space and the x are both taken and
      // the argument is " x".
      for (; open > 0 && i < end; ++i) {
        if (tail[i] == '"') {
          --open;
        } else {
          text.push_back(tail[i]);
        }
      }
      for (; i < end && tail[i] != ' ' && tail[i] != '"'; ++i) text.push_back(tail[i]);
      // At a space no level is open, since the loop above stops only at level 0 or at the end of
      // the tail.
      if (i == end || tail[i] == ' ') break;
      // Quotes inside a word open levels without ending the argument: `a"b c"d` becomes "ab cd".
      for (; i < end && tail[i] == '"'; ++i) ++open;
    }
  }
}

std::vector<std::string> ShortArgSplit(std::string_view tail) {
  // The cast matters where char is signed: E4h would be negative there and count as a separator.
  auto is_separator = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  std::vector<std::string> args;
  std::size_t i = 0;
  for (;;) {
    while (i < tail.size() && is_separator(tail[i])) ++i;
    if (i == tail.size()) return args;
    const std::size_t start = i;
    while (i < tail.size() && !is_separator(tail[i])) ++i;
    args.emplace_back(tail.substr(start, i - start));
  }
}

std::string ProgramPath(std::string_view block) {
  std::size_t i = 0;
  // Each pass skips one string and its zero; a zero at the start of a string is the empty string
  // that ends the list.
  while (i < block.size() && block[i] != '\0') {
    const std::size_t zero = block.find('\0', i);
    if (zero == std::string_view::npos) return {};
    i = zero + 1;
  }
  i += 1 + 2;  // the empty string, then the count
  if (i >= block.size()) return {};
  std::string_view path = block.substr(i);
  // Without a closing zero the path runs to the end of the block.
  path = path.substr(0, path.find('\0'));
  return Cut(path, kMaxString);
}

std::uint32_t FileLayer::ArgCount() {
  return static_cast<std::uint32_t>(Split(IsLong(kArgCount)).size());
}

std::string FileLayer::ArgString(std::uint32_t n) {
  const bool long_name = IsLong(kArgString);
  if (n == 0) return long_name ? LongProgramPath() : ShortProgramPath();
  const std::vector<std::string>& args = Split(long_name);
  // Numbers start at 1, and one past the count gives an empty string.
  return n <= args.size() ? args[n - 1] : std::string();
}

const std::vector<std::string>& FileLayer::Split(bool long_name) {
  std::optional<std::vector<std::string>>& split = long_name ? long_split_ : short_split_;
  // An empty optional means "not split yet", which keeps a tail without arguments from being split
  // again.
  if (!split) split = long_name ? LongArgSplit(command_tail_) : ShortArgSplit(command_tail_);
  return *split;
}

std::string FileLayer::LongProgramPath() {
  return Cut(LongPath(ProgramPath(dos_.EnvironmentBlock())), kMaxString);
}

std::string FileLayer::ShortProgramPath() {
  platform::Regs r;
  r.ax = 0x3000;
  dos_.Int21(r);
  // Service 30h returns the major version in AL; before version 3 no program path follows the
  // environment.
  if (r.al() < 3) return {};
  return ProgramPath(dos_.EnvironmentBlock());
}

}  // namespace webtrawl::lfn
