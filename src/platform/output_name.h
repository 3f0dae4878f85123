// Whether a program may write an output file under a given name: the one rule that keeps every
// file the programs write (the list file, and each output of webtrawl-ci) from destroying a page
// of the site, or a file that has another name as well.
//
// Writing a file empties what stands under its name, and the name may lead elsewhere: a symbolic
// link "tested.lst" to "index.htm" would have the page emptied before it is read, and a hard link
// is the page itself under a second name. So a name is refused, and nothing is written, when
// - its last component passes the page test; or
// - an existing symbolic link stands under it that leads to a name whose last component passes
//   the page test (its target, and each target after that when the target is a link in turn, up
//   to 40 links); or
// - the regular file it names (its links followed) has more than one hard link.
// Any other name is not refused here: a new name, a link to a file that is no page, a name where a
// directory or a special file stands (which the opening itself then refuses).
//
// Every writer of an output file calls OutputRefused before it creates or empties the file. The
// DOS services apply it where they empty an existing file (3Ch, 716Ch with action 02h), and refuse
// with 5 (access denied).
#ifndef WEBTRAWL_PLATFORM_OUTPUT_NAME_H_
#define WEBTRAWL_PLATFORM_OUTPUT_NAME_H_

#include <string>
#include <string_view>

namespace webtrawl::platform {

// True when `name` (a last component, or a link's whole target) names a page of the site:
// for the checker, verify::IsHtmlName.
using PageTest = bool (*)(std::string_view name);

// Whether, and by which part of the rule above, a name is refused.
struct OutputRefusal {
  enum class Reason {
    kNone,        // the name may be written
    kPageName,    // its last component passes the page test
    kLinkToPage,  // a symbolic link stands under it that leads to a page name: `target`
    kHardLinks,   // the regular file it names has more than one hard link
  };
  Reason reason = Reason::kNone;
  // For kLinkToPage, the page name the links lead to, as the system reaches it: on POSIX the
  // last link's target, read from that link's folder ("sub/page.htm" for a link "sub/near.lst"
  // to "page.htm"), or absolute; on Windows the full name of the file the links end in
  // ("C:\site\page.htm"). Empty otherwise.
  std::string target;

  // True when the name is refused.
  explicit operator bool() const { return reason != Reason::kNone; }
};

// Whether an output file may not be written under `path`, by the rule above. `path` is a name
// of this system (its bytes on POSIX, UTF-8 on Windows), relative to the current directory or
// absolute. A null `is_page` takes no name for a page: only the hard-link rule is left.
OutputRefusal OutputRefused(const std::string& path, PageTest is_page);

#if defined(_WIN32)
// The same for a wide path, in the form the Win32 back end uses ("\\?\C:\site\list.txt").
OutputRefusal OutputRefused(const std::wstring& path, PageTest is_page);
#endif

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_OUTPUT_NAME_H_
