// Splitting the command tail into arguments, and the program's own path.
#ifndef LFN_ARGS_H_
#define LFN_ARGS_H_

#include <cstdint>
#include <string>
#include <string_view>

namespace webtrawl::lfn {

// The long-name split: arguments are separated by spaces (20h) alone; a double quote opens a
// level that the next double quote closes, and inside an open level spaces belong to the
// argument. Quote characters never appear in an argument; quotes alone make none.
// Returns the number of arguments that begin in `tail`. When n is 1 or more, the scan stops as
// soon as argument n is complete and stores its text in `*arg`; an `*arg` for an n beyond the
// count is left unchanged.
std::uint16_t LongArgScan(std::string_view tail, std::uint16_t n, std::string* arg);

// The short-name split: an argument is a run of characters above 20h; quotes are ordinary.
// Results as for LongArgScan.
std::uint16_t ShortArgScan(std::string_view tail, std::uint16_t n, std::string* arg);

// The program's path from an environment block: behind the strings, the empty string that ends
// them and the 16-bit count; zero-terminated, at most 255 characters. Empty when the block
// ends before it.
std::string ProgramPath(std::string_view environmentBlock);

}  // namespace webtrawl::lfn

#endif  // LFN_ARGS_H_
