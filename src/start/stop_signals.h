// The signals that ask a run to stop, turned into a request that the run takes at its safe points
// (Console::CheckStop), so that it ends through its one end: the list file closed with whole
// lines, exit status 128 + the signal's number.
//
// On POSIX the signals are SIGINT, SIGTERM and SIGHUP. Their handler only stores the signal's
// number and writes one byte to a pipe, both safe in a handler; the byte wakes a pause waiting
// for its line on standard input (TerminalSink::set_wake_fd), whichever thread took the signal.
// Handlers are installed with SA_RESTART, so no other system call of the run is cut short. A
// signal that is ignored when the program starts (nohup, a job started in the background by a
// shell without job control) stays ignored.
//
// On Windows, Ctrl-C and Ctrl-Break in the console (a console control handler) ask for the stop
// as SIGINT does; a pause ends the run once its read returns (the console's read gives up on
// Ctrl-C).
#ifndef WEBTRAWL_START_STOP_SIGNALS_H_
#define WEBTRAWL_START_STOP_SIGNALS_H_

#include "common/console.h"
#include "common/terminal_sink.h"

namespace webtrawl::start {

// From now on a stop signal ends the run of `console` at its next safe point; `sink` is the
// console's sink, whose pauses the signal wakes. Once in a process.
void CatchStopSignals(Console& console, TerminalSink& sink);

}  // namespace webtrawl::start

#endif  // WEBTRAWL_START_STOP_SIGNALS_H_
