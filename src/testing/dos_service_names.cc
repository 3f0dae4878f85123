/*
 * Reduces the registers of an INT 21h call to one service number, and tells from that number alone
 * how to print it and which pointers carry a name. The name tests expect ServiceOf's result, so a
 * service split by AL is listed whole: 4300h matches, 43h does not.
 */
#include "testing/dos_service_names.h"

#include <cstdio>

namespace webtrawl::testing {

std::uint16_t ServiceOf(const platform::Regs& r) {
  switch (r.ah()) {
    case 0x43:
    case 0x44:
    case 0x57:
    case 0x71:
      return r.ax;
    default:
      return r.ah();
  }
}

std::string ServiceName(std::uint16_t service) {
  char text[8];
  std::snprintf(text, sizeof text, service > 0xFF ? "%04X" : "%02X", service);
  return text;
}

bool NameAtDsDx(std::uint16_t s) {
  switch (s) {
    case 0x39:
    case 0x3A:
    case 0x3B:
    case 0x3C:
    case 0x3D:
    case 0x41:
    case 0x4300:
    case 0x4301:
    case 0x4E:
    case 0x56:
    case 0x7139:
    case 0x713A:
    case 0x713B:
    case 0x7141:
    case 0x7143:
    case 0x714E:
    case 0x7156:
      return true;
    default:
      return false;
  }
}
bool NameAtDsSi(std::uint16_t s) {
  return s == 0x7160 || s == 0x716C;
}
bool NameAtEsDi(std::uint16_t s) {
  // A rename carries two names, so both its services also answer true for DS:DX.
  return s == 0x56 || s == 0x7156;
}

}  // namespace webtrawl::testing
