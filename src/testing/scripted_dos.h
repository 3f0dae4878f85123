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
#ifndef WEBTRAWL_TESTING_SCRIPTED_DOS_H_
#define WEBTRAWL_TESTING_SCRIPTED_DOS_H_

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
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

  const std::vector<Call>& Calls() const { return calls_; }
  std::vector<std::string> Log() const;
  void ClearLog() { calls_.clear(); }

 private:
  bool Scripted(std::uint16_t service, platform::Regs& r);
  void BuiltIn(std::uint16_t service, platform::Regs& r);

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
