/*
 * Answers DOS calls from a script, an in-memory file tree and fixed replies, and keeps a text line
 * of each call for the test to compare. An INT 21h call is logged first, then offered to Scripted,
 * FromTree and BuiltIn in that order, and the first that takes it settles the registers. An INT
 * 2Fh call is logged and then offered to the script alone. Opening a file of the tree copies its
 * bytes under a new handle, so that later reads and writes go by handle and no longer touch the
 * tree.
 */
#include "testing/scripted_dos.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "common/short_string.h"
#include "platform/dos_layouts.h"
#include "platform/dos_path.h"
#include "platform/short_names.h"
#include "testing/dos_service_names.h"

namespace webtrawl::testing {
namespace {

using platform::Regs;

enum Reg { kAL, kBL, kDL, kBX, kCX, kDX, kSI, kDI };

// The input registers that each service reads, for the log line. Unknown services show all.
std::vector<Reg> InputsOf(std::uint16_t service) {
  // An empty list leaves the log line with the service and whatever names or bytes Int21 adds. The
  // order inside a list is the order in the line.
  switch (service) {
    case 0x0E:
    case 0x47:
    case 0x7147:
      return {kDL};
    case 0x19:
    case 0x30:
    case 0x39:
    case 0x3A:
    case 0x3B:
    case 0x41:
    case 0x4300:
    case 0x56:
    case 0x7139:
    case 0x713A:
    case 0x713B:
    case 0x7156:
    case 0x160A:
      return {};
    case 0x3C:
    case 0x4301:
    case 0x4E:
    case 0x7160:
      return {kCX};
    case 0x3D:
      return {kAL};
    case 0x3E:
    case 0x4400:
    case 0x5700:
    case 0x71A1:
    case 0x71A6:
      return {kBX};
    case 0x3F:
    case 0x40:
      return {kBX, kCX};
    case 0x42:
      return {kAL, kBX, kCX, kDX};
    case 0x5701:
      return {kBX, kCX, kDX};
    case 0x7141:
      return {kSI};
    case 0x7143:
      return {kBL, kCX, kDI};
    case 0x714E:
      return {kCX, kSI};
    case 0x716C:
      return {kBX, kCX, kDX, kDI};
    case 0x71A7:
      return {kBL};
    default:
      return {kBX, kCX, kDX, kSI, kDI};
  }
}

// `digits` is the least width: Hex(0x3F, 4) gives "003F". The buffer holds seven digits and the
// zero, enough for the 16-bit values passed here.
std::string Hex(unsigned value, int digits) {
  char buf[8];
  std::snprintf(buf, sizeof buf, "%0*X", digits, value);
  return buf;
}

// Keeps any bytes on one line of printable ASCII: CR LF becomes the four characters \r\n, and byte
// E9h becomes \xE9.
std::string Quoted(std::string_view bytes) {
  std::string out = "\"";
  for (char ch : bytes) {
    // Where char is signed, byte E9h would otherwise reach Hex as a large value with leading F
    // digits.
    const auto c = static_cast<unsigned char>(ch);
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += ch;
    } else if (c < 0x20 || c >= 0x7F) {
      out += "\\x" + Hex(c, 2);
    } else {
      out += ch;
    }
  }
  return out + "\"";
}

std::string RegText(const Regs& r, Reg reg) {
  switch (reg) {
    case kAL:
      return "AL=" + Hex(r.al(), 2);
    case kBL:
      return "BL=" + Hex(r.bl(), 2);
    case kDL:
      return "DL=" + Hex(r.dl(), 2);
    case kBX:
      return "BX=" + Hex(r.bx, 4);
    case kCX:
      return "CX=" + Hex(r.cx, 4);
    case kDX:
      return "DX=" + Hex(r.dx, 4);
    case kSI:
      return "SI=" + Hex(r.si, 4);
    case kDI:
      return "DI=" + Hex(r.di, 4);
  }
  return {};
}

// Null gives the empty string, so a call without a name can still be logged. Any other pointer
// must lead to a zero byte.
std::string ZeroTerminated(const void* p) {
  return p ? std::string(static_cast<const char*>(p)) : std::string();
}

// Adds no terminator and does not know the size of the target, which must hold all of `bytes`.
void CopyOut(void* to, std::string_view bytes) {
  if (to) std::memcpy(to, bytes.data(), bytes.size());
}

void CopyZeroTerminated(void* to, std::string_view text) {
  if (!to) return;
  std::memcpy(to, text.data(), text.size());
  static_cast<char*>(to)[text.size()] = '\0';
}

// `name` with "\" between its components and without separators at its end.
std::string Normal(std::string_view name) {
  // Gives the tree one spelling for each path: "C:/A/" becomes "C:\A". Letter case is kept, and
  // "\" alone becomes the empty name.
  std::string out(name);
  std::replace(out.begin(), out.end(), '/', '\\');
  while (!out.empty() && out.back() == '\\') out.pop_back();
  return out;
}

// The part of a normal name before its last "\"; npos when it has none.
std::size_t LastSeparator(std::string_view name) {
  return name.rfind('\\');
}

bool HasWildcards(std::string_view name) {
  return name.find_first_of("*?") != std::string_view::npos;
}

}  // namespace

