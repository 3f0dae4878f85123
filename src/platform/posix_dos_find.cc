// The searches and the path forms: everything that needs the short names of a directory.
#include <sys/stat.h>

#include <cerrno>
#include <cstring>

#include "common/short_string.h"
#include "platform/directory_cache.h"
#include "platform/dos_error.h"
#include "platform/dos_time.h"
#include "platform/posix_dos.h"
#include "platform/posix_entry.h"
#include "platform/short_names.h"

namespace webtrawl::platform {

namespace {

// Adds the separator only where `dir` lacks one: "/" and "tmp" give "/tmp", "/tmp" and "x" give
// "/tmp/x". WalkPath starts from "/" and relies on this to get no double slash.
std::string Join(const std::string& dir, std::string_view name) {
  std::string path = dir;
  if (path.empty() || path.back() != '/') path += '/';
  path += name;
  return path;
}

// What a search gathers before it writes a record. FillDta takes only the short name from it,
// FillFindData both names; a short name left empty becomes an empty field.
struct Found {
  struct stat st = {};
  std::string long_name;
  std::string short_name;
};

// The mode alone decides the attributes: a character device is no directory, so it reports 20h,
// and the write bits in 0666 keep 01h off. The size stays 0 from the initializer of `st`.
Found NullDeviceEntry() {
  Found found;
  found.st.st_mode = S_IFCHR | 0666;
  found.st.st_mtim = found.st.st_atim = Now();
  found.long_name = found.short_name = "NUL";
  return found;
}

// Walks the absolute POSIX path `absolute` from the root, taking each component by its real name
// or, failing that, by its short name in any case. Stores the path of real names in
// `long_form` and that of short names in `short_form` (either may be null), both starting with
// "/". Returns 0, or 2 when the last component is missing and 3 when another one is missing or
// is not a directory.
std::uint16_t WalkPath(DirectoryCache& directories, const std::string& absolute,
                       std::string* long_form, std::string* short_form) {
  // `dir` and `shorts` grow by one component per turn, the first from real names and the second
  // from aliases. Lookups go through `dir` only.
  std::string dir = "/";
  std::string shorts = "/";
  std::string_view rest = absolute;
  while (!rest.empty()) {
    // find_first_not_of gives npos when nothing but slashes is left, and remove_prefix must not go
    // past the end, hence the min.
    rest.remove_prefix(std::min(rest.find_first_not_of('/'), rest.size()));
    if (rest.empty()) break;
    std::size_t slash = rest.find('/');
    std::string_view component = rest.substr(0, slash);
    rest.remove_prefix(component.size());
    // Separators at the end do not count as a further component: in "/sub//" the component "sub"
    // is the last, so its absence gives 2 and not 3.
    bool last = rest.find_first_not_of('/') == std::string_view::npos;
    std::uint16_t missing = last ? kFileNotFound : kPathNotFound;

    std::string real, alias;
    struct stat st;
    std::string candidate = Join(dir, component);
    bool exact = ::stat(candidate.c_str(), &st) == 0;
    // Only ENOENT leaves room for a match by short name. Another failure, such as a component that
    // is too long, is answered at once.
    if (!exact && errno != ENOENT) return DosError(errno, candidate);
    // The listing is skipped when no alias is asked for or the name is its own alias: "index.htm"
    // gives "INDEX.HTM" directly, while "Page.html" needs the listing to become "PAGE~1.HTM".
    if (exact && (short_form == nullptr || IsValid83(component))) {
      real = component;
      alias = UpStr(component);
    } else {
      const DirectoryListing* listing = directories.Listing(dir);
      if (listing == nullptr) return missing;
      const std::vector<std::string>& names = listing->names;
      const std::vector<std::string>& short_names = listing->short_names;
      // Find answers names.size() for a name it does not hold. Only then does the loop compare
      // aliases, and it ends at the first match because `at` changes, so a real name wins over an
      // equal alias.
      std::size_t at = listing->Find(std::string(component));
      for (std::size_t i = 0; i < names.size() && at == names.size(); ++i) {
        if (SameUpper(short_names[i], component)) at = i;
      }
      if (at == names.size()) return missing;
      real = names[at];
      alias = short_names[at];
      candidate = Join(dir, real);
      // An entry found by its alias has not been looked at yet; `st` must describe it before the
      // directory test below. One that has vanished, or a dangling link, counts as missing.
      if (::stat(candidate.c_str(), &st) != 0) return missing;
    }
    // Refuses "index.htm\x", where a file stands in the middle. The last component is not tested,
    // so a caller that needs a directory must check for itself.
    if (!last && !S_ISDIR(st.st_mode)) return kPathNotFound;
    dir = candidate;
    shorts = Join(shorts, alias);
  }
  if (long_form != nullptr) *long_form = dir;
  if (short_form != nullptr) *short_form = shorts;
  return 0;
}

// The name a search gives for the entry at the POSIX path `path`: its last component, "\" for
// the root.
std::string EntryName(std::string_view path) {
  std::string_view name = LastComponent(path);
  return name.empty() ? std::string("\\") : std::string(name);
}

// "/a/b" as "a\b": a current directory without its drive and first "\".
std::string CurrentDirText(std::string_view absolute) {
  // `absolute` must not be empty, as substr(1) would throw; CurrentDir returns early in that case.
  // The root "/" becomes an empty text.
  std::string text(absolute.substr(1));
  for (char& c : text) {
    if (c == '/') c = '\\';
  }
  return text;
}

// `capacity` counts the closing zero and must be at least 1. A longer name is cut to capacity - 1
// bytes, so callers that may not shorten a path compare its size first.
void PutName(void* at, std::string_view name, std::size_t capacity) {
  std::size_t n = std::min(name.size(), capacity - 1);
  std::memcpy(at, name.data(), n);
  static_cast<char*>(at)[n] = '\0';
}

void FillDta(void* dta, const Found& found) {
  unsigned char* p = static_cast<unsigned char*>(dta);
  std::memset(p, 0, dta::kSize);
  DosStamp stamp = DosStampOf(found.st.st_mtim);
  p[dta::kAttribute] = AttributesOf(found.st);
  Put16(p + dta::kTime, stamp.time);
  Put16(p + dta::kDate, stamp.date);
  Put32(p + dta::kFileSize, static_cast<std::uint32_t>(found.st.st_size));
  // The name field runs to the end of the record: 43 - 30 = 13 bytes, room for 8 + 1 + 3
  // characters and the zero.
  PutName(p + dta::kName, found.short_name, dta::kSize - dta::kName);
}

// The DOS form fills only 4 of the field's 8 bytes, time first and date at +2. The other 4 stay
// zero because FillFindData clears the record beforehand.
void PutTime(unsigned char* at, const timespec& t, bool dos_form) {
  if (dos_form) {
    DosStamp stamp = DosStampOf(t);
    Put16(at, stamp.time);
    Put16(at + 2, stamp.date);
  } else {
    Put64(at, FileTimeOf(t));
  }
}

void FillFindData(void* data, const Found& found, bool dos_form) {
  unsigned char* p = static_cast<unsigned char*>(data);
  std::memset(p, 0, find_data::kSize);
  Put32(p + find_data::kAttributes, AttributesOf(found.st));
  // POSIX defines no creation time in stat, so this field repeats the last write time.
  PutTime(p + find_data::kCreationTime, found.st.st_mtim, dos_form);
  PutTime(p + find_data::kAccessTime, found.st.st_atim, dos_form);
  PutTime(p + find_data::kLastWriteTime, found.st.st_mtim, dos_form);
  std::uint64_t size = static_cast<std::uint64_t>(found.st.st_size);
  // Sizes are split into two halves: 4 GiB + 5 bytes gives 1 here and 5 in the low half.
  Put32(p + find_data::kSizeHigh, static_cast<std::uint32_t>(size >> 32));
  Put32(p + find_data::kSizeLow, static_cast<std::uint32_t>(size));
  PutName(p + find_data::kLongName, found.long_name, find_data::kLongNameField);
  PutName(p + find_data::kShortName, found.short_name, find_data::kShortNameField);
}

}  // namespace

void PosixDos::FindShort(Regs& r) {
  std::string name;
  if (!ReadName(r.ds_dx, name) || r.es_di == nullptr) return Fail(r, kAccessDenied);
  PosixName pn = ToPosix(name);
  if (pn.error != 0) return Fail(r, pn.error);
  if (pn.null_device) {
    FillDta(r.es_di, NullDeviceEntry());
    return Succeed(r);
  }
  if (pn.path.empty()) return Fail(r, kFileNotFound);
  std::uint8_t mask = r.cl();
  std::string component(LastComponent(pn.path));
  const std::string cwd = CurrentDirectory();
  Found found;
  // "." and ".." go the other way, through their directory, because Absolute resolves them:
  // "sub\.." has to be reported as "..", not under the name of the directory it leads to.
  if (!HasWildcards(component) && component != "." && component != "..") {
    // Taken whole, so that a name ending in a separator finds the directory it names.
    std::string long_form, short_form;
    std::uint16_t code = WalkPath(directories_, Absolute(pn.path, cwd), &long_form, &short_form);
    bool names_a_directory = component.empty();
    // In "missing\" the absent component is the last one for WalkPath, which says 2. The separator
    // makes it a directory in the path, so the answer is 3.
    if (code == kFileNotFound && names_a_directory) code = kPathNotFound;
    if (code != 0) return Fail(r, code);
    if (::stat(long_form.c_str(), &found.st) != 0) return Fail(r, DosError(errno, long_form));
    // WalkPath accepts a file as last component, so "index.htm\" gets this far and is turned down
    // here.
    if (names_a_directory && !S_ISDIR(found.st.st_mode)) return Fail(r, kPathNotFound);
    if (!SearchAllows(AttributesOf(found.st), mask, 0)) return Fail(r, kFileNotFound);
    found.long_name = EntryName(long_form);
    found.short_name = EntryName(short_form);
    FillDta(r.es_di, found);
    return Succeed(r);
  }
  std::string dir;
  // Whatever WalkPath reports, what failed is the directory part, so even its 2 becomes 3:
  // "nodir\*.*" gives 3.
  if (WalkPath(directories_, Absolute(DirectoryPart(pn.path), cwd), &dir, nullptr) != 0) {
    return Fail(r, kPathNotFound);
  }
  struct stat st;
  // Needed for "index.htm\*": the walk succeeds on the file, which cannot be searched.
  if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Fail(r, kPathNotFound);
  if (!HasWildcards(component)) {
    found.long_name = found.short_name = component;
    if (::stat(Join(dir, component).c_str(), &found.st) != 0 ||
        !SearchAllows(AttributesOf(found.st), mask, 0)) {
      return Fail(r, kFileNotFound);
    }
    FillDta(r.es_di, found);
    return Succeed(r);
  }
  const DirectoryListing* listing = directories_.Listing(dir);
  // errno still holds the reason from Listing; no other call may come between the two.
  if (listing == nullptr) return Fail(r, DosError(errno, dir));
  const std::vector<std::string>& names = listing->names;
  // The first entry in listing order that passes all three tests is the answer. One whose stat
  // fails, such as a dangling link, is passed over and does not end the search.
  for (std::size_t i = 0; i < names.size(); ++i) {
    if (!MatchShort(component, listing->short_names[i]) ||
        ::stat(Join(dir, names[i]).c_str(), &found.st) != 0 ||
        !SearchAllows(AttributesOf(found.st), mask, 0)) {
      continue;
    }
    found.long_name = names[i];
    found.short_name = listing->short_names[i];
    FillDta(r.es_di, found);
    return Succeed(r);
  }
  Fail(r, kFileNotFound);
}

void PosixDos::FindLong(Regs& r) {
  std::string name;
  if (!ReadName(r.ds_dx, name) || r.es_di == nullptr) return Fail(r, kAccessDenied);
  PosixName pn = ToPosix(name);
  if (pn.error != 0) return Fail(r, pn.error);
  std::uint8_t mask = r.cl(), required = r.ch();
  bool dos_form = r.si == 1;
  std::string_view component = LastComponent(pn.path);
  Found found;
  if (pn.null_device) {
    found = NullDeviceEntry();
  } else if (!HasWildcards(component)) {
    // The checker's probe of every link comes here: one stat of the name as given (so "sub//"
    // is the directory sub and "a.htm/" no file), and for the alias of a name that is not 8.3
    // (when aliases are wanted) the directory's listing, taken from the disk only when the
    // directory changed.
    if (pn.path.empty()) return Fail(r, kFileNotFound);
    if (::stat(pn.path.c_str(), &found.st) != 0) {
      return Fail(r, DosError(errno, pn.path));
    }
    // Stored before the attribute test, so the look is kept even when the mask then refuses the
    // entry.
    probe_ = Probe{pn.path, found.st, true};
    if (!SearchAllows(AttributesOf(found.st), mask, required)) return Fail(r, kFileNotFound);
    // Strips "sub//" to "sub" for the record but stops at one character, so the root stays "/" and
    // EntryName can turn it into "\".
    std::string_view entry = pn.path;
    while (entry.size() > 1 && entry.back() == '/') entry.remove_suffix(1);
    found.long_name = EntryName(entry);
    if (IsValid83(found.long_name) || found.long_name == "." || found.long_name == ".." ||
        found.long_name == "\\") {
      found.short_name = UpStr(found.long_name);
    } else if (long_search_aliases_) {
      // A directory that cannot be listed, or a name absent from its listing, leaves the short
      // name empty; the search still succeeds, since the stat found the entry.
      if (const DirectoryListing* listing =
              directories_.Listing(std::string(DirectoryPart(entry)))) {
        const std::size_t at = listing->Find(found.long_name);
        if (at < listing->names.size()) found.short_name = listing->short_names[at];
      }
    }
  } else {
    std::string dir(DirectoryPart(pn.path));
    const DirectoryListing* listing = directories_.Listing(dir);
    if (listing == nullptr) {
      // The directory itself is what is missing here.
      return Fail(r, errno == ENOENT ? kPathNotFound : DosError(errno, dir));
    }
    const std::vector<std::string>& names = listing->names;
    std::size_t at = 0;
    for (; at < names.size(); ++at) {
      // Plain concatenation, unlike Join: it relies on DirectoryPart keeping the separator at its
      // end. The name is matched first, so only matching entries cost a stat.
      if (MatchLong(component, names[at]) && ::stat((dir + names[at]).c_str(), &found.st) == 0 &&
          SearchAllows(AttributesOf(found.st), mask, required)) {
        break;
      }
    }
    if (at == names.size()) return Fail(r, kFileNotFound);
    found.long_name = names[at];
    found.short_name = listing->short_names[at];
  }
  // The caller's buffer is first written through this callback, so the failures above leave it
  // untouched.
  AnswerSearch(r, [&] { FillFindData(r.es_di, found, dos_form); });
}

void PosixDos::PathForm(Regs& r) {
  std::string name;
  if (!ReadName(r.ds_si, name) || r.es_di == nullptr) return Fail(r, kAccessDenied);
  PosixName pn = ToPosix(name);
  if (pn.error != 0) return Fail(r, pn.error);
  if (pn.path.empty()) return Fail(r, kFileNotFound);
  std::string cwd = CurrentDirectory();
  std::string absolute = Absolute(pn.path, cwd);
  std::string form = absolute;
  // CL=0 skips the walk and only rewrites the text, which is why "nodir\x.htm" succeeds there.
  // CL=1 asks for short names, and any other value for real ones.
  if (r.cl() != 0) {
    std::string walked = absolute;
    std::string device_name;
    // The device has no entry to walk to, so the current directory is converted and "NUL" appended
    // after it: "nul" with CL=1 gives the short current directory plus "\NUL".
    if (pn.null_device) {
      device_name = "NUL";
      walked = cwd;
    }
    std::uint16_t code = r.cl() == 1 ? WalkPath(directories_, walked, nullptr, &form)
                                     : WalkPath(directories_, walked, &form, nullptr);
    // For the device the walk covered only the current directory, so a failure there is a missing
    // path, 3, even if WalkPath said 2.
    if (code != 0) return Fail(r, device_name.empty() ? code : kPathNotFound);
    if (!device_name.empty()) form = Join(form, device_name);
  }
  std::string dos = ToDos(form);
  // The buffer holds the closing zero too: 260 characters fit in 261 bytes, 261 fail. PutName
  // therefore never cuts a path here.
  if (dos.size() >= kPathBuffer) return Fail(r, kPathNotFound);
  PutName(r.es_di, dos, kPathBuffer);
  Succeed(r);
}

void PosixDos::CurrentDir(Regs& r, bool long_form) {
  if (r.dl() != 0 && r.dl() != 3) return Fail(r, kBadDrive);
  if (r.ds_si == nullptr) return Fail(r, kAccessDenied);
  std::string cwd = CurrentDirectory();
  if (cwd.empty()) return Fail(r, DosError(errno, ""));
  std::size_t capacity = long_form ? kPathBuffer : kShortPathBuffer;
  // The long form uses the current directory as the system gives it; only the short form needs the
  // walk, which can fail if a component has been removed.
  if (!long_form) {
    std::string short_form;
    if (std::uint16_t code = WalkPath(directories_, cwd, nullptr, &short_form)) {
      return Fail(r, code);
    }
    cwd = short_form;
  }
  std::string text = CurrentDirText(cwd);
  // Measured after the conversion, without "C:\": for 47h, 63 characters fit in the 64 bytes and
  // 64 are refused, leaving the buffer as it was.
  if (text.size() >= capacity) return Fail(r, kPathNotFound);
  PutName(r.ds_si, text, capacity);
  r.ax = 0x0100;  // what DOS leaves in AX on success
  Succeed(r);
}

}  // namespace webtrawl::platform
