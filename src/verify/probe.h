// The probe of a name the walk reaches: the search that tells whether it is there and what it is.
// The walk probes through its file layer; a worker reading ahead probes, opens and reads through
// a layer of its own, making the same calls in the same order, and hands the walk what they gave.
#ifndef WEBTRAWL_VERIFY_PROBE_H_
#define WEBTRAWL_VERIFY_PROBE_H_

#include <cstdint>
#include <string>
#include <string_view>

#include "lfn/file_layer.h"
#include "lfn/files.h"

namespace webtrawl::verify {

inline constexpr std::uint8_t kProbeMask = 0x37;  // all but volume labels
inline constexpr std::uint8_t kDirectoryBit = 0x10;

// What the probe of a name found, and what opening and reading it gave.
struct ProbeFacts {
  int find_error = 0;  // the search's code; 2 for a name that names no file
  std::uint8_t attribute = 0;
  bool long_search = false;  // the long-name search served, and gave the name as on disk
  std::string disk_name;     // the name the search found
  int open_error = 0;        // the open's code, for a file found that is no directory
  int read_error = 0;        // the code of a read that ended the file early
  bool IsDirectory() const { return (attribute & kDirectoryBit) != 0; }
};

// Searches for `probe_name` (the name as the platform is asked for it: PlatformFileName) with
// `find`, closing the search, into `facts`, whose open and read codes it clears. A name that names
// no file (NamesNoFile) is not asked for: it is not found.
void ProbeName(lfn::FileLayer& files, std::string_view probe_name, lfn::FindRecord& find,
               ProbeFacts& facts);

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_PROBE_H_
