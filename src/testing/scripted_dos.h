// A scripted stand-in for the DOS services, for tests of the long-name layer.
//
// Every call is recorded: a copy of the registers as they came in, and the zero-terminated names
// that DS:DX, DS:SI and ES:DI point at for the services that take names. Log() gives each call as
// one line of text, so that a test compares the whole sequence of calls at once:
//
//   716C BX=0020 CX=0000 DX=0001 DI=0000 "a.htm"
//
// that is the service number (AH as two digits, AX as four for the 43xx, 44xx, 57xx and 71xx
// services and for INT 2Fh), the input registers that service reads, and its names in the order
// DS:DX, DS:SI, ES:DI. A write (40h) shows the bytes written in place of a name, 71A7h BL=0 the 8
// bytes of the file time at DS:SI. Bytes outside
// the printable range appear as \r, \n, \t or \xNN.
//
// Answers: a test queues answers per service number (Queue); a queue is used up in order, then
// the service's default (SetDefault) serves, and without one the built-in answer below:
//   INT 2Fh 160Ah    registers unchanged (no Windows: short names)
//   0Eh, 19h         select and report the current drive; drive C (2) at the start
//   30h              version 7.10
//   3Ch, 3Dh, 716Ch  success; AX = the next handle, from 5 upward
//   3Fh              the next bytes of the handle's content (SetContent), at most CX; AX = count
//   40h              all CX bytes taken (see Written); AX = CX
//   4300h, 7143h BL=0  CX = 20h
//   4400h            DX = 80h (a device) for handles 0 to 4, else 0
//   47h, 7147h       an empty directory path
//   4Eh, 714Eh       carry, 2 (nothing found)
//   5700h, 71A7h     CX = DX = 0;  71A6h: a zeroed information buffer
//   7160h            the path given, unchanged; carry, 3 for one over 260 characters
//   the other services of platform/dos_services.h: success, registers unchanged
//   anything else    carry, 7100h (unsupported)
//
// A tree of names (AddFile, AddDir) makes the services that take a name answer from it as the
// POSIX emulation answers for the same tree, in place of the built-in answers: 3Ch, 3Dh, 716Ch
// (open, create or truncate; CX = 1 opened, 2 created, 3 truncated for 716Ch; a directory 5; an
// existing name with action 10h 50h), 4300h and 7143h BL=0 (10h a directory, 20h a file, plus
// 01h read-only), 4Eh and 714Eh (a name without wildcards whole, else the first entry of its
// directory in the order added that matches: MatchShort against the upper-cased name, MatchLong
// against the name; the mask filters as SearchAllows; 714Eh gives search handles from 100h up and
// the short name at 130h). A missing name is 2 when the part before its last "" is a directory
// of the tree (or there is none), else 3; a pattern that matches nothing is 2 in an existing
// directory. With a tree, 3Eh and 71A1h fail with 6 for a handle that is not open. Names are
// relative, "" or "/" between components; times are 0.
#ifndef WEBTRAWL_TESTING_SCRIPTED_DOS_H_
#define WEBTRAWL_TESTING_SCRIPTED_DOS_H_

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_services.h"

namespace webtrawl::testing {

struct Answer {
  bool carry = false;
  std::uint16_t error = 0;  // AX when carry is set
  std::optional<std::uint16_t> ax, bx, cx, dx;
  // Bytes copied to the service's output buffer: 3Fh DS:DX (at most CX bytes; AX = the count
  // unless `ax` is given), 47h and 7147h DS:SI, 4Eh, 714Eh and 7160h ES:DI, 71A6h DS:DX.
  std::optional<std::string> out;
  // For 40h: the number of bytes taken (a short write); all CX bytes when not given.
  std::optional<std::uint16_t> written;
};

Answer Fail(std::uint16_t code);
Answer Unsupported();  // Fail(7100h)
Answer Ok();           // success, registers as they came in
Answer Ax(std::uint16_t ax);
// Success with `text` copied to the service's output buffer (see Answer::out).
Answer Out(std::string text);
// 714Eh success: AX = search handle, the 318-byte find data with attribute, time, size and name.
Answer Found(std::uint16_t search_handle, std::uint8_t attribute, std::uint32_t time,
             std::uint32_t size, std::string_view long_name);
// 4Eh success: the 43-byte DTA (reserved bytes 1 to 21, then attribute, time, size, name).
Answer FoundShort(std::uint8_t attribute, std::uint32_t time, std::uint32_t size,
                  std::string_view name);

struct Call {
  bool int2f = false;
  platform::Regs regs;              // as they came in; the pointers are not valid after the call
  std::string ds_dx, ds_si, es_di;  // names, for the services that take them
  std::string text;                 // the line of Log()
};

class ScriptedDos : public platform::DosServices {
 public:
  void Int21(platform::Regs& r) override;
  void Int2F(platform::Regs& r) override;
  std::string CommandTail() const override { return tail_; }
  std::string EnvironmentBlock() const override { return environment_; }

  // Service numbers as in Log(): 0x3D, 0x716C, 0x4400, 0x160A (INT 2Fh).
  void Queue(std::uint16_t service, Answer answer);
  void SetDefault(std::uint16_t service, Answer answer);
  // INT 2Fh 160Ah answers AX = 0 and BX = `version`: Windows runs.
  void Windows(std::uint16_t version = 0x0400);

  void SetContent(std::uint16_t handle, std::string bytes);
  const std::string& Written(std::uint16_t handle) const;
  void SetTail(std::string tail) { tail_ = std::move(tail); }
  // Builds the environment block from "NAME=value" strings and the program's path.
  void SetEnvironment(const std::vector<std::string>& strings, std::string_view program_path);

  // Adds an entry to the tree (see above); `name` is relative, its directories added first.
  void AddFile(std::string_view name, std::string content, bool read_only = false);
  void AddDir(std::string_view name);

  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<std::string> Log() const;
  void ClearLog() { calls_.clear(); }

 private:
  bool Scripted(std::uint16_t service, platform::Regs& r);
  void BuiltIn(std::uint16_t service, platform::Regs& r);

  struct Entry {
    std::string name;  // relative, "\" between components
    bool dir = false;
    bool read_only = false;
    std::string content;
  };
  // Answers `service` from the tree; false when the tree is empty or the service takes no name.
  bool FromTree(std::uint16_t service, platform::Regs& r);
  Entry* Find(std::string_view name);
  // 2 or 3 for the missing `name`, by the rule above.
  std::uint16_t MissingCode(std::string_view name);
  // 3Ch, 3Dh and (`extended`) 716Ch with `action` on `name`.
  void TreeOpen(platform::Regs& r, const std::string& name, std::uint8_t action, bool extended);
  static std::uint8_t AttributesOf(const Entry& e);
  void TreeFind(platform::Regs& r, bool long_search);

  std::vector<Entry> tree_;
  std::set<std::uint16_t> open_handles_, open_searches_;

  std::map<std::uint16_t, std::deque<Answer>> queues_;
  std::map<std::uint16_t, Answer> defaults_;
  std::map<std::uint16_t, std::string> content_;
  std::map<std::uint16_t, std::size_t> read_pos_;
  std::map<std::uint16_t, std::string> written_;
  std::vector<Call> calls_;
  std::string tail_;
  std::string environment_ = std::string("\0\1\0\0", 4);
  std::uint8_t drive_ = 2;
  std::uint16_t next_handle_ = 5;
};

}  // namespace webtrawl::testing

#endif  // WEBTRAWL_TESTING_SCRIPTED_DOS_H_
