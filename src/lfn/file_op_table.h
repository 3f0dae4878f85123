// The operation table: which of its two implementations each file, directory and command-line
// operation runs. Every entry starts short-name; SelectBackEnd switches all of them to long
// names when the platform offers them, and a long-name implementation that meets an unsupported
// service (7100h) reverts its own entry for the rest of the run. An entry only ever moves from
// long to short, one at a time.
//
// Adding an operation to a slot (the slots marked "not yet bound" below):
//   1. In FileLayer (lfn/file_layer.h), declare the public operation, e.g. MakeDir(path), and
//      two private members ShortMakeDir and LongMakeDir; define them in a .cc of this folder
//      named after what they hold (dirs.cc).
//   2. The public operation picks by table: `IsLong(kMakeDir) ? LongMakeDir(..) :
//      ShortMakeDir(..)`. Every caller, the layer itself included, goes through it, so the
//      active implementation always serves.
//   3. The long form, on carry with AX = 7100h, calls RevertToShortName(kMakeDir) and returns
//      what ShortMakeDir gives for the same arguments.
//   4. Mark the slot bound in kOperations (file_op_table.cc).
// The switching itself needs no change: SelectBackEnd already turns every slot long.
#ifndef LFN_FILE_OP_TABLE_H_
#define LFN_FILE_OP_TABLE_H_

#include <array>
#include <string_view>

namespace webtrawl::lfn {

enum Entry : int {
  kMakeDir = 0,     // not yet bound
  kRemoveDir = 1,   // not yet bound
  kChangeDir = 2,   // not yet bound
  kCurrentDir = 3,  // not yet bound
  kOpenBinary = 4,
  kCreateBinary = 5,
  kEraseFile = 6,
  kRenameFile = 7,  // not yet bound
  kAssignText = 8,
  kAssignBinary = 9,
  kCloseBinary = 10,
  kArgCount = 11,
  kArgString = 12,
  kGetAttributes = 13,  // not yet bound
  kSetAttributes = 14,  // not yet bound
  kGetTimeStamp = 15,   // not yet bound
  kSetTimeStamp = 16,   // not yet bound
  kSearchDirList = 17,  // not yet bound
  kEnvValue = 18,       // not yet bound
};

inline constexpr int kEntryCount = 19;

struct Operation {
  std::string_view name;
  bool bound;  // whether FileLayer has its two implementations yet
};

// The operations by entry number.
extern const std::array<Operation, kEntryCount> kOperations;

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
  void Set(int entry, bool longName) { long_[static_cast<std::size_t>(entry)] = longName; }

 private:
  std::array<bool, kEntryCount> long_{};
};

}  // namespace webtrawl::lfn

#endif  // LFN_FILE_OP_TABLE_H_
