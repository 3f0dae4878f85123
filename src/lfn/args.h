// Splitting the command tail into arguments, and the program's own path.
#ifndef WEBTRAWL_LFN_ARGS_H_
#define WEBTRAWL_LFN_ARGS_H_

#include <string>
#include <string_view>
#include <vector>

namespace webtrawl::lfn {

// The long-name split: arguments are separated by spaces (20h) alone; a double quote opens a
// level that the next double quote closes, and inside an open level spaces belong to the
// argument. Quote characters never appear in an argument; quotes alone make none.
// Returns every argument that begins in `tail`, in order and whole.
std::vector<std::string> LongArgSplit(std::string_view tail);

// The short-name split: an argument is a run of characters above 20h; quotes are ordinary.
// Returns every argument, in order and whole.
std::vector<std::string> ShortArgSplit(std::string_view tail);

// The program's path from an environment block: behind the strings, the empty string that ends
// them and the 16-bit count; zero-terminated, at most 255 characters. Empty when the block
// ends before it.
std::string ProgramPath(std::string_view environment_block);

}  // namespace webtrawl::lfn

#endif  // WEBTRAWL_LFN_ARGS_H_
