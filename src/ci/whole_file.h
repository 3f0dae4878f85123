// Reading a whole file without the stream library, whose buffer throws on a read error (a
// directory, a failing disk) where an error code is wanted.
#ifndef WEBTRAWL_CI_WHOLE_FILE_H_
#define WEBTRAWL_CI_WHOLE_FILE_H_

#include <string>

namespace webtrawl::ci {

// Reads the file `name` whole into `text`. Returns 0, or the system's error number (EISDIR for
// a directory) with `text` holding what was read before it.
int ReadWholeFile(const std::string& name, std::string& text);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_WHOLE_FILE_H_
