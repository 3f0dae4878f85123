// The counters that the summary prints, gathered over every root file of a run and never reset.
// They are 32 bits wide so that no count wraps on a large site.
#ifndef WEBTRAWL_COMMON_STATS_H_
#define WEBTRAWL_COMMON_STATS_H_

#include <cstdint>

namespace webtrawl {

// Three counts of one kind of relative citation; shown as signed numbers, since the found count of
// file names starts at -1.
struct CitationCounts {
  std::int32_t Missing = 0;
  std::int32_t Found = 0;
  std::int32_t Untested = 0;
};

struct Stats {
  std::uint32_t FilesTested = 0;
  std::uint32_t AnchorsSeen = 0;
  std::uint32_t RelativeCitesSeen = 0;
  CitationCounts Directories;
  // The first root file's own open brings Found to 0: root files are not counted as found.
  CitationCounts Filenames{0, -1, 0};
  CitationCounts Anchors;
  std::uint32_t LocalURLs = 0;
  std::uint32_t MakeRelatives = 0;
  std::uint32_t OddARefs = 0;
  std::uint32_t NotHTM = 0;
  std::uint32_t LinksOver83 = 0;
  std::uint32_t LinksUpperCase = 0;
  std::uint32_t LinksBackslash = 0;
  std::uint32_t RepeatedNAMEs = 0;
  std::uint32_t UnusedNAMEs = 0;
  std::uint32_t UnQuoted = 0;
  std::uint32_t EmptyValues = 0;
  std::uint32_t FarURLs = 0;
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_STATS_H_