Answer Fail(std::uint16_t code) {
  Answer a;
  a.carry = true;
  a.error = code;
  return a;
}

Answer Unsupported() {
  return Fail(platform::kUnsupported);
}

Answer Ok() {
  return Answer{};
}

Answer Ax(std::uint16_t ax) {
  Answer a;
  a.ax = ax;
  return a;
}

// The service that takes the answer settles where the bytes go (see Scripted): DS:DX, DS:SI or
// ES:DI.
Answer Out(std::string text) {
  Answer a;
  a.out = std::move(text);
  return a;
}

Answer Found(std::uint16_t search_handle, std::uint8_t attribute, std::uint32_t time,
             std::uint32_t size, std::string_view long_name) {
  namespace find_data = platform::find_data;
  // Starts as zeros, so the fields not filled below, the short name among them, read as zero or
  // empty.
  std::string data(find_data::kSize, '\0');
  data[find_data::kAttributes] = static_cast<char>(attribute);
  platform::Put32(data.data() + find_data::kLastWriteTime, time);
  platform::Put32(data.data() + find_data::kSizeLow, size);
  // A longer name is cut so that one zero byte of the field is left to end it.
  const std::size_t n = std::min(long_name.size(), find_data::kLongNameField - 1);
  data.replace(find_data::kLongName, n, long_name.substr(0, n));
  Answer a = Ax(search_handle);
  a.out = data;
  return a;
}

Answer FoundShort(std::uint8_t attribute, std::uint32_t time, std::uint32_t size,
                  std::string_view name) {
  namespace dta = platform::dta;
  std::string area(dta::kSize, '\0');
  // The reserved bytes hold 1, 2, 3 and so on, which tells them from an area that was only zeroed.
  for (std::size_t i = 0; i < dta::kReserved; ++i) area[i] = static_cast<char>(i + 1);
  area[dta::kAttribute] = static_cast<char>(attribute);
  platform::Put32(area.data() + dta::kTime, time);
  platform::Put32(area.data() + dta::kFileSize, size);
  const std::size_t n = std::min(name.size(), dta::kNameLength);
  area.replace(dta::kName, n, name.substr(0, n));
  Answer a;
  a.out = area;
  return a;
}

// Each call of the service uses up one queued answer, oldest first. When none is left the default
// answers, if there is one.
void ScriptedDos::Queue(std::uint16_t service, Answer answer) {
  queues_[service].push_back(std::move(answer));
}

// Is not used up by calls, and hides the tree and the built-in reply for this service until
// another default replaces it.
void ScriptedDos::SetDefault(std::uint16_t service, Answer answer) {
  defaults_[service] = std::move(answer);
}

// Int2F looks its answers up by the whole of AX. Without this script the call returns with AX
// still 160Ah; with it, AX is 0 and BX holds the version.
void ScriptedDos::Windows(std::uint16_t version) {
  Answer a = Ax(0);
  a.bx = version;
  SetDefault(0x160A, a);
}

void ScriptedDos::SetContent(std::uint16_t handle, std::string bytes) {
  content_[handle] = std::move(bytes);
  // The position must go back with the new bytes: one left beyond their end would make the
  // subtraction in BuiltIn's read wrap around.
  read_pos_[handle] = 0;
}

const std::string& ScriptedDos::Written(std::uint16_t handle) const {
  // The function returns a reference, so the empty result has to outlive the call.
  static const std::string kNone;
  auto it = written_.find(handle);
  return it == written_.end() ? kNone : it->second;
}

