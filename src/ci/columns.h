// Columns for the problems of a run. The scan records only the line of each tag, so the column is
// found afterwards, and only for the problems reported: the page is read again and the value is
// looked for on its line. Nothing of the checker's run pays for it.
#ifndef WEBTRAWL_CI_COLUMNS_H_
#define WEBTRAWL_CI_COLUMNS_H_

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <vector>

namespace webtrawl::ci {

// The column, in characters from 1 (UTF-8 sequences count one, any other byte one), at which
// `value` stands on line `line` (from 1) of `text`: where it stands between double quotes, else
// between single quotes, else after "=", else anywhere on the line, the first such place each
// time. 1 when the value is empty or not on the line (a tag whose value is on a later line, or a
// value the scan decoded); 0 when `line` is 0 (a root named on the command line) or past the end.
std::uint32_t ColumnIn(std::string_view text, const std::vector<std::size_t>& line_starts,
                       std::uint32_t line, std::string_view value);

// Where each line of `text` starts: 0, and the byte after each line feed.
std::vector<std::size_t> LineStarts(std::string_view text);

// ColumnIn over the pages of a site, named as the problems name them (relative to the current
// directory). The last few pages asked about are kept, since the problems of a page come close
// together; a page that cannot be read gives column 1 on every line.
class ColumnFinder {
 public:
  std::uint32_t Column(std::string_view file, std::uint32_t line, std::string_view value);

 private:
  struct Page {
    std::string name;
    bool read = false;
    std::string text;
    std::vector<std::size_t> line_starts;
  };
  static constexpr std::size_t kKept = 4;
  std::list<Page> pages_;  // the most recently asked first
};

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_COLUMNS_H_
