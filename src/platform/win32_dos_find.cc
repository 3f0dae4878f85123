// The searches, the path forms and the current directory: everything that needs the names of
// entries as the file system holds them, long and short.
#include <windows.h>

#include <cstring>
#include <vector>

#include "common/short_string.h"
#include "platform/dos_path.h"
#include "platform/short_names.h"
#include "platform/win32_dos.h"
#include "platform/win32_entry.h"
#include "platform/win32_error.h"
#include "platform/win32_path.h"

namespace webtrawl::platform {

namespace {

struct Entry {
  DWORD attributes = FILE_ATTRIBUTE_NORMAL;
  std::uint64_t creation = 0, access = 0, write = 0;
  std::uint64_t size = 0;
  std::string long_name;
  std::string short_name;  // "" until known
};

// The attributes, times and size of an entry: a search record and the answer of
// GetFileAttributesExW hold them under the same names.
template <typename Data>
Entry StatsOf(const Data& data) {
  Entry entry;
  entry.attributes = data.dwFileAttributes;
  entry.creation = ValueOf(data.ftCreationTime);
  entry.access = ValueOf(data.ftLastAccessTime);
  entry.write = ValueOf(data.ftLastWriteTime);
  entry.size = static_cast<std::uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
  return entry;
}

Entry EntryOf(const WIN32_FIND_DATAW& data) {
  Entry entry = StatsOf(data);
  entry.long_name = Narrow(data.cFileName);
  // The file system leaves the short name out where the long name is one already.
  entry.short_name = Narrow(data.cAlternateFileName);
  if (entry.short_name.empty() && IsValid83(entry.long_name)) {
    entry.short_name = UpStr(entry.long_name);
  }
  return entry;
}

Entry EntryOf(const WIN32_FILE_ATTRIBUTE_DATA& data, std::string name) {
  Entry entry = StatsOf(data);
  entry.long_name = entry.short_name = std::move(name);
  return entry;
}

Entry NullDeviceEntry() {
  Entry entry;
  entry.creation = entry.access = entry.write = NowValue();
  entry.long_name = entry.short_name = "NUL";
  return entry;
}

// The entries of the directory `dir` (an absolute wide path) in directory order, "." and ".."
// left out, each with its short name: the file system's, or where it holds none, the one the
// emulation would make. False, with the Win32 error in `error`, when it cannot be read.
bool ListDirectory(const std::wstring& dir, std::vector<Entry>& entries, DWORD& error) {
  entries.clear();
  std::wstring pattern = dir;
  if (pattern.back() != L'\\') pattern += L'\\';
  pattern += L'*';
  WIN32_FIND_DATAW data;
  HANDLE search = ::FindFirstFileExW(pattern.c_str(), FindExInfoStandard, &data,
                                     FindExSearchNameMatch, nullptr, 0);
  if (search == INVALID_HANDLE_VALUE) {
    error = ::GetLastError();
    // An empty directory of a drive's root has no entries at all.
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_NO_MORE_FILES;
  }
  do {
    if (std::wcscmp(data.cFileName, L".") == 0 || std::wcscmp(data.cFileName, L"..") == 0) {
      continue;
    }
    entries.push_back(EntryOf(data));
  } while (::FindNextFileW(search, &data));
  ::FindClose(search);
  bool missing = false;
  for (const Entry& entry : entries) missing = missing || entry.short_name.empty();
  if (missing) {
    std::vector<std::string> names;
    for (const Entry& entry : entries) names.push_back(entry.long_name);
    const std::vector<std::string> made = ShortNames(names);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].short_name.empty()) entries[i].short_name = made[i];
    }
  }
  return true;
}

// The entry that the name `wn` (no wildcards) stands for, looked up whole: its real name and its
// short name. Returns 0 or the DOS code.
std::uint16_t LookUpWhole(const WinName& wn, Entry& entry) {
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!::GetFileAttributesExW(wn.path.c_str(), GetFileExInfoStandard, &data)) {
    const std::uint16_t code = DosErrorOf(::GetLastError(), wn.path);
    return code == kFileNotFound && wn.names_a_directory ? kPathNotFound : code;
  }
  const bool directory = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (wn.names_a_directory && !directory) return kPathNotFound;
  const std::wstring leaf = LeafOf(wn.path);
  if (leaf.empty()) {
    entry = EntryOf(data, "\\");
    return 0;
  }
  if (wn.last == "." || wn.last == "..") {
    entry = EntryOf(data, wn.last);
    return 0;
  }
  WIN32_FIND_DATAW found;
  HANDLE search = ::FindFirstFileW(wn.path.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) {
    entry = EntryOf(data, Narrow(leaf));
    entry.short_name.clear();
  } else {
    ::FindClose(search);
    entry = EntryOf(found);
  }
  if (entry.short_name.empty()) {
    std::vector<Entry> entries;
    DWORD error = 0;
    if (ListDirectory(ParentOf(wn.path), entries, error)) {
      const std::string upper = UpperName(entry.long_name);
      for (const Entry& other : entries) {
        if (UpperName(other.long_name) == upper) entry.short_name = other.short_name;
      }
    }
  }
  return 0;
}