void ScriptedDos::SetEnvironment(const std::vector<std::string>& strings,
                                 std::string_view program_path) {
  environment_.clear();
  for (const std::string& s : strings) {
    environment_ += s;
    environment_ += '\0';
  }
  // This zero ends the list of strings. After it come the word 0001h, low byte first, and the
  // program's path with its own zero: for "A=1" and path "P" the bytes are A=1, 0, 0, 1, 0, P, 0.
  environment_ += '\0';
  // The length is given because a string made from the literal alone would stop at its zero byte.
  environment_ += std::string("\1\0", 2);
  environment_ += program_path;
  environment_ += '\0';
}

std::vector<std::string> ScriptedDos::Log() const {
  std::vector<std::string> lines;
  for (const Call& c : calls_) lines.push_back(c.text);
  return lines;
}

void ScriptedDos::Int2F(Regs& r) {
  Call call;
  call.int2f = true;
  call.regs = r;
  call.text = Hex(r.ax, 4);
  calls_.push_back(call);
  Scripted(r.ax, r);  // without a script: registers unchanged
}

void ScriptedDos::Int21(Regs& r) {
  const std::uint16_t service = ServiceOf(r);
  Call call;
  // Registers and names are copied before the call is answered, since the answer may overwrite the
  // registers and the caller's buffers.
  call.regs = r;
  call.text = Hex(service, service > 0xFF ? 4 : 2);
  for (Reg reg : InputsOf(service)) call.text += " " + RegText(r, reg);
  if (NameAtDsDx(service)) call.ds_dx = ZeroTerminated(r.ds_dx);
  if (NameAtDsSi(service)) call.ds_si = ZeroTerminated(r.ds_si);
  if (NameAtEsDi(service)) call.es_di = ZeroTerminated(r.es_di);
  if (NameAtDsDx(service)) call.text += " " + Quoted(call.ds_dx);
  if (NameAtDsSi(service)) call.text += " " + Quoted(call.ds_si);
  if (NameAtEsDi(service)) call.text += " " + Quoted(call.es_di);
  // These eight bytes are a binary file time, which may hold zeros, so the length is fixed.
  if (service == 0x71A7 && r.bl() == 0 && r.ds_si)
    call.text += " " + Quoted(std::string_view(static_cast<const char*>(r.ds_si), 8));
  // The length comes from CX, as written data has no terminator. CR LF written to handle 1 ends
  // the line with BX=0001 CX=0002 "\r\n".
  if (service == 0x40 && r.ds_dx)
    call.text += " " + Quoted(std::string_view(static_cast<const char*>(r.ds_dx), r.cx));
  calls_.push_back(call);
  // Scripted and FromTree return false only before they change a register, so the next one still
  // sees the caller's input.
  if (!Scripted(service, r) && !FromTree(service, r)) BuiltIn(service, r);
}

bool ScriptedDos::Scripted(std::uint16_t service, Regs& r) {
  Answer a;
  auto q = queues_.find(service);
  if (q != queues_.end() && !q->second.empty()) {
    a = q->second.front();
    q->second.pop_front();
  } else if (auto d = defaults_.find(service); d != defaults_.end()) {
    a = d->second;
  } else {
    return false;
  }
  // A scripted failure has no other effect: nothing is copied out, and a failed write stores no
  // bytes.
  if (a.carry) {
    r.carry = true;
    r.ax = a.error;
    return true;
  }
  // The steps below take pointers, counts and the handle from this copy, because `r` is being
  // filled with results.
  const Regs in = r;
  r.carry = false;
  if (a.out) {
    switch (service) {
      case 0x3F: {
        std::string_view bytes = *a.out;
        // Bytes beyond CX are dropped, not kept for the next read: a 10-byte answer to a read of 4
        // gives 4 bytes, and the next call takes the next answer.
        bytes = bytes.substr(0, in.cx);
        CopyOut(in.ds_dx, bytes);
        r.ax = static_cast<std::uint16_t>(bytes.size());
        break;
      }
      case 0x47:
      case 0x7147:
        CopyZeroTerminated(in.ds_si, *a.out);
        break;
      case 0x7160:
        CopyZeroTerminated(in.es_di, *a.out);
        break;
      case 0x71A6:
        CopyOut(in.ds_dx, *a.out);
        break;
      default:
        CopyOut(in.es_di, *a.out);
        break;
    }
  }
  // A scripted write still stores its bytes. With CX = 10 and `written` = 4, four bytes are kept
  // and AX is 4; a value above CX counts as CX.
  if (service == 0x40 && in.ds_dx) {
    const std::uint16_t n = std::min(a.written.value_or(in.cx), in.cx);
    written_[in.bx].append(static_cast<const char*>(in.ds_dx), n);
    r.ax = n;
  }
  // Registers named by the script come last, so they win over the counts set above.
  if (a.ax) r.ax = *a.ax;
  if (a.bx) r.bx = *a.bx;
  if (a.cx) r.cx = *a.cx;
  if (a.dx) r.dx = *a.dx;
  return true;
}

