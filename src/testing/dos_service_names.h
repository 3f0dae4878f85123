// How the test platforms name a DOS call: by its service number, and that number as text.
#ifndef WEBTRAWL_TESTING_DOS_SERVICE_NAMES_H_
#define WEBTRAWL_TESTING_DOS_SERVICE_NAMES_H_

#include <cstdint>
#include <string>

#include "platform/dos_services.h"

namespace webtrawl::testing {

// The service a call belongs to, as a plan names it: AX for the services whose AL picks the
// sub-function (43xxh, 44xxh, 57xxh, 71xxh), AH for every other one.
std::uint16_t ServiceOf(const platform::Regs& r);
// The service as the call logs of the tests show it: "3F", "716C".
std::string ServiceName(std::uint16_t service);

// Whether a call of `service` (as ServiceOf gives it) carries a name at DS:DX, DS:SI or ES:DI.
bool NameAtDsDx(std::uint16_t service);
bool NameAtDsSi(std::uint16_t service);
bool NameAtEsDi(std::uint16_t service);

}  // namespace webtrawl::testing

#endif  // WEBTRAWL_TESTING_DOS_SERVICE_NAMES_H_
