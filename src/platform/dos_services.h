// The DOS services seam. The long-name layer (src/lfn) reaches the platform only through this
// interface, register for register, as it would under DOS: it fills a register block, calls
// Int21 or Int2F, and reads the registers back. An error comes back with the carry flag set and
// the DOS error code in AX; a service that does not exist answers carry with AX = 7100h.
//
// Segment:offset operands are plain pointers. Names are zero-terminated byte strings. The layouts
// of the find records, the file information and the path buffers are in platform/dos_layouts.h, the
// error codes in platform/dos_errors.h.
//
// The services and their operands (AH, or AX where four digits are given):
//   0Eh DL=drive (0 = A)                     select drive; AL = number of drives
//   19h                                      AL = current drive (0 = A)
//   30h                                      AL = major, AH = minor version
//   39h, 3Ah, 3Bh  DS:DX=path                make, remove, change directory
//   3Ch CX=attributes DS:DX=name             create or truncate; AX = handle
//   3Dh AL=access DS:DX=name                 open; AX = handle
//   3Eh BX=handle                            close
//   3Fh BX=handle CX=count DS:DX=buffer      read; AX = bytes read
//   40h BX=handle CX=count DS:DX=buffer      write; AX = bytes written
//   41h DS:DX=name                           erase
//   42h AL=origin BX=handle CX:DX=offset     seek; DX:AX = new position
//   4300h, 4301h DS:DX=name CX=attributes    get (CX), set attributes
//   4400h BX=handle                          device information; DX = flags (80h: a device)
//   47h DL=drive (0 = current) DS:SI=64 bytes  current directory, without drive and first "\"
//   4Eh CX=attribute mask DS:DX=name ES:DI=43-byte DTA
//                                            find first; the DTA as DOS fills it: 21 reserved
//                                            bytes, attribute at 21, time at 22, date at 24,
//                                            size at 26, name (8.3, zero-terminated) at 30.
//                                            (Under DOS the DTA is set with 1Ah; here ES:DI
//                                            names it.)
//   56h DS:DX=old name ES:DI=new name        rename
//   5700h, 5701h BX=handle                   get, set time (CX) and date (DX)
//   7139h, 713Ah, 713Bh DS:DX=path           long-name make, remove, change directory
//   7141h DS:DX=name SI=0                    long-name erase
//   7143h BL=0/1/3 DS:DX=name                get (CX) or set (CX) attributes; 3: set the
//                                            last-write date (DI) and time (CX)
//   7147h DL=drive DS:SI=buffer              long-name current directory
//   714Eh CL=mask CH=required SI=1 DS:DX=name ES:DI=318-byte find data
//                                            find first; AX = search handle; find data:
//                                            attribute at 0, last-write time at 14h, size (low)
//                                            at 20h, long name at 2Ch, short name at 130h
//   7156h DS:DX=old name ES:DI=new name      long-name rename
//   7160h CL=0/1/2 CH=0 DS:SI=path ES:DI=261-byte buffer
//                                            full, short or long form of a path
//   716Ch BX=access and sharing CX=attributes DX=action DS:SI=name
//                                            extended open or create; AX = handle
//   71A1h BX=search handle                   close a long-name search
//   71A6h BX=handle DS:DX=52-byte buffer     file information (last-write time at 14h)
//   71A7h BL=0 DS:SI=8-byte file time        file time to DOS time (CX) and date (DX)
//   INT 2Fh AX=160Ah                         AX = 0 and BX = version when Windows runs
#ifndef WEBTRAWL_PLATFORM_DOS_SERVICES_H_
#define WEBTRAWL_PLATFORM_DOS_SERVICES_H_

#include <cstdint>
#include <memory>
#include <string>

#include "platform/dos_errors.h"

namespace webtrawl::platform {

struct Regs {
  std::uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0;
  bool carry = false;
  void* ds_dx = nullptr;
  void* ds_si = nullptr;
  void* es_di = nullptr;

  std::uint8_t ah() const { return static_cast<std::uint8_t>(ax >> 8); }
  std::uint8_t al() const { return static_cast<std::uint8_t>(ax); }
  std::uint8_t bl() const { return static_cast<std::uint8_t>(bx); }
  std::uint8_t bh() const { return static_cast<std::uint8_t>(bx >> 8); }
  std::uint8_t cl() const { return static_cast<std::uint8_t>(cx); }
  std::uint8_t ch() const { return static_cast<std::uint8_t>(cx >> 8); }
  std::uint8_t dl() const { return static_cast<std::uint8_t>(dx); }
  void set_ah(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0x00FF) | (v << 8)); }
  void set_al(std::uint8_t v) { ax = static_cast<std::uint16_t>((ax & 0xFF00) | v); }
  void set_bl(std::uint8_t v) { bx = static_cast<std::uint16_t>((bx & 0xFF00) | v); }
  void set_cl(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0xFF00) | v); }
  void set_ch(std::uint8_t v) { cx = static_cast<std::uint16_t>((cx & 0x00FF) | (v << 8)); }
  void set_dl(std::uint8_t v) { dx = static_cast<std::uint16_t>((dx & 0xFF00) | v); }
};

class DosServices {
 public:
  virtual ~DosServices() = default;
  virtual void Int21(Regs& r) = 0;
  virtual void Int2F(Regs& r) = 0;
  // The command tail of the program segment prefix, without its length byte.
  virtual std::string CommandTail() const = 0;
  // The environment block: zero-terminated "NAME=value" strings, an empty string, a 16-bit count
  // (1, low byte first) and the program's own path, zero-terminated.
  virtual std::string EnvironmentBlock() const = 0;
  // Beyond the services: services of their own for another thread, which answer every call as
  // these would (the same files, the same settings), with handles and searches apart from these.
  // Null where there are none (the default): the caller then makes every call here. Safe to call
  // while no other thread uses these.
  virtual std::unique_ptr<DosServices> ForAnotherThread() const { return nullptr; }
};

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_DOS_SERVICES_H_