void ScriptedDos::BuiltIn(std::uint16_t service, Regs& r) {
  r.carry = false;
  switch (service) {
    case 0x0E:
      // 0 is A: and 25 is Z:. A higher number leaves the current drive alone, and the call still
      // reports 26 drives.
      if (r.dl() < 26) drive_ = r.dl();
      r.set_al(26);
      return;
    case 0x19:
      r.set_al(drive_);
      return;
    case 0x30:
      // AL holds the major version and AH the minor one: 7 and 10, DOS 7.10.
      r.ax = 0x0A07;
      return;
    case 0x3C:
    case 0x3D:
    case 0x716C:
      // Any name opens here. The handle reads as an empty file unless the test gives its number
      // content through SetContent.
      r.ax = next_handle_++;
      return;
    case 0x3F: {
      // The lookups create an empty content and position 0 for an unknown handle, so its first
      // read returns 0 bytes, the end of the file.
      const std::string& bytes = content_[r.bx];
      std::size_t& pos = read_pos_[r.bx];
      // With 10 bytes of content, a position of 8 and CX = 4 this gives 2, and the read after it
      // gives 0.
      const std::size_t n = std::min<std::size_t>(r.cx, bytes.size() - pos);
      CopyOut(r.ds_dx, std::string_view(bytes).substr(pos, n));
      pos += n;
      r.ax = static_cast<std::uint16_t>(n);
      return;
    }
    case 0x40:
      if (r.ds_dx) written_[r.bx].append(static_cast<const char*>(r.ds_dx), r.cx);
      r.ax = r.cx;
      return;
    case 0x4300:
      // The archive bit alone: whatever the name, it passes for an ordinary file.
      r.cx = 0x20;
      return;
    case 0x7143:
      if (r.bl() == 0) r.cx = 0x20;
      return;
    case 0x4400:
      // Bit 7 of DX marks a device, so the five standard handles answer as devices and the others
      // as disk files.
      r.dx = r.bx < 5 ? 0x80 : 0;
      return;
    case 0x47:
    case 0x7147:
      // DOS gives the current directory without its drive and leading backslash, so the empty text
      // is the root.
      CopyZeroTerminated(r.ds_si, "");
      return;
    case 0x4E:
    case 0x714E:
      r.carry = true;
      r.ax = platform::kFileNotFound;
      return;
    case 0x5700:
    case 0x71A7:
      r.cx = r.dx = 0;
      return;
    case 0x71A6:
      CopyOut(r.ds_dx, std::string(platform::file_info::kSize, '\0'));
      return;
    case 0x7160: {
      // The answer has to fit the 261 bytes at ES:DI, as on the platform.
      const std::string path = ZeroTerminated(r.ds_si);
      // The size does not count the closing zero: 260 characters just fit, 261 do not.
      if (path.size() >= platform::kPathBuffer) {
        r.carry = true;
        r.ax = platform::kPathNotFound;
        return;
      }
      CopyZeroTerminated(r.es_di, path);
      return;
    }
    case 0x39:
    case 0x3A:
    case 0x3B:
    case 0x3E:
    case 0x41:
    case 0x42:
    case 0x4301:
    case 0x56:
    case 0x5701:
    case 0x7139:
    case 0x713A:
    case 0x713B:
    case 0x7141:
    case 0x7156:
    case 0x71A1:
      return;
    default:
      r.carry = true;
      r.ax = platform::kUnsupported;
      return;
  }
}

void ScriptedDos::AddDir(std::string_view name) {
  const std::string n = Normal(name);
  // Also ends the recursion below: "C:\A\B" adds "C:", then "C:\A", then itself. A name already in
  // the tree is left as it is.
  if (n.empty() || Find(n) != nullptr) return;
  if (const std::size_t sep = LastSeparator(n); sep != std::string::npos) AddDir(n.substr(0, sep));
  tree_.push_back(Entry{n, true, false, {}});
}

