// The operation table: which of its two implementations each file, directory and command-line
// operation runs. Every entry starts short-name; SelectBackEnd switches all of them to long
// names when the platform offers them, and a long-name implementation that meets an unsupported
// service (7100h) reverts its own entry for the rest of the run. An entry only ever moves from
// long to short, one at a time.
//
// How an operation is laid out (MakeDir, in dirs.cc, as the example):
//   1. FileLayer (lfn/file_layer.h) has the public operation, MakeDir(path), and two private
//      members ShortMakeDir and LongMakeDir, defined in a .cc of this folder named after what
//      they hold.
//   2. The public operation picks by table: `IsLong(kMakeDir) ? LongMakeDir(..) :
//      ShortMakeDir(..)`. Every caller, the layer itself included, goes through it, so the
//      active implementation always serves.
//   3. The long form, on carry with AX = 7100h, calls RevertToShortName(kMakeDir) and returns
//      what ShortMakeDir gives for the same arguments.
// The switching itself needs no change: SelectBackEnd turns every entry long.
#ifndef WEBTRAWL_LFN_FILE_OP_TABLE_H_
#define WEBTRAWL_LFN_FILE_OP_TABLE_H_

#include <array>
#include <string_view>

namespace webtrawl::lfn {

enum Entry : int {
  kMakeDir = 0,
  kRemoveDir = 1,
  kChangeDir = 2,
  kCurrentDir = 3,
  kOpenBinary = 4,
  kCreateBinary = 5,
  kEraseFile = 6,
  kRenameFile = 7,
  kAssignText = 8,
  kAssignBinary = 9,
  kCloseBinary = 10,
  kArgCount = 11,
  kArgString = 12,
  kGetAttributes = 13,
  kSetAttributes = 14,
  kGetTimeStamp = 15,
  kSetTimeStamp = 16,
  kSearchDirList = 17,
  kEnvValue = 18,
};

inline constexpr int kEntryCount = 19;

// The names of the operations by entry number.
extern const std::array<std::string_view, kEntryCount> kOperationNames;

// Bits of LongNameFeatures: the features that users call directly, not through the table.
inline constexpr unsigned kFindFeature = 0x04;        // FindFirst, FindClose
inline constexpr unsigned kSplitPathFeature = 0x08;   // SplitPath
inline constexpr unsigned kFullPathFeature = 0x10;    // FullPath
inline constexpr unsigned kLongPathFeature = 0x40;    // LongPath
inline constexpr unsigned kExpandPathFeature = 0x80;  // ExpandPath

class FileOpTable {
 public:
  bool IsLong(int entry) const { return long_[static_cast<std::size_t>(entry)]; }
  // `entry` is 0 to 18.
  void Set(int entry, bool long_name) { long_[static_cast<std::size_t>(entry)] = long_name; }

 private:
  std::array<bool, kEntryCount> long_{};
};

}  // namespace webtrawl::lfn

#endif  // WEBTRAWL_LFN_FILE_OP_TABLE_H_
