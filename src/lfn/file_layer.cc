/*
 * Sets up the layer's choice between long and short names and hands out its pending error code.
 * SelectBackEnd has to run before the other operations, as it fills the operation table, the
 * feature bits and the command tail.
 */
#include "lfn/file_layer.h"

namespace webtrawl::lfn {

FileLayer::FileLayer(platform::DosServices& dos, Console& console) : dos_(dos), console_(console) {}

void FileLayer::SelectBackEnd() {
  platform::Regs r;
  r.ax = 0x160A;
  dos_.Int2F(r);
  // The comparison is signed: BX=0400h passes, while 8000h counts as negative and leaves the table
  // as it was.
  if (r.ax == 0 && static_cast<std::int16_t>(r.bx) >= 0x0395) {
    features_ = 0x00FF;
    for (int entry = 0; entry < kEntryCount; ++entry) SwitchEntry(entry, true);
  }
  command_tail_ = dos_.CommandTail();
  long_split_.reset();
  short_split_.reset();
}

void FileLayer::SwitchEntry(int entry, bool long_name) {
  if (entry >= 0 && entry < kEntryCount) {
    table_.Set(entry, long_name);
    return;
  }
  if (entry == kEntryCount) return;
  console_.WriteLine("Uuups.");
  console_.EndProgram();
}

int FileLayer::IoResult() {
  const int code = io_result_;
  io_result_ = 0;
  return code;
}

}  // namespace webtrawl::lfn
