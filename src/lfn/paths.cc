// The path conversions: long and short forms, the split, the current directory and the full form.
#include <array>

#include "common/short_string.h"
#include "lfn/file_layer.h"
#include "platform/dos_layouts.h"

namespace webtrawl::lfn {
namespace {

constexpr std::uint8_t kEverything = 0x3F;  // the short-name search finds every kind of entry

std::string WithoutSpaces(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c != ' ') out += c;
  }
  return out;
}

// A component or name too long for 8.3 as the pattern that finds its alias: "LONGDI~?".
std::string AliasPattern(const std::string& text) {
  // Callers pass more than 8 characters, so six are there to take. The "?" matches the one digit
  // of an alias such as "~1".
  return text.substr(0, 6) + "~?";
}

// A root such as "C:\" keeps its single backslash; an empty string becomes "\".
std::string WithSlash(std::string dir) {
  if (dir.empty() || dir.back() != '\\') dir += '\\';
  return dir;
}

// 'A' or 'a' gives 1 and 'C' gives 3, as 0 is the number for the current drive.
std::uint8_t DriveNumber(char letter) {
  return static_cast<std::uint8_t>(UpChar(letter) - 'A' + 1);
}

}  // namespace

// "my.page.html" splits into "my.page" and ".html" in the long form, but into "my" and ".pag" in
// the classic one, which also cuts to 67, 8 and 4 characters. The directory part keeps its closing
// backslash or colon.
PathParts FileLayer::SplitPath(std::string_view path) {
  const bool long_form = features_ & kSplitPathFeature;
  const std::size_t sep = path.find_last_of("\\:");
  const std::size_t start = sep == std::string_view::npos ? 0 : sep + 1;
  const std::string_view last = path.substr(start);
  const std::size_t dot = long_form ? last.rfind('.') : last.find('.');
  PathParts parts;
  parts.dir = std::string(path.substr(0, start));
  parts.name = std::string(last.substr(0, dot));
  // Without a dot the name takes everything and the extension stays empty; substr would throw on
  // npos.
  if (dot != std::string_view::npos) parts.ext = std::string(last.substr(dot));
  if (!long_form) {
    CutTo(parts.dir, 67);
    CutTo(parts.name, 8);
    CutTo(parts.ext, 4);
  }
  return parts;
}

// Reading IoResult here consumes the code, so callers get it as the return value and nothing stays
// pending.
int FileLayer::CurrentDirWithSlash(std::uint8_t drive, std::string& dir) {
  CurrentDir(drive, dir);
  const int code = IoResult();
  if (code == 0) dir = WithSlash(dir);
  return code;
}

// Builds the short form from left to right, searching for the alias of each component that is too
// long. The last search proves that the entry exists, and an empty result goes with a code in
// last_dos_error_.
std::string FileLayer::ShortPath(std::string_view path) {
  last_dos_error_ = 0;
  const PathParts parts = SplitPath(path);
  // Spaces go first, as the aliases drop them before they are cut.
  std::string name = Cut(WithoutSpaces(parts.name), 9);
  const std::string ext = Cut(WithoutSpaces(parts.ext), 4);
  // Nine characters after the cut mean that the name had more than 8: "abcdefghi" becomes
  // "abcdef~?", while "abcdefgh" stays.
  if (name.size() == 9) name = AliasPattern(name);

  std::string dir = parts.dir;
  std::string prefix;
  // Only the code of a CurrentDir made here counts: one left pending by an earlier operation
  // says nothing about this path.
  int code = 0;
  if (dir.find(':') == std::string::npos) {
    code = CurrentDirWithSlash(0, prefix);
    // A path from the root needs just the drive of the current directory, the "C:" in front.
    if (!dir.empty() && dir[0] == '\\') prefix = prefix.substr(0, 2);
  } else if (const std::size_t slash = dir.find('\\'); slash == std::string::npos || slash > 2) {
    // Reached by "d:x.htm" and "C:dir\x.htm", which are relative to that drive's own directory.
    // The prefix brings the drive, so the letter and colon are erased. "C:\..." needs neither
    // branch.
    code = CurrentDirWithSlash(DriveNumber(dir[0]), prefix);
    dir.erase(0, 2);
  }
  if (code != 0) {
    last_dos_error_ = code;
    return {};
  }
  dir = prefix + dir;

  std::string walked;
  for (std::size_t at = 0; at < dir.size();) {
    std::size_t end = dir.find('\\', at);
    if (end == std::string::npos) end = dir.size();
    std::string component = WithoutSpaces(std::string_view(dir).substr(at, end - at));
    at = end + 1;
    // Doubled backslashes leave empty components, which are dropped.
    if (component.empty()) continue;
    if (component.size() > 8) {
      FindRecord entry;
      ShortFindFirst(walked + AliasPattern(component), kEverything, entry);
      if (last_dos_error_ != 0) {
        // Whatever code the search gave, a missing component means that the path was not found.
        last_dos_error_ = platform::kPathNotFound;
        return {};
      }
      component = entry.name;
    }
    // A component of 8 or fewer is taken unsearched; if it does not exist, the final search fails.
    walked += component + "\\";
  }
  FindRecord entry;
  ShortFindFirst(walked + name + ext, kEverything, entry);
  if (last_dos_error_ != 0) {
    if (last_dos_error_ == platform::kNoMoreFiles) last_dos_error_ = platform::kFileNotFound;
    return {};
  }
  return UpStr(walked + entry.name);
}

