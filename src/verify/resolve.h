// Resolution of a link's file part against the current relative directory (CRD) of the file that
// holds it. Names are plain text: a leading "/" restarts from the working directory, a leading
// "../" drops the last directory of CRD while there is one, and every other component, "." and ".."
// included, is kept as written. Nothing is folded (upper and lower case stay apart), and nothing is
// cut.
#ifndef VERIFY_RESOLVE_H_
#define VERIFY_RESOLVE_H_

#include <string>
#include <string_view>

namespace webtrawl::verify {

struct Resolution {
  std::string name;      // CRD after resolution followed by the base name
  std::string crd;       // the directory part: empty or ending in "/"
  std::string baseName;  // the last component (no "/"; may be empty)
};

// Resolves `filePart` from the directory `crd` (empty or ending in "/").
Resolution ResolveName(std::string crd, std::string filePart);

// True when `baseName` ends in ".htm" or "html" in any case (a name of fewer than four characters
// is compared whole, and so never passes).
bool IsHtmlName(std::string_view baseName);

}  // namespace webtrawl::verify

#endif  // VERIFY_RESOLVE_H_
