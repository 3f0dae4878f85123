// The error codes of the DOS services seam (platform/dos_services.h): what a service leaves in AX
// with the carry flag set, and the codes the long-name layer (lfn/file_layer.h) adds of its own.
// Codes are compared and stored by these names; lfn and verify read them as values of IoResult and
// LastDosError, and the report turns them into their texts.
#ifndef WEBTRAWL_PLATFORM_DOS_ERRORS_H_
#define WEBTRAWL_PLATFORM_DOS_ERRORS_H_

#include <cstdint>

namespace webtrawl::platform {

// --- Answered by the platform ---
// A sub-function or option out of range (a seek origin, an open action).
inline constexpr std::uint16_t kInvalidFunction = 1;
inline constexpr std::uint16_t kFileNotFound = 2;
inline constexpr std::uint16_t kPathNotFound = 3;
inline constexpr std::uint16_t kTooManyOpenFiles = 4;
inline constexpr std::uint16_t kAccessDenied = 5;
inline constexpr std::uint16_t kBadHandle = 6;
inline constexpr std::uint16_t kBadAccessCode = 0x0C;
// A drive that is not there: the platform's answer to a drive it does not have, and the layer's
// own code for a drive that did not become current when selected.
inline constexpr std::uint16_t kBadDrive = 0x0F;
inline constexpr std::uint16_t kNoMoreFiles = 0x12;  // a search with no (further) match
inline constexpr std::uint16_t kFileExists = 0x50;
// The answer of a service that does not exist (the long-name services under plain DOS).
inline constexpr std::uint16_t kUnsupported = 0x7100;

// --- The long-name layer's own ---
inline constexpr std::uint16_t kShortWrite = 101;   // a write that took fewer bytes than given
inline constexpr std::uint16_t kBadTextMode = 102;  // a text file opened in an unexpected mode
inline constexpr std::uint16_t kNotOpen = 103;      // a file that is not open

}  // namespace webtrawl::platform

#endif  // WEBTRAWL_PLATFORM_DOS_ERRORS_H_
