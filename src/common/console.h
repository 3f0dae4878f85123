// The console: the report, the pause lines, and the one end of the program.
//
// The console writes the report exactly as given (LineEnd() writes CR LF) into a sink, reads the
// pause lines from it, and ends the program through it. The sink is where the bytes go: the
// terminal (common/terminal_sink.h, file descriptors) in the program, a string in tests
// (testing/string_sink.h). Everything else about output is the console's: the sink is flushed
// before a pause reads its line and when the program ends, a pause after the end of the input
// returns at once, and a write that fails ends the run.
//
// The program ends in one of three ways, all through the console, so that the list file is closed
// with every line written to it (the AtEnd actions) on every way:
// - EndProgram, the end the program decides on (the run is done, the help, a parameter error, a
//   missing root): exit status 0.
// - EndWithFault, a fault of the run itself: the report cannot be written (any write error; a
//   broken pipe as well, but without a line on standard error) or memory runs out: one line on
//   standard error saying what failed, exit status 1.
// - EndOnSignal, a signal that asks the run to stop (SIGINT, SIGTERM, SIGHUP): taken at the
//   first safe point after it came, where the report stands at the start of a line; no line on
//   standard error, exit status 128 + the signal's number.
#ifndef WEBTRAWL_COMMON_CONSOLE_H_
#define WEBTRAWL_COMMON_CONSOLE_H_

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace webtrawl {

// Where the report goes and the pause lines come from.
class ConsoleSink {
 public:
  virtual ~ConsoleSink() = default;

  // Takes the next bytes of the report; a sink may hold them until Flush. Returns false when
  // writing fails (these bytes or ones held before them); Fault() then says what failed. After a
  // failure the console gives the sink no more bytes.
  virtual bool Write(std::string_view bytes) = 0;
  // Writes out what is held. Returns false when that fails, as Write does.
  virtual bool Flush() = 0;
  // What the failed write is reported as on standard error ("cannot write the report: " and the
  // system's text), or empty when it needs no line (the reader has gone away).
  virtual std::string Fault() const = 0;

  // Reads and discards one line of input. Returns false at the end of the input or when it
  // cannot be read (the console then asks no more).
  virtual bool ReadLine() = 0;

  // Ends the program with `status`, writing `error_line` (a whole line, or empty for none) on
  // standard error. Everything of the report has been flushed before.
  [[noreturn]] virtual void Exit(int status, std::string_view error_line) = 0;
};

class Console {
 public:
  // Writes to and reads from `sink`, which must outlive the console.
  explicit Console(ConsoleSink& sink) : sink_(sink) {}
  ~Console();
  Console(const Console&) = delete;
  Console& operator=(const Console&) = delete;

  void Write(std::string_view text);
  void Write(char c) { Write(std::string_view(&c, 1)); }
  static constexpr std::string_view kLineEnd = "\r\n";
  // Each line end is a safe point (CheckStop).
  void LineEnd() {
    Write(kLineEnd);
    CheckStop();
  }
  void WriteLine(std::string_view text);  // text, then "\r\n"

  // Flushes, then reads and discards one line of input. Returns at once at the end of the input
  // (an empty file, the null device) or when it cannot be read, and at every later pause. The
  // line read ends the report's line (the pause mark stands in for its line end), and the pause is
  // a safe point: a signal that wakes it (TerminalSink's wake descriptor) ends the run there.
  void ReadLine();

  // From now on `*signal`, which a signal handler sets to the number of a signal that asks the
  // run to stop (0 while none has), is looked at by every safe point. Null: nothing stops the run.
  // The value must stay readable for the life of the console. It is atomic, not a volatile
  // sig_atomic_t, because the signal may be taken by another thread than the console's.
  void StopWhen(const std::atomic<int>* signal) { stop_ = signal; }

  // A safe point: the run may end here, between two steps of its work. When a stop has been asked
  // for, the report stands at the start of a line and the program is not ending already, ends the
  // program through EndOnSignal; otherwise returns, and the next line end tries again.
  void CheckStop() {
    if (stop_ == nullptr) return;
    const int signal = stop_->load(std::memory_order_relaxed);
    if (signal != 0 && at_line_start_ && !ending_) EndOnSignal(signal);
  }

  // Writes out what the sink holds. A write that fails ends the program through EndWithFault
  // with the sink's Fault().
  void Flush();

  // Registers work that must be done before the program ends (closing the list file, so that
  // every line written to it reaches the disk). Runs in the order registered, once.
  void AtEnd(std::function<void()> action);

  // Ends the program: runs the AtEnd actions, flushes and exits with status 0 (a flush that fails
  // ends it through EndWithFault instead).
  [[noreturn]] void EndProgram();

  // Ends the program after a fault of the run itself: runs the AtEnd actions that have not run,
  // flushes the report unless a write of it has failed, and exits with status 1, with the line
  // "webtrawl: ", `what` and a line end on standard error (no line when `what` is empty).
  [[noreturn]] void EndWithFault(std::string_view what);

  // Ends the program on the signal numbered `signal`: runs the AtEnd actions, flushes and exits
  // with status 128 + `signal`, with no line on standard error (a flush that fails ends it
  // through EndWithFault instead).
  [[noreturn]] void EndOnSignal(int signal);

 private:
  [[noreturn]] void WriteFailed();
  [[noreturn]] void Exit(int status, std::string_view error_line);
  void RunEndActions();

  ConsoleSink& sink_;
  bool input_ended_ = false;
  bool output_failed_ = false;
  bool at_line_start_ = true;
  // Set once the end has begun: a stop asked for then changes nothing.
  bool ending_ = false;
  const std::atomic<int>* stop_ = nullptr;
  std::vector<std::function<void()>> at_end_;
};

}  // namespace webtrawl

#endif  // WEBTRAWL_COMMON_CONSOLE_H_
