// Resolution of a link's file part against the current relative directory (CRD) of the file that
// holds it, to the one name under which the registry knows the file. A leading "/" restarts from
// the working directory; the directory part then loses its dot segments as a browser removes them
// ("./" dropped, "x/../" removed, a climb above the working directory kept at the front, "//"
// kept), so "./b.htm", "x/../b.htm" and "b.htm" are one name. The base name is kept as written,
// "." and ".." included. Nothing is folded (upper and lower case stay apart), nothing is probed,
// and nothing is cut.
#ifndef WEBTRAWL_VERIFY_RESOLVE_H_
#define WEBTRAWL_VERIFY_RESOLVE_H_

#include <cstddef>
#include <string>
#include <string_view>

namespace webtrawl::verify {

struct Resolution {
  std::string name;      // `crd` followed by `baseName`; empty when the link names nothing
  std::string crd;       // the directory part without dot segments: empty or ending in "/"
  std::string baseName;  // the last component, as written (no "/"; may be empty)
};

// Resolves `filePart` from the directory `crd` (empty or ending in "/", and without dot segments
// but climbs at its front, as every directory that resolution or a BASE tag gives).
Resolution ResolveName(std::string_view crd, std::string_view filePart);
// The same into `r`, whose strings keep their storage from one call to the next.
void ResolveName(std::string_view crd, std::string_view filePart, Resolution& r);
// The name alone into `name` (its storage kept), for a caller that needs nothing else of most
// names; returns the length of its directory part, the `crd` of ResolveName.
std::size_t ResolvedName(std::string_view crd, std::string_view filePart, std::string& name);

// True when the resolved directory climbs above the working directory ("../" at its front).
bool ClimbsOut(const Resolution& r);

// Folds the climbs of `r` that come back into the working directory (FoldReentry):
// `working_directory` is its path from the root of the file system, "/"-separated.
void Reenter(Resolution& r, std::string_view working_directory);

// True when the resolved `name` names no file: it holds a control character (a byte below 32,
// from "%00", "%0A" or "%0D" say), which no DOS name can hold. The platform answers 2 for such a
// name; a NUL would cut the name it is handed, so the walk asks nothing for one of these.
bool NamesNoFile(std::string_view name);

// The name under which the platform is asked for the file that the resolved `name` names: `name`
// itself, but for "NUL" (any case), the name of the platform's null device, which a link names as
// a file like any other: that one is given with its folder, as "./NUL", in `storage`.
std::string_view PlatformFileName(std::string_view name, std::string& storage);

// True when `text` holds "..." (three dots in a row) anywhere.
bool HasTrebleDot(std::string_view text);

// True when `baseName` ends in ".htm" or "html" in any case (a name of fewer than four characters
// is compared whole, and so never passes).
bool IsHtmlName(std::string_view baseName);

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_RESOLVE_H_
