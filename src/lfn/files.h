// The file objects of the long-name layer and the record of a directory search. The layer
// (lfn/file_layer.h) binds, opens, reads, writes and closes them.
#ifndef WEBTRAWL_LFN_FILES_H_
#define WEBTRAWL_LFN_FILES_H_

#include <array>
#include <cstdint>
#include <string>

#include "platform/dos_layouts.h"

namespace webtrawl::lfn {

// The longest name that the name field of a file object holds.
inline constexpr std::size_t kNameField = 79;
// The longest last component that a DisplayName keeps.
inline constexpr std::size_t kDisplayComponent = 72;
inline constexpr std::uint16_t kTextBufferSize = 128;

enum class FileMode : std::uint8_t { kClosed, kInput, kOutput, kInOut };

// What tells one open file from another, and a file from itself after a change: the volume, the
// file's index on it, its size and its last-write time (a 64-bit file time), as 71A6h gives them.
struct FileIdentity {
  std::uint32_t volume = 0;
  std::uint64_t index = 0;
  std::uint64_t size = 0;
  std::uint64_t last_write = 0;
  bool operator==(const FileIdentity&) const = default;
};

struct BinaryFile {
  std::uint16_t handle = 0;
  FileMode mode = FileMode::kClosed;  // closed or in/out
  std::uint16_t record_size = 0;
  // The complete name when it has 80 characters or more (the platform gets it in place of the
  // name field); else empty. Binding again replaces it; closing keeps it.
  std::string long_name;
  // At most 79 characters: the given name, or, beside a long_name, its DisplayName
  // ("C:\...\" and the last component cut to 72 characters).
  std::string name;
};

// The steps of a text file's driver.
enum class TextStep : std::uint8_t {
  kNone,
  kLongOpen,    // TextOpen of the long-name driver
  kShortOpen,   // the open step of the short-name driver
  kWrite,       // TextWrite
  kFlushWrite,  // TextFlushWrite
  kClose,       // TextClose
};

struct TextFile {
  std::uint16_t handle = 0;
  FileMode mode = FileMode::kClosed;  // input or output while open
  std::uint16_t buf_size = kTextBufferSize;
  std::uint16_t buf_pos = 0;
  std::uint16_t buf_end = 0;
  TextStep open_step = TextStep::kNone;
  TextStep in_out_step = TextStep::kNone;  // the write step; none while open for input
  TextStep flush_step = TextStep::kNone;
  TextStep close_step = TextStep::kNone;
  std::string long_name;  // as for BinaryFile
  std::string name;       // as for BinaryFile
  std::array<char, kTextBufferSize> buffer{};
};

struct FindRecord {
  // The platform's search state when the short-name search serves.
  std::array<std::uint8_t, platform::dta::kReserved> reserved{};
  std::uint8_t attribute = 0;  // 01h read-only, 02h hidden, 04h system, 08h label, 10h dir, 20h
  std::uint32_t time = 0;      // packed date (high half) and time (low half) of the last write
  std::uint32_t size = 0;      // low 32 bits of the file size
  std::string name;            // at most 255 characters (12 from the short-name search)
  std::uint16_t search_handle = 0;  // of an open long-name search; 0 when none is open
};

// A path split into its directory (with its last "\\" or ":"), name and extension (with
// its ".").
struct PathParts {
  std::string dir, name, ext;
};

// The name that the long-name services get: the whole name when the object keeps one, else the
// name field. The short-name services always get the name field.
template <typename File>
const std::string& PlatformName(const File& f) {
  return f.long_name.empty() ? f.name : f.long_name;
}

}  // namespace webtrawl::lfn

#endif  // WEBTRAWL_LFN_FILES_H_
