// Text files: binding, the two drivers and the text operations that call their steps.
#include "common/short_string.h"
#include "lfn/file_layer.h"

namespace webtrawl::lfn {
namespace {

// Tested against DX, where service 4400h leaves the device information word.
constexpr std::uint8_t kDevice = 0x80;  // 4400h: the handle is a character device

// The classic service that opens a text file for `mode`: create for output, open with read or
// write access for input and appending.
std::uint16_t ClassicTextService(FileMode mode) {
  // Create also truncates, so a file opened for output starts empty. kInOut, the request for
  // appending, shares the write access of 0x3D01 and needs an existing file.
  if (mode == FileMode::kOutput) return 0x3C00;
  return mode == FileMode::kInput ? 0x3D00 : 0x3D01;
}

// Standard input or output for a file bound to the empty name. Output is flushed after every
// write statement, so that its lines interleave with the report in order.
int OpenStandard(TextFile& f, platform::DosServices& dos) {
  if (f.mode == FileMode::kInput) return 0;
  // One step serves both a full buffer and the end of a statement. kFlushWrite does not check the
  // count, so a short write here gives no error.
  f.in_out_step = f.flush_step = TextStep::kFlushWrite;
  f.handle = 1;
  // An append to standard output ends here as plain output too, with no seek; Write accepts
  // nothing but kOutput.
  f.mode = FileMode::kOutput;
  platform::Regs r;
  r.ax = 0x4400;
  r.bx = 1;
  dos.Int21(r);
  return r.carry ? r.ax : 0;
}

}  // namespace

// --- Binding ---

void FileLayer::AssignText(TextFile& f, std::string_view name) {
  // The choice is stored in the file as its open step, so it is made at assignment and not again
  // at each open.
  if (IsLong(kAssignText)) {
    LongAssignText(f, name);
  } else {
    ShortAssignText(f, name);
  }
}

void FileLayer::ShortAssignText(TextFile& f, std::string_view name) {
  // The whole record is replaced and nothing is closed, so a file that is open has to be closed
  // before it is assigned again.
  f = TextFile{};
  f.open_step = TextStep::kShortOpen;
  f.close_step = TextStep::kClose;
  f.name = Cut(name, kNameField);
}

void FileLayer::LongAssignText(TextFile& f, std::string_view name) {
  f = TextFile{};
  f.open_step = TextStep::kLongOpen;
  f.close_step = TextStep::kClose;
  KeepName(name, f.name, f.long_name);
}

// --- The text operations ---

void FileLayer::Rewrite(TextFile& f) {
  OpenText(f, FileMode::kOutput);
}

void FileLayer::Reset(TextFile& f) {
  OpenText(f, FileMode::kInput);
}

void FileLayer::Append(TextFile& f) {
  OpenText(f, FileMode::kInOut);
}

// A file still open is closed first, so its buffered bytes go out before the buffer is emptied for
// the new use. Any other mode but kClosed is refused and left as it is.
void FileLayer::OpenText(TextFile& f, FileMode mode) {
  if (f.mode == FileMode::kInput || f.mode == FileMode::kOutput) {
    Close(f);
  } else if (f.mode != FileMode::kClosed) {
    io_result_ = platform::kBadTextMode;
    return;
  }
  // The open step reads the request from f.mode, so this has to come before RunStep.
  f.mode = mode;
  f.buf_pos = f.buf_end = 0;
  const int result = RunStep(f.open_step, f);
  if (result != 0) {
    io_result_ = result;
    f.mode = FileMode::kClosed;
  }
}

void FileLayer::Write(TextFile& f, std::string_view text) {
  if (f.mode != FileMode::kOutput || f.in_out_step == TextStep::kNone) {
    io_result_ = platform::kNotOpen;
    return;
  }
  // The flush follows only when every byte was taken; a failed step has already left its code in
  // io_result_.
  if (WriteBytes(f, text)) EndWriteStatement(f);
}

void FileLayer::WriteLine(TextFile& f, std::string_view text) {
  if (f.mode != FileMode::kOutput || f.in_out_step == TextStep::kNone) {
    io_result_ = platform::kNotOpen;
    return;
  }
  // The text and its CR LF form one statement and share one flush, so "a.htm" reaches standard
  // output as a single write of 7 bytes.
  if (WriteBytes(f, text) && WriteBytes(f, "\r\n")) EndWriteStatement(f);
}

// The buffer is handed on as soon as it is full, so buf_pos is below buf_size on entry and the
// store stays in range. This relies on the step setting buf_pos back to 0, as TextWrite does.
// After a failure the rest of the text is dropped.
bool FileLayer::WriteBytes(TextFile& f, std::string_view text) {
  for (char c : text) {
    f.buffer[f.buf_pos++] = c;
    if (f.buf_pos < f.buf_size) continue;
    const int result = RunStep(f.in_out_step, f);
    if (result != 0) {
      io_result_ = result;
      return false;
    }
  }
  return true;
}

void FileLayer::EndWriteStatement(TextFile& f) {
  if (f.flush_step == TextStep::kNone || io_result_ != 0) return;
  const int result = RunStep(f.flush_step, f);
  if (result != 0) io_result_ = result;
}

void FileLayer::Close(TextFile& f) {
  int result = 0;
  if (f.mode == FileMode::kOutput) {
    // The bytes still buffered go out before the handle is closed. The step runs for an empty
    // buffer too, as a write of 0 bytes.
    result = RunStep(f.in_out_step, f);
    const int closed = RunStep(f.close_step, f);
    // The close runs even after a failed write, and the earlier error is the one reported.
    if (result == 0) result = closed;
  } else if (f.mode == FileMode::kInput) {
    result = RunStep(f.close_step, f);
  } else {
    io_result_ = platform::kNotOpen;
    return;
  }
  // The file counts as closed even when a step failed, so a second Close gives kNotOpen.
  f.mode = FileMode::kClosed;
  if (result != 0) io_result_ = result;
}

// --- The driver steps ---

int FileLayer::RunStep(TextStep step, TextFile& f) {
  switch (step) {
    case TextStep::kNone:
      return 0;
    case TextStep::kLongOpen:
      return TextOpen(f);
    case TextStep::kShortOpen:
      return ShortTextOpen(f);
    case TextStep::kWrite:
      return TextWrite(f, true);
    case TextStep::kFlushWrite:
      return TextWrite(f, false);
    case TextStep::kClose:
      return TextClose(f);
  }
  return 0;
}

int FileLayer::TextOpen(TextFile& f) {
  if (f.name.empty()) return OpenStandard(f, dos_);
  // Kept apart because f.mode goes to ExtendedOpen and later becomes kOutput, while the fallback
  // and the append still depend on the request.
  const FileMode requested = f.mode;
  // Keeps bits 2, 3 and 7: a FileOpenMode of 0x0C leaves 0x0C, which gives 0x2C for input and 0x3D
  // for output.
  const auto inherited = static_cast<std::uint8_t>(FileOpenMode & 0x8C);
  std::uint8_t access;
  std::uint8_t action;
  if (requested == FileMode::kInput) {
    access = static_cast<std::uint8_t>(inherited | 0x20);
    action = 0x01;
  } else {
    access = static_cast<std::uint8_t>(inherited | 0x31);
    // Truncate or create in one call: an erase first would put a new file where a link or a
    // special file stood.
    action = requested == FileMode::kOutput ? 0x12 : 0x01;
    f.in_out_step = TextStep::kWrite;
  }
  if (!ExtendedOpen(f.handle, f.mode, f.buf_size, f.buf_size, PlatformName(f), access, action,
                    true)) {
    // A false result means the service is missing, not that the file is: later assignments take
    // the short driver, and this open is tried again with the classic service.
    RevertToShortName(kAssignText);
    io_result_ = ClassicOpen(ClassicTextService(requested), PlatformName(f), f.handle);
  }
  if (requested == FileMode::kInOut && io_result_ == 0) {
    io_result_ = SeekToEnd(f.handle);
    // Write refuses kInOut, so an appended file must go on as output. If the seek failed, OpenText
    // sets kClosed over this.
    f.mode = FileMode::kOutput;
  }
  return io_result_;
}

int FileLayer::ShortTextOpen(TextFile& f) {
  if (f.name.empty()) return OpenStandard(f, dos_);
  const FileMode requested = f.mode;
  if (const int code = ClassicOpen(ClassicTextService(requested), f.name, f.handle); code != 0) {
    return code;
  }
  if (requested == FileMode::kInput) return 0;
  f.in_out_step = TextStep::kWrite;
  f.mode = FileMode::kOutput;
  if (requested == FileMode::kInOut) {
    if (const int code = SeekToEnd(f.handle); code != 0) return code;
  }
  platform::Regs info;
  info.ax = 0x4400;
  info.bx = f.handle;
  dos_.Int21(info);
  // A device gets each statement at once, while a disk file is written a full buffer at a time. A
  // failed query is no error and leaves the file buffered. Unlike kFlushWrite, this step reports a
  // short write.
  if (!info.carry && (info.dx & kDevice)) f.flush_step = TextStep::kWrite;
  return 0;
}

int FileLayer::SeekToEnd(std::uint16_t handle) {
  platform::Regs r;
  r.ax = 0x4202;
  r.bx = handle;
  r.cx = 0;
  r.dx = 0;
  dos_.Int21(r);
  return r.carry ? r.ax : 0;
}

int FileLayer::TextWrite(TextFile& f, bool check_short) {
  const std::uint16_t count = f.buf_pos;
  // Emptied before the call, so bytes whose write fails are not sent again by a later step.
  f.buf_pos = 0;
  platform::Regs r;
  r.ax = 0x4000;
  r.bx = f.handle;
  r.cx = count;
  r.ds_dx = f.buffer.data();
  dos_.Int21(r);
  if (r.carry) return r.ax;
  // With 12 bytes asked for and 3 taken, the service reports success, and only this comparison
  // turns it into an error.
  if (check_short && r.ax < count) return platform::kShortWrite;
  return 0;
}

int FileLayer::TextClose(TextFile& f) {
  // Handles 0 to 4 are the standard ones that DOS opens for a program; they stay open for its
  // other output.
  if (f.handle <= 4) return 0;
  platform::Regs r;
  r.ax = 0x3E00;
  r.bx = f.handle;
  dos_.Int21(r);
  return r.carry ? r.ax : 0;
}

}  // namespace webtrawl::lfn