void ScriptedDos::AddFile(std::string_view name, std::string content, bool read_only) {
  const std::string n = Normal(name);
  if (const std::size_t sep = LastSeparator(n); sep != std::string::npos) AddDir(n.substr(0, sep));
  // Replacing the entry in its place keeps its turn in wildcard searches, which take the first
  // match.
  if (Entry* e = Find(n)) {
    *e = Entry{n, false, read_only, std::move(content)};
    return;
  }
  tree_.push_back(Entry{n, false, read_only, std::move(content)});
}

ScriptedDos::Entry* ScriptedDos::Find(std::string_view name) {
  // The comparison is exact, letter case included, so `name` must be in the form that Normal
  // gives.
  for (Entry& e : tree_) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

std::uint8_t ScriptedDos::AttributesOf(const Entry& e) {
  return static_cast<std::uint8_t>((e.dir ? 0x10 : 0x20) | (e.read_only ? 0x01 : 0));
}

std::uint16_t ScriptedDos::MissingCode(std::string_view name) {
  // As the platform: a name that holds a control character names no file.
  if (platform::HasControlCharacter(name)) return platform::kFileNotFound;
  // With only the directory "C:\A" in the tree, "C:\A\X" is a file not found, while "C:\B\X" is a
  // path not found.
  const std::size_t sep = LastSeparator(name);
  if (sep == std::string_view::npos) return platform::kFileNotFound;
  const Entry* parent = Find(name.substr(0, sep));
  return parent != nullptr && parent->dir ? platform::kFileNotFound : platform::kPathNotFound;
}

bool ScriptedDos::FromTree(std::uint16_t service, Regs& r) {
  // Without entries every service falls to BuiltIn. The first AddDir or AddFile hands opens,
  // attribute queries and searches to the tree.
  if (tree_.empty()) return false;
  switch (service) {
    case 0x3C:
      // The action is in the bits of 716Ch: 10h creates a missing file and 02h empties an existing
      // one. 3Dh passes 01h, which opens an existing file only.
      TreeOpen(r, ZeroTerminated(r.ds_dx), 0x12, false);
      return true;
    case 0x3D:
      TreeOpen(r, ZeroTerminated(r.ds_dx), 0x01, false);
      return true;
    case 0x716C:
      TreeOpen(r, ZeroTerminated(r.ds_si), r.dl(), true);
      return true;
    case 0x3E:
      // Handles 0 to 4 close without error however often. Any other must come from TreeOpen and
      // closes once.
      if (r.bx >= 5 && open_handles_.erase(r.bx) == 0) {
        r.carry = true;
        r.ax = platform::kBadHandle;
        return true;
      }
      r.carry = false;
      return true;
    case 0x4300:
    case 0x7143: {
      // Only the query is answered from the tree. The other sub-functions go on to BuiltIn, which
      // reports success and changes no entry.
      if (service == 0x7143 && r.bl() != 0) return false;
      const std::string name = Normal(ZeroTerminated(r.ds_dx));
      const Entry* e = Find(name);
      r.carry = e == nullptr;
      if (e == nullptr) {
        r.ax = MissingCode(name);
        return true;
      }
      r.cx = AttributesOf(*e);
      return true;
    }
    case 0x4E:
    case 0x714E:
      TreeFind(r, service == 0x714E);
      return true;
    case 0x71A1:
      // Nothing erased means that the search was never opened or is already closed.
      r.carry = open_searches_.erase(r.bx) == 0;
      if (r.carry) r.ax = platform::kBadHandle;
      return true;
    default:
      return false;
  }
}

void ScriptedDos::TreeOpen(Regs& r, const std::string& given, std::uint8_t action, bool extended) {
  const std::string name = Normal(given);
  Entry* e = Find(name);
  auto fail = [&r](std::uint16_t code) {
    r.carry = true;
    r.ax = code;
  };
  // What was done, for CX of 716Ch: 1 opened, 2 created, 3 emptied.
  std::uint16_t taken = 1;
  // Has to come before the creation below: MissingCode gives such a name the very code that lets a
  // file be created.
  if (platform::HasControlCharacter(name)) return fail(platform::kFileNotFound);
  if (e != nullptr && e->dir) return fail(platform::kAccessDenied);
  if (e != nullptr) {
    if ((action & 0x03) == 0) return fail(platform::kFileExists);
    if ((action & 0x02) != 0) {
      e->content.clear();
      taken = 3;
    }
  } else {
    const std::uint16_t code = MissingCode(name);
    // A new file needs its directory in the tree. A missing one gives kPathNotFound, which stops
    // the call even when creation is asked for.
    if ((action & 0x10) == 0 || code != platform::kFileNotFound) return fail(code);
    tree_.push_back(Entry{name, false, false, {}});
    e = &tree_.back();
    taken = 2;
  }
  const std::uint16_t handle = next_handle_++;
  // The handle reads a copy made now. Writes to it are kept under the handle, so opening the file
  // again shows the tree's content, not what was written.
  SetContent(handle, e->content);
  open_handles_.insert(handle);
  r.carry = false;
  r.ax = handle;
  if (extended) r.cx = taken;
}

void ScriptedDos::TreeFind(Regs& r, bool long_search) {
  const std::string given = ZeroTerminated(r.ds_dx);
  const std::string name = Normal(given);
  // Looks at the name as given, since Normal has removed the separator at its end.
  const bool names_a_directory = !given.empty() && (given.back() == '\\' || given.back() == '/');
  // CL holds the attributes that the search accepts; CH, in a long search only, those that an
  // entry must have.
  const std::uint8_t mask = r.cl();
  const std::uint8_t required = long_search ? r.ch() : 0;
  const std::size_t sep = LastSeparator(name);
  const std::string dir = sep == std::string::npos ? "" : name.substr(0, sep);
  const std::string pattern = sep == std::string::npos ? name : name.substr(sep + 1);
  auto fail = [&r](std::uint16_t code) {
    r.carry = true;
    r.ax = code;
  };
  const Entry* found = nullptr;
  if (!HasWildcards(pattern)) {
    found = Find(name);
    if (found == nullptr)
      return fail(names_a_directory ? platform::kPathNotFound : MissingCode(name));
    if (names_a_directory && !found->dir) return fail(platform::kPathNotFound);
  } else {
    if (!dir.empty() && (Find(dir) == nullptr || !Find(dir)->dir)) {
      return fail(platform::kPathNotFound);
    }
    // Only entries directly in `dir` count: for "C:\*.*" the file "C:\A\B.HTM" lies in "C:\A" and
    // is passed over.
    for (const Entry& e : tree_) {
      const std::size_t at = LastSeparator(e.name);
      const std::string entry_dir = at == std::string::npos ? "" : e.name.substr(0, at);
      const std::string leaf = at == std::string::npos ? e.name : e.name.substr(at + 1);
      const std::uint8_t attributes = AttributesOf(e);
      if (entry_dir == dir &&
          (long_search ? platform::MatchLong(pattern, leaf)
                       : platform::MatchShort(pattern, UpStr(leaf))) &&
          platform::SearchAllows(attributes, mask, required)) {
        found = &e;
        break;
      }
    }
    if (found == nullptr) return fail(platform::kFileNotFound);
  }
  const std::uint8_t attributes = AttributesOf(*found);
  // For a name without wildcards this is the first test of its attributes; a wildcard match has
  // already passed it.
  if (!platform::SearchAllows(attributes, mask, required)) return fail(platform::kFileNotFound);
  const std::size_t at = LastSeparator(found->name);
  const std::string leaf = at == std::string::npos ? found->name : found->name.substr(at + 1);
  const auto size = static_cast<std::uint32_t>(found->content.size());
  r.carry = false;
  if (!long_search) {
    CopyOut(r.es_di, *FoundShort(attributes, 0, size, UpStr(leaf)).out);
    return;
  }
  // Takes the lowest number from 100h that no open search holds, so one freed by 71A1h is given
  // out again.
  std::uint16_t handle = 0x100;
  while (open_searches_.count(handle) != 0) ++handle;
  open_searches_.insert(handle);
  std::string data = *Found(handle, attributes, 0, size, leaf).out;
  // The short name is the long one in upper case, cut to leave room for its zero; no numbered
  // alias is made.
  const std::string short_name = UpStr(leaf).substr(0, platform::find_data::kShortNameField - 1);
  data.replace(platform::find_data::kShortName, short_name.size(), short_name);
  CopyOut(r.es_di, data);
  r.ax = handle;
}

}  // namespace webtrawl::testing
