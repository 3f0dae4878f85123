// The scan of a file in the HTML5 mode (/M): the file read by the HTML5 tag reader, and the links
// and anchors of today's HTML taken from its tags, reported through the same ScanReport as the
// classic scan, so that the walk, the counts and the report lines are the same.
#ifndef WEBTRAWL_SCAN_HTML5_SCAN_H_
#define WEBTRAWL_SCAN_HTML5_SCAN_H_

#include <cstddef>
#include <string>
#include <string_view>

#include "scan/block_source.h"
#include "scan/html5_tokenizer.h"
#include "scan/scan_report.h"

namespace webtrawl::scan {

// Reads `file` to its end in blocks of kBlockSize bytes and reports, tag by tag and attribute by
// attribute in source order, each with the line of its tag's "<":
// - as links (through ClassifyModernLink, so with its checks and counts): href of a, area and link;
//   src of img, script, iframe, frame, embed, source, track, audio, video and input; each URL of
//   srcset on img and source; poster of video; data of object; the URL of a meta refresh; with
//   LookInParam, the value of a param tag in which one of the classic PARAM words occurs; the
//   href of a link whose rel holds "stylesheet" as a link to a stylesheet;
// - the links of CSS (scan/css_scan.h): those of the text of each style element, on their own
//   lines, and those of each style attribute, on the line of its tag;
// - href of the first base that has one: it sets scan.CRD (ModernBaseDirectory) and, when it names
//   another page, puts kBaseMark and that page in scan.LinkPrefix, or, for a base off the site,
//   puts kFarBase there; the prefix is empty from the start of the file until then;
// - as anchors, whole and as written: id of any element and name of a (once when an a's id and
//   name are the same); an empty one is no anchor (no fragment can seek it) and is passed over;
//   when CheckUnusedName is above 0, an a's name that is not its id is recorded with a NUL after
//   it (verify/name_anchors.h);
// - kNotInQuotes, when CheckUnquoted is above 0, for an unquoted attribute that gives a value.
// A link's value is taken as a browser takes a URL: without the blanks around it and without
// tabs and line ends in it. The page is read in the encoding its first bytes name
// (scan/page_encoding.h), converted to UTF-8; in a page that names none, a byte of a value that is
// not UTF-8 is read as windows-1252. No tag is too long and none ends the run. Reports FileRead at
// the end; above Volubility 3 traces " Ingesting " first and " Ingested N lines " last.
void IngestHtml5(FileScan& scan, BlockSource& file);

// The tag handling of IngestHtml5: reports what one tag gives; the values it reports are taken.
void ScanHtml5Tag(FileScan& scan, Html5Tag& tag);

// The URL of a meta refresh's content ("5; url=next.htm" gives "next.htm"), as HTML5 reads it;
// false when it names none.
bool RefreshUrl(std::string_view content, std::string& url);

// The URLs of a srcset value, in order, without their descriptors ("a.png 1x, b.png 2x"): puts
// the next one from `pos` on in `url` and moves `pos` past it; false when there is none left.
bool NextSrcsetUrl(std::string_view srcset, std::size_t& pos, std::string_view& url);

}  // namespace webtrawl::scan

#endif  // WEBTRAWL_SCAN_HTML5_SCAN_H_
