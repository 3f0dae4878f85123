// The output formats of webtrawl-ci made from the problems it kept (Record) and what it knows of
// the run. Each returns the whole text. The classic report and the JSON result are written
// elsewhere: the first is the checker's own, the second Result's. The names of the formats are
// invocation.h's.
//
// Every format takes names and values as bytes in no known encoding and gives text a reader of
// the format can take whatever they hold: valid UTF-8 passes, every other byte of 80h or more
// stands for its Latin-1 character.
#ifndef WEBTRAWL_CI_FORMATS_H_
#define WEBTRAWL_CI_FORMATS_H_

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "ci/record.h"

namespace webtrawl::ci {

// For people: one line per broken target (the problems of one kind that reach one resolved
// target, or for a problem that is not about a link, of one kind, page and value), in the order
// of their first places. A line is "file:line:column: kind: link", then " (TARGET)" when the
// target is not the link as written, then "; also " and up to three more places, then " and N
// more" for the rest. A root named on the command line has its name for its place and its link,
// and comes first. Bytes below
// 20h and 7Fh of a name stand as "\xNN", so that nothing of a page can drive a terminal. With
// `colour`, the place is bold and the kind red (it fails the run) or yellow (it does not).
std::string TextFormat(const std::vector<Record>& records, bool colour);

// Whether the text format is coloured: on a terminal, unless NO_COLOR is set and not empty
// (`no_color` its value, or null when it is not set).
bool UseColour(bool terminal, const char* no_color);

// Workflow commands that annotate each place: "::error " (it fails the run) or "::warning ",
// then "file=F,line=L,col=C,title=KIND::MESSAGE" (file, line and column left out for a root;
// line and column for an orphan).
// In the properties "%", CR, LF, ":" and "," stand as "%25", "%0D", "%0A", "%3A" and "%2C"; in
// the message "%", CR and LF.
std::string GithubFormat(const std::vector<Record>& records);
// The escapes of a property and of a message.
std::string GithubProperty(std::string_view bytes);
std::string GithubMessage(std::string_view bytes);

// JUnit XML: one test suite, one test case for each page in `pages` (the files tested, in order)
// and for each other page a problem stands in ("(roots)" for the roots named on the command
// line), and in its case a failure for each problem that fails the run. `seconds` is the time
// of the run.
std::string JunitFormat(const std::vector<Record>& records, const std::vector<std::string>& pages,
                        double seconds);
// `bytes` as the text of an XML 1.0 element or attribute: "&", "<", ">", '"' and "'" as
// references; tab, LF and CR as character references (so that an attribute keeps them); every
// other byte below 20h, which XML 1.0 cannot hold in any form, as its control picture
// (U+2400 + the byte); U+FFFE and U+FFFF, which it cannot hold either, as U+FFFD.
std::string XmlText(std::string_view bytes);

// A SARIF 2.1.0 log of one run: every kind as a rule, every problem as a result at its place
// (level "error" when it fails the run, else "warning"), with the baseline key as its
// fingerprint, and the invocation: whether the run went through (`done`) and `exit_status`.
// Columns are in Unicode characters.
std::string SarifFormat(const std::vector<Record>& records, std::string_view version, bool done,
                        int exit_status);
// `bytes` as a relative URI reference: every byte but the unreserved ones and "/" as "%XX".
std::string UriReference(std::string_view bytes);

// The line that ends every run on standard error: "N broken links (K targets) in F files; M files
// checked in T s" with the broken-link problems in `records`, their distinct resolved targets and
// pages, `files_checked` and `seconds` (two decimals), and a line end.
std::string SummaryLine(const std::vector<Record>& records, std::uint32_t files_checked,
                        double seconds);

}  // namespace webtrawl::ci

#endif  // WEBTRAWL_CI_FORMATS_H_
