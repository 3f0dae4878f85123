#include "lfn/args.h"

#include "common/short_string.h"
#include "lfn/file_layer.h"

namespace webtrawl::lfn {

std::uint16_t LongArgScan(std::string_view tail, std::uint16_t n, std::string* arg) {
  std::uint16_t count = 0;
  std::size_t i = 0;
  const std::size_t end = tail.size();
  for (;;) {
    // The quotes opened and not yet closed. There is one quote character, so any quote met while
    // one is open closes it, and a count serves; the whole line arrives, so it has no bound.
    std::size_t open = 0;
    while (i < end && tail[i] == ' ') ++i;
    if (i == end) return count;
    for (; i < end && tail[i] == '"'; ++i) ++open;
    if (i == end) return count;
    ++count;
    std::string text;
    for (;;) {
      for (; open > 0 && i < end; ++i) {
        if (tail[i] == '"') {
          --open;
        } else {
          text.push_back(tail[i]);
        }
      }
      for (; i < end && tail[i] != ' ' && tail[i] != '"'; ++i) text.push_back(tail[i]);
      if (i == end || tail[i] == ' ') break;
      for (; i < end && tail[i] == '"'; ++i) ++open;
    }
    if (count == n) {
      *arg = std::move(text);
      return count;
    }
  }
}

std::uint16_t ShortArgScan(std::string_view tail, std::uint16_t n, std::string* arg) {
  auto isSeparator = [](char c) { return static_cast<unsigned char>(c) <= 0x20; };
  std::uint16_t count = 0;
  std::size_t i = 0;
  for (;;) {
    while (i < tail.size() && isSeparator(tail[i])) ++i;
    if (i == tail.size()) return count;
    const std::size_t start = i;
    while (i < tail.size() && !isSeparator(tail[i])) ++i;
    ++count;
    if (count == n) {
      *arg = std::string(tail.substr(start, i - start));
      return count;
    }
  }
}

std::string ProgramPath(std::string_view block) {
  std::size_t i = 0;
  while (i < block.size() && block[i] != '\0') {
    const std::size_t zero = block.find('\0', i);
    if (zero == std::string_view::npos) return {};
    i = zero + 1;
  }
  i += 1 + 2;  // the empty string, then the count
  if (i >= block.size()) return {};
  std::string_view path = block.substr(i);
  path = path.substr(0, path.find('\0'));
  return Cut(path, kMaxString);
}

std::uint16_t FileLayer::ArgCount() {
  return IsLong(kArgCount) ? LongArgCount() : ShortArgCount();
}

std::string FileLayer::ArgString(std::uint16_t n) {
  return IsLong(kArgString) ? LongArgString(n) : ShortArgString(n);
}

std::uint16_t FileLayer::LongArgCount() {
  return LongArgScan(command_tail_, 0, nullptr);
}

std::uint16_t FileLayer::ShortArgCount() {
  return ShortArgScan(command_tail_, 0, nullptr);
}

std::string FileLayer::LongArgString(std::uint16_t n) {
  if (n == 0) return Cut(LongPath(ProgramPath(dos_.EnvironmentBlock())), kMaxString);
  std::string arg;
  LongArgScan(command_tail_, n, &arg);
  return Cut(arg, kMaxString);
}

std::string FileLayer::ShortArgString(std::uint16_t n) {
  if (n == 0) {
    platform::Regs r;
    r.ax = 0x3000;
    dos_.Int21(r);
    if (r.al() < 3) return {};
    return ProgramPath(dos_.EnvironmentBlock());
  }
  std::string arg;
  ShortArgScan(command_tail_, n, &arg);
  return Cut(arg, kMaxString);
}

}  // namespace webtrawl::lfn
