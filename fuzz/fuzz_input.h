// The fuzz inputs of the targets here are text fields separated by the byte 01h, which neither
// names nor HTML need, so that a seed is readable and a mutation of one field leaves the others.
// Any field may hold any other byte, NUL included.
#ifndef FUZZ_FUZZ_INPUT_H_
#define FUZZ_FUZZ_INPUT_H_

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <vector>

namespace webtrawl::fuzz {

inline constexpr char kFieldEnd = '\x01';

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size)
      : rest_(reinterpret_cast<const char*>(data), size) {}

  bool Empty() const { return rest_.empty(); }

  // The first byte, taken off the input; 0 when it is empty.
  std::uint8_t Byte() {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }

  // The text up to the next field end (or the end of the input), taken off with its field end.
  std::string_view Field() {
    const std::size_t end = rest_.find(kFieldEnd);
    std::string_view field = rest_.substr(0, end);
    rest_.remove_prefix(end == std::string_view::npos ? rest_.size() : end + 1);
    return field;
  }

  // Everything not yet taken.
  std::string_view Rest() const { return rest_; }

 private:
  std::string_view rest_;
};

// A broken property is a finding like a crash: libFuzzer keeps the input that broke it.
inline void Require(bool property, const char* what) {
  if (property) return;
  std::fprintf(stderr, "property broken: %s\n", what);
  std::abort();
}

// A file for the scanner and the pieces it is read in: the input's first byte sets the knobs of
// the run, its second bounds the size of a piece, and the rest is the file (cut at
// `longest_file` bytes); each piece's size comes from the byte it starts at, so that the input
// chooses every short read. False when the input is too short to hold the two leading bytes.
struct FuzzFile {
  std::uint8_t knobs = 0;
  std::string_view html;
  std::vector<std::size_t> sizes;
};

inline bool ReadFuzzFile(const std::uint8_t* data, std::size_t size, std::size_t longest_file,
                         FuzzFile& file) {
  if (size < 2) return false;
  file.knobs = data[0];
  const std::size_t most = 1 + data[1] % 64;
  file.html = std::string_view(reinterpret_cast<const char*>(data + 2),
                               size - 2 < longest_file ? size - 2 : longest_file);
  file.sizes.clear();
  for (std::size_t i = 0; i < file.html.size(); ++i) {
    file.sizes.push_back(1 + (static_cast<unsigned char>(file.html[i]) * 7 + i) % most);
  }
  return true;
}

}  // namespace webtrawl::fuzz

#endif  // FUZZ_FUZZ_INPUT_H_
