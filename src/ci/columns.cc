/*
 * Finds the column of a link by searching the text of its line, and keeps a few pages in memory so
 * that neighbouring problems do not read the same file again. ColumnFinder loads a page and its
 * line starts together, then leaves the search to ColumnIn.
 */
#include "ci/columns.h"

#include "ci/utf8.h"
#include "ci/whole_file.h"

namespace webtrawl::ci {

std::vector<std::size_t> LineStarts(std::string_view text) {
  std::vector<std::size_t> starts = {0};
  for (std::size_t at = text.find('\n'); at != std::string_view::npos;
       at = text.find('\n', at + 1)) {
    starts.push_back(at + 1);
  }
  return starts;
}

std::uint32_t ColumnIn(std::string_view text, const std::vector<std::size_t>& line_starts,
                       std::uint32_t line, std::string_view value) {
  if (line == 0 || line > line_starts.size()) return 0;
  const std::size_t begin = line_starts[line - 1];
  const std::size_t end = line < line_starts.size() ? line_starts[line] : text.size();
  const std::string_view on_line = text.substr(begin, end - begin);
  if (value.empty()) return 1;
  const struct {
    std::string_view before, after;
  } forms[] = {{"\"", "\""}, {"'", "'"}, {"=", ""}, {"", ""}};
  // The strictest form goes first, so a short value is not found inside other text. For the value
  // a in <a href="a"> the quoted form matches at offset 8, the value is at 9 and the column is 10;
  // a plain search would stop at the tag name.
  for (const auto& form : forms) {
    const std::string looked_for =
        std::string(form.before) + std::string(value) + std::string(form.after);
    const std::size_t at = on_line.find(looked_for);
    if (at == std::string_view::npos) continue;
    const std::size_t value_at = at + form.before.size();
    return static_cast<std::uint32_t>(CharacterCount(on_line.substr(0, value_at)) + 1);
  }
  return 1;
}

std::uint32_t ColumnFinder::Column(std::string_view file, std::uint32_t line,
                                   std::string_view value) {
  if (line == 0) return 0;
  auto page = pages_.begin();
  while (page != pages_.end() && page->name != file) ++page;
  if (page == pages_.end()) {
    if (pages_.size() == kKept) pages_.pop_back();
    pages_.emplace_front();
    pages_.front().name = file;
    page = pages_.begin();
    // A failed read is kept as well, so an unreadable page is not tried again while it stays in
    // the list.
    page->read = ReadWholeFile(page->name, page->text) == 0;
    if (page->read) page->line_starts = LineStarts(page->text);
  } else if (page != pages_.begin()) {
    // Moves the page to the front without copying its text, so that pop_back drops the one unused
    // for longest.
    pages_.splice(pages_.begin(), pages_, page);
    page = pages_.begin();
  }
  if (!page->read) return 1;
  const std::uint32_t column = ColumnIn(page->text, page->line_starts, line, value);
  return column == 0 ? 1 : column;
}

}  // namespace webtrawl::ci
