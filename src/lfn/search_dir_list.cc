// The search of a name along a list of directories.
#include <vector>

#include "common/short_string.h"
#include "lfn/file_layer.h"

namespace webtrawl::lfn {
namespace {

constexpr std::uint16_t kNotFoundHere = 0x08 | 0x10;  // a volume label or a directory

// The name itself, then the name in each directory of the list. An empty entry is the root of
// the current drive ("\\" and the name); the ";" that ends the list opens no entry after it.
std::vector<std::string> Candidates(std::string_view name, std::string_view dir_list) {
  std::vector<std::string> out{std::string(name)};
  while (!dir_list.empty()) {
    const std::size_t semicolon = dir_list.find(';');
    const std::string_view dir = dir_list.substr(0, semicolon);
    dir_list.remove_prefix(semicolon == std::string_view::npos ? dir_list.size() : semicolon + 1);
    std::string candidate(dir);
    if (dir.empty() || (dir.back() != ':' && dir.back() != '\\')) candidate += '\\';
    candidate += name;
    out.push_back(std::move(candidate));
  }
  return out;
}

}  // namespace

std::string FileLayer::SearchDirList(std::string_view name, std::string_view dir_list) {
  return IsLong(kSearchDirList) ? LongSearchDirList(name, dir_list)
                                : ShortSearchDirList(name, dir_list);
}

std::string FileLayer::LongSearchDirList(std::string_view name, std::string_view dir_list) {
  for (std::string& candidate : Candidates(name, dir_list)) {
    platform::Regs r;
    r.ax = 0x7143;
    r.set_bl(0);
    r.ds_dx = candidate.data();
    Int21(r);
    if (!r.carry) {
      // A success gave the attributes, so the service is there whatever AX holds.
      if ((r.cx & kNotFoundHere) == 0) return candidate;
    } else if (r.ax == platform::kUnsupported || r.ax == 0x7143) {
      RevertToShortName(kSearchDirList);
      return ShortSearchDirList(name, dir_list);
    }
  }
  return {};
}

std::string FileLayer::ShortSearchDirList(std::string_view name, std::string_view dir_list) {
  for (std::string& candidate : Candidates(name, dir_list)) {
    CutTo(candidate, kMaxString);
    platform::Regs r;
    r.ax = 0x4300;
    r.ds_dx = candidate.data();
    Int21(r);
    if (!r.carry && (r.cx & kNotFoundHere) == 0) return candidate;
  }
  return {};
}

}  // namespace webtrawl::lfn
