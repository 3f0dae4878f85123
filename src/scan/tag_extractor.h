// The tag extractor: reads one HTML file as raw blocks and hands every tag to attribute
// recognition, with the line on which the tag's "<" stands.
#ifndef WEBTRAWL_SCAN_TAG_EXTRACTOR_H_
#define WEBTRAWL_SCAN_TAG_EXTRACTOR_H_

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "scan/block_source.h"
#include "scan/scan_report.h"

namespace webtrawl::scan {

inline constexpr std::size_t kBlockSize = 16384;  // one read of the file
inline constexpr std::size_t kMaxSlide = 8192;    // the longest unfinished tag kept at a block end
inline constexpr std::size_t kMinTagLength = 8;   // shorter tags cannot hold a checked value

// Reads `file` to its end in blocks of kBlockSize bytes. Every tag (the text strictly between "<"
// and the next ">", control bytes 0 to 32 turned into spaces, cut to 255 characters) of
// kMinTagLength or more characters goes to ScanTag with the line of its "<" (lines are counted by
// line-feed bytes only, from 1). Comments, opened by "<!--" and closed by a ">" that has a run of
// exactly two "-" before it, are skipped. An unfinished tag at the end of the file is dropped.
// Reports FileRead at the end. Above Volubility 3 traces " Ingesting " first and
// " Ingested N lines " last, with no line ends.
//
// A tag still open at the end of a block with more than kMaxSlide bytes from its "<" ends the run:
// TagTooWide with the scan's name and the current line.
void Ingest(FileScan& scan, BlockSource& file);

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_TAG_EXTRACTOR_H_