// The first entry of the directory of `wn` that `matches` and the mask allows. Returns 0 or the
// DOS code.
template <typename Matches>
std::uint16_t FindPattern(const WinName& wn, std::uint8_t mask, std::uint8_t required,
                          Matches matches, Entry& found) {
  const std::wstring dir = ParentOf(wn.path);
  const DWORD attributes = ::GetFileAttributesW(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    return kPathNotFound;
  }
  std::vector<Entry> entries;
  DWORD error = 0;
  if (!ListDirectory(dir, entries, error)) return DosErrorOf(error, dir);
  for (Entry& entry : entries) {
    if (matches(entry) && SearchAllows(AttributesOf(entry.attributes), mask, required)) {
      found = std::move(entry);
      return 0;
    }
  }
  return kFileNotFound;
}

void PutName(void* at, std::string_view name, std::size_t capacity) {
  std::size_t n = std::min(name.size(), capacity - 1);
  std::memcpy(at, name.data(), n);
  static_cast<char*>(at)[n] = '\0';
}

void FillDta(void* dta, const Entry& found) {
  unsigned char* p = static_cast<unsigned char*>(dta);
  std::memset(p, 0, dta::kSize);
  const DosStampW stamp = DosStampOfValue(found.write);
  p[dta::kAttribute] = AttributesOf(found.attributes);
  Put16(p + dta::kTime, stamp.time);
  Put16(p + dta::kDate, stamp.date);
  Put32(p + dta::kFileSize, static_cast<std::uint32_t>(found.size));
  PutName(p + dta::kName, found.short_name, dta::kSize - dta::kName);
}

void PutTime(unsigned char* at, std::uint64_t value, bool dos_form) {
  if (dos_form) {
    const DosStampW stamp = DosStampOfValue(value);
    Put16(at, stamp.time);
    Put16(at + 2, stamp.date);
  } else {
    Put64(at, value);
  }
}

void FillFindData(void* data, const Entry& found, bool dos_form) {
  unsigned char* p = static_cast<unsigned char*>(data);
  std::memset(p, 0, find_data::kSize);
  Put32(p + find_data::kAttributes, AttributesOf(found.attributes));
  PutTime(p + find_data::kCreationTime, found.creation, dos_form);
  PutTime(p + find_data::kAccessTime, found.access, dos_form);
  PutTime(p + find_data::kLastWriteTime, found.write, dos_form);
  Put32(p + find_data::kSizeHigh, static_cast<std::uint32_t>(found.size >> 32));
  Put32(p + find_data::kSizeLow, static_cast<std::uint32_t>(found.size));
  PutName(p + find_data::kLongName, found.long_name, find_data::kLongNameField);
  PutName(p + find_data::kShortName, found.short_name, find_data::kShortNameField);
}

// The entry a search names: a name without wildcards in its last component is looked up whole,
// a pattern is matched by `matches` against the entries of its directory; either way only an
// entry that the mask and the required bits allow is found.
template <typename Matches>
std::uint16_t FindEntry(const WinName& wn, std::uint8_t mask, std::uint8_t required,
                        Matches matches, Entry& found) {
  if (HasWildcards(wn.last)) return FindPattern(wn, mask, required, matches, found);
  const std::uint16_t code = LookUpWhole(wn, found);
  if (code == 0 && !SearchAllows(AttributesOf(found.attributes), mask, required)) {
    return kFileNotFound;
  }
  return code;
}

// The text of a current directory after its root: "a\b" for "C:\a\b".
std::string AfterRoot(const std::wstring& cwd) {
  std::size_t at = 0;
  if (cwd.size() >= 2 && cwd[1] == L':') {
    at = 2;
  } else if (cwd.rfind(L"\\\\", 0) == 0) {
    at = cwd.find(L'\\', 2);
    at = at == std::wstring::npos ? cwd.size() : cwd.find(L'\\', at + 1);
    if (at == std::wstring::npos) at = cwd.size();
  }
  while (at < cwd.size() && cwd[at] == L'\\') ++at;
  return Narrow(std::wstring_view(cwd).substr(at));
}

