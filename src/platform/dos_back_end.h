// What every back end of the DOS services shares: the reading of the registers that picks a
// service (AH, then AL, BL or CL where a function has sub-functions), the answers that need no
// system at all, the command tail and environment block, and the search handles of 714Eh.
//
// A back end derives from DosBackEnd and supplies one handler a service; Int21 calls the handler
// that the registers name, and answers carry with AX = 7100h for anything else. A new service
// is added here, in the dispatch and as a handler, and every back end then has to supply it.
// The handlers get the registers as the caller filled them; those that serve more than one
// function get the function's own number (`op`) or what tells the variants apart.
#ifndef WEBTRAWL_PLATFORM_DOS_BACK_END_H_
#define WEBTRAWL_PLATFORM_DOS_BACK_END_H_

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "platform/dos_errors.h"
#include "platform/dos_layouts.h"
#include "platform/dos_services.h"
#include "platform/output_name.h"

namespace webtrawl::platform {

inline void Fail(Regs& r, std::uint16_t code) {
  r.carry = true;
  r.ax = code;
}

inline void Succeed(Regs& r) {
  r.carry = false;
}

// 42h: the distance in CX:DX, unsigned when counted from the start (AL = 0), signed from the
// current place or the end.
inline std::int64_t SeekDistance(const Regs& r) {
  const std::uint32_t raw = (static_cast<std::uint32_t>(r.cx) << 16) | r.dx;
  return r.al() == 0 ? static_cast<std::int64_t>(raw)
                     : static_cast<std::int64_t>(static_cast<std::int32_t>(raw));
}

// 42h: the place reached, in DX:AX (its low 32 bits: DOS has no more).
inline void AnswerPlace(Regs& r, std::int64_t at) {
  r.ax = static_cast<std::uint16_t>(at);
  r.dx = static_cast<std::uint16_t>(static_cast<std::uint64_t>(at) >> 16);
  Succeed(r);
}

// 71A7h: BL = 0 turns the 64-bit file time at DS:SI into a DOS date (DX), time (CX) and
// centiseconds (BH); BL = 1 turns DX, CX and BH back into a file time at ES:DI. `to_stamp`
// gives a stamp (date, time, centiseconds) of a file time; `to_file_time` the file time of a
// date, time and centiseconds.
template <class ToStamp, class ToFileTime>
void ConvertFileTime(Regs& r, ToStamp to_stamp, ToFileTime to_file_time) {
  if (r.bl() == 0) {
    if (r.ds_si == nullptr) return Fail(r, kAccessDenied);
    const auto stamp = to_stamp(Get64(r.ds_si));
    r.cx = stamp.time;
    r.dx = stamp.date;
    r.bx = static_cast<std::uint16_t>((r.bx & 0x00FF) | (stamp.centiseconds << 8));
    return Succeed(r);
  }
  if (r.es_di == nullptr) return Fail(r, kAccessDenied);
  Put64(r.es_di, to_file_time(r.dx, r.cx, r.bh()));
  Succeed(r);
}

class DosBackEnd : public DosServices {
 public:
  // 30h gives version 7.10 and INT 2Fh 160Ah says that Windows runs with long names, whatever
  // the system below.
  void Int21(Regs& r) override;
  void Int2F(Regs& r) override;
  std::string CommandTail() const override;
  std::string EnvironmentBlock() const override;

  // The page test of the output rule (output_name.h) that a create applies before it empties an
  // existing file (3Ch, 716Ch with action 02h): a name the rule refuses fails with 5 and is left
  // as it was. Null, the default, takes no name for a page; the hard-link rule holds either way.
  void set_page_test(PageTest is_page) { page_test_ = is_page; }
  PageTest page_test() const { return page_test_; }

 protected:
  // The file open actions of 716Ch's DX, as DOS combines them.
  static constexpr int kActionOpen = 0x01, kActionTruncate = 0x02, kActionCreate = 0x10;

  DosBackEnd() = default;

  // The command tail, and the environment made of the variables added in order and then the
  // program's own path.
  void SetCommandTail(std::string tail);
  void AddVariable(std::string_view entry);
  void EndEnvironment(std::string_view program_path);

  // The answer of a search (714Eh) that found its entry: it takes the lowest free search handle
  // from 100h up (4 when every one is taken, and then nothing is filled), fills the find data
  // through `fill`, and gives the handle in AX and 0 in CX.
  template <class Fill>
  void AnswerSearch(Regs& r, Fill fill) {
    const std::uint16_t handle = TakeSearchHandle();
    if (handle == 0) return Fail(r, kTooManyOpenFiles);
    fill();
    r.ax = handle;
    r.cx = 0;
    Succeed(r);
  }

  PageTest page_test_ = nullptr;

  // 0Eh, 19h.
  virtual void SelectDrive(Regs& r) = 0;
  virtual void CurrentDrive(Regs& r) = 0;
  // 3Ch, 3Dh and 716Ch: the name, access (0 read, 1 write, 2 both), action and attributes.
  virtual void Open(Regs& r, const void* name, int access, int action,
                    std::uint16_t attributes) = 0;
  virtual void Close(Regs& r) = 0;              // 3Eh
  virtual void Read(Regs& r) = 0;               // 3Fh
  virtual void Write(Regs& r) = 0;              // 40h
  virtual void Seek(Regs& r) = 0;               // 42h
  virtual void DeviceInfo(Regs& r) = 0;         // 4400h
  virtual void HandleTime(Regs& r) = 0;         // 5700h, 5701h
  virtual void HandleInfo(Regs& r) = 0;         // 71A6h
  virtual void FileTimeConvert(Regs& r) = 0;    // 71A7h BL = 0 or 1
  virtual void Erase(Regs& r) = 0;              // 41h, 7141h
  virtual void Rename(Regs& r) = 0;             // 56h, 7156h
  virtual void Directory(Regs& r, int op) = 0;  // op 39h, 3Ah or 3Bh, short or long
  // 47h (short form) and 7147h (long form).
  virtual void CurrentDir(Regs& r, bool long_form) = 0;
  // 4300h, 4301h (op 0, 1) and 7143h (op BL: 0, 1, 3, 4).
  virtual void Attributes(Regs& r, int op) = 0;
  virtual void FindShort(Regs& r) = 0;  // 4Eh
  virtual void FindLong(Regs& r) = 0;   // 714Eh
  virtual void PathForm(Regs& r) = 0;   // 7160h CL = 0, 1 or 2

 private:
  void LongNameService(Regs& r);
  void CloseSearch(Regs& r);  // 71A1h
  // The lowest free search handle, now taken; 0 when every one is taken.
  std::uint16_t TakeSearchHandle();

  std::string tail_;
  std::string environment_block_;
  std::set<std::uint16_t> searches_;
};

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_DOS_BACK_END_H_
