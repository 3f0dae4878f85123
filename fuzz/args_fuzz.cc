// Fuzzes the command-line split: the whole input is a command tail (and, read again, an
// environment block). Both splits must keep to their contracts, give back arguments that they
// could not have split otherwise, and agree with what the long-name layer counts and hands out.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "lfn/args.h"
#include "testing/scripted_layer.h"

namespace {

using webtrawl::fuzz::Require;

bool Separator(char c) {
  return static_cast<unsigned char>(c) <= 0x20;
}

// The pieces of `tail` between the bytes for which `cut` holds, without empty ones.
template <typename Cut>
std::vector<std::string> Pieces(std::string_view tail, Cut cut) {
  std::vector<std::string> out;
  std::string piece;
  for (char c : tail) {
    if (cut(c)) {
      if (!piece.empty()) out.push_back(std::move(piece));
      piece.clear();
    } else {
      piece.push_back(c);
    }
  }
  if (!piece.empty()) out.push_back(std::move(piece));
  return out;
}

// `args` joined by blanks, one more after every argument whose first byte is odd, so that runs of
// blanks are tried as well.
std::string Joined(const std::vector<std::string>& args) {
  std::string tail;
  for (const std::string& a : args) {
    tail += a;
    tail += (a.front() & 1) ? "  " : " ";
  }
  return tail;
}

// The layer's count and arguments are the split's, under either back end.
void LayerAgrees(std::string_view tail, bool long_names, const std::vector<std::string>& split) {
  webtrawl::testing::ScriptedLayer sl(long_names, std::string(tail));
  Require(sl.layer.ArgCount() == split.size(), "ArgCount is the number of arguments");
  for (std::uint32_t i = 1; i <= split.size(); ++i) {
    Require(sl.layer.ArgString(i) == split[i - 1], "ArgString(i) is argument i");
  }
  Require(sl.layer.ArgString(static_cast<std::uint32_t>(split.size() + 1)).empty(),
          "an argument beyond the count is empty");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view tail(reinterpret_cast<const char*>(data), size);

  const std::vector<std::string> long_split = webtrawl::lfn::LongArgSplit(tail);
  for (const std::string& a : long_split) {
    Require(a.find('"') == std::string::npos, "a long argument holds no quote");
    Require(!a.empty(), "a long argument is never empty");
  }
  if (tail.find('"') == std::string_view::npos) {
    Require(long_split == Pieces(tail, [](char c) { return c == ' '; }),
            "without quotes, the long split cuts at blanks alone");
  }
  const std::vector<std::string> words = Pieces(tail, [](char c) { return c == ' ' || c == '"'; });
  Require(webtrawl::lfn::LongArgSplit(Joined(words)) == words,
          "arguments without blank or quote, joined, split back into themselves");
  std::vector<std::string> quoted;
  for (const std::string& w : words) quoted.push_back('"' + w + " x\"");
  std::vector<std::string> unquoted;
  for (const std::string& w : words) unquoted.push_back(w + " x");
  Require(webtrawl::lfn::LongArgSplit(Joined(quoted)) == unquoted,
          "a quoted argument keeps its blanks and loses its quotes");

  const std::vector<std::string> short_split = webtrawl::lfn::ShortArgSplit(tail);
  Require(short_split == Pieces(tail, Separator), "the short split cuts at every byte up to 20h");
  Require(webtrawl::lfn::ShortArgSplit(Joined(short_split)) == short_split,
          "short arguments, joined, split back into themselves");

  if (size <= 4096) {
    LayerAgrees(tail, true, long_split);
    LayerAgrees(tail, false, short_split);
  }

  const std::string path = webtrawl::lfn::ProgramPath(tail);
  Require(path.size() <= 255, "the program's path is at most 255 characters");
  Require(path.find('\0') == std::string::npos, "the program's path ends at its zero");
  return 0;
}