// False means only that the platform lacks the service. An ordinary failure returns true, with the
// code set and the path unchanged as the result.
bool FileLayer::PathService(std::uint8_t form, std::string_view path, std::string& result) {
  std::string z(path);
  std::array<char, platform::kPathBuffer> out{};
  platform::Regs r;
  r.ax = 0x7160;
  r.set_cl(form);
  r.set_ch(0);
  r.ds_si = z.data();
  r.es_di = out.data();
  Int21(r);
  if (r.carry && r.ax == platform::kUnsupported) return false;
  if (r.carry) {
    last_dos_error_ = r.ax;
    result = std::move(z);
    return true;
  }
  // Guarantees a terminator, so the string read next ends inside the buffer.
  out.back() = '\0';
  result = Cut(out.data(), kMaxString);
  return true;
}

std::string FileLayer::LongPath(std::string_view path) {
  last_dos_error_ = 0;
  if (features_ & kLongPathFeature) {
    std::string result;
    if (PathService(2, path, result)) return result;
    // Remembers the refusal, so later calls skip the service.
    features_ = static_cast<std::uint16_t>(features_ & ~kLongPathFeature);
  }
  return ShortPath(path);
}

std::string FileLayer::ExpandPath() {
  last_dos_error_ = 0;
  std::string dir;
  if (features_ & kExpandPathFeature) {
    const int code = CurrentDirWithSlash(0, dir);
    // Judged by AX and not by the code: a call may report success and still leave the unsupported
    // value there.
    if (last_ax_ != platform::kUnsupported) {
      last_dos_error_ = code;
      return dir;
    }
    features_ = static_cast<std::uint16_t>(features_ & ~kExpandPathFeature);
    dir.clear();
  }
  ShortCurrentDir(0, dir, kMaxString);
  if (const int code = IoResult()) {
    last_dos_error_ = code;
    return {};
  }
  return WithSlash(dir);
}

std::string FileLayer::FullPath(std::string_view path) {
  last_dos_error_ = 0;
  if (features_ & kFullPathFeature) {
    std::string result;
    if (PathService(0, path, result)) return result;
    features_ = static_cast<std::uint16_t>(features_ & ~kFullPathFeature);
  }
  return EmulatedFullPath(path);
}

// Finds the full form by changing into the directory, asking where that is and changing back. The
// name itself need not exist.
std::string FileLayer::EmulatedFullPath(std::string_view path) {
  last_dos_error_ = 0;
  std::string saved;
  CurrentDir(0, saved);
  if (const int code = IoResult()) {
    last_dos_error_ = code;
    return {};
  }
  const PathParts parts = SplitPath(path);
  if (!parts.dir.empty()) {
    std::string target = parts.dir;
    // "\" and "C:\" are directories themselves; "sub\" is "sub".
    if (target.size() > 1 && target.back() == '\\' && target[target.size() - 2] != ':') {
      target.pop_back();
    }
    ChangeDir(target);
    int code = IoResult();
    // A short-name ChangeDir cannot take a long name, but it takes the short form. That form
    // is tried second, for a platform that takes short names nowhere but in its searches.
    if (code != 0 && target.back() != '\\' && target.back() != ':') {
      const std::string short_form = ShortPath(target);
      // ShortPath may have left its own code, but the answer depends on ChangeDir alone.
      last_dos_error_ = 0;
      if (!short_form.empty()) {
        ChangeDir(short_form);
        code = IoResult();
      }
    }
    if (code != 0) {
      last_dos_error_ = code;
      // Goes back even after a failure; IoResult then drops the code of this step, so it cannot
      // surface later.
      ChangeDir(saved);
      IoResult();
      return {};
    }
  }
  std::string current;
  CurrentDir(0, current);
  // Read before the way back, which would replace the code.
  const int code = IoResult();
  ChangeDir(saved);
  IoResult();
  if (code != 0) {
    last_dos_error_ = code;
    return {};
  }
  return Cut(WithSlash(current) + parts.name + parts.ext, kMaxString);
}

}  // namespace webtrawl::lfn