// A path-form answer of the API into a plain "C:\..." string; empty when the API failed, with
// its error in `error`.
template <typename Api>
std::wstring AskForm(Api api, const std::wstring& path, DWORD& error) {
  std::wstring buffer(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = api(path.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
    if (n == 0) {
      error = ::GetLastError();
      return {};
    }
    if (n < buffer.size()) {
      buffer.resize(n);
      return WithoutPrefix(buffer);
    }
    buffer.resize(n);
  }
}

}  // namespace

void Win32Dos::FindShort(Regs& r) {
  std::string name;
  if (!ReadName(r.ds_dx, name) || r.es_di == nullptr) return Fail(r, kAccessDenied);
  WinName wn = ToWin32(name);
  if (wn.error != 0) return Fail(r, wn.error);
  if (wn.null_device) {
    FillDta(r.es_di, NullDeviceEntry());
    return Succeed(r);
  }
  if (wn.empty) return Fail(r, kFileNotFound);
  const std::uint8_t mask = r.cl();
  Entry found;
  const std::uint16_t code = FindEntry(
      wn, mask, 0, [&](const Entry& e) { return MatchShort(wn.last, e.short_name); }, found);
  if (code != 0) return Fail(r, code);
  FillDta(r.es_di, found);
  Succeed(r);
}

void Win32Dos::FindLong(Regs& r) {
  std::string name;
  if (!ReadName(r.ds_dx, name) || r.es_di == nullptr) return Fail(r, kAccessDenied);
  WinName wn = ToWin32(name);
  if (wn.error != 0) return Fail(r, wn.error);
  const std::uint8_t mask = r.cl(), required = r.ch();
  const bool dos_form = r.si == 1;
  Entry found;
  if (wn.null_device) {
    found = NullDeviceEntry();
  } else {
    if (wn.empty) return Fail(r, kFileNotFound);
    // Only a pattern is matched, so only a pattern is upper-cased.
    const std::string pattern = HasWildcards(wn.last) ? UpperName(wn.last) : std::string();
    const std::uint16_t code = FindEntry(
        wn, mask, required,
        [&](const Entry& e) { return MatchLong(pattern, UpperName(e.long_name)); }, found);
    if (code != 0) return Fail(r, code);
  }
  AnswerSearch(r, [&] { FillFindData(r.es_di, found, dos_form); });
}

void Win32Dos::PathForm(Regs& r) {
  std::string name;
  if (!ReadName(r.ds_si, name) || r.es_di == nullptr) return Fail(r, kAccessDenied);
  WinName wn = ToWin32(name);
  if (wn.error != 0) return Fail(r, wn.error);
  if (wn.empty) return Fail(r, kFileNotFound);
  std::wstring path = wn.path, form = wn.display;
  if (wn.null_device) {
    const WinName here = ToWin32(".");
    path = here.path;
    form = here.display;
  }
  if (r.cl() != 0) {
    DWORD error = 0;
    form = r.cl() == 1 ? AskForm(::GetShortPathNameW, path, error)
                       : AskForm(::GetLongPathNameW, path, error);
    if (form.empty()) {
      std::uint16_t code = DosErrorOf(error, path);
      return Fail(r, wn.null_device ? kPathNotFound : code);
    }
  }
  if (wn.null_device) form += form.back() == L'\\' ? L"NUL" : L"\\NUL";
  const std::string dos = Narrow(form);
  if (dos.size() >= kPathBuffer) return Fail(r, kPathNotFound);
  PutName(r.es_di, dos, kPathBuffer);
  Succeed(r);
}

void Win32Dos::CurrentDir(Regs& r, bool long_form) {
  const int drive = r.dl() == 0 ? -1 : r.dl() - 1;
  std::wstring cwd = drive < 0 ? CurrentDirectoryW() : CurrentDirectoryOf(drive);
  if (cwd.empty()) return Fail(r, kBadDrive);
  if (r.ds_si == nullptr) return Fail(r, kAccessDenied);
  std::size_t capacity = long_form ? kPathBuffer : kShortPathBuffer;
  if (!long_form) {
    DWORD error = 0;
    std::wstring short_form = AskForm(::GetShortPathNameW, cwd, error);
    if (!short_form.empty()) cwd = short_form;
  }
  const std::string text = AfterRoot(cwd);
  if (text.size() >= capacity) return Fail(r, kPathNotFound);
  PutName(r.ds_si, text, capacity);
  r.ax = 0x0100;  // what DOS leaves in AX on success
  Succeed(r);
}

}  // namespace webtrawl::platform
