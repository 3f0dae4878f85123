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

}  // namespace webtrawl::testing
