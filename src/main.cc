/*
 * Starts the program on Windows or POSIX. Each main prepares the process, builds the terminal and
 * then the start object that uses it, and connects the stop signals to that object's console
 * before the run begins, so that order must stay.
 */
#if defined(_WIN32)

#include <windows.h>

#include "common/terminal_sink.h"
#include "driver/command_line.h"
#include "start/stop_signals.h"
#include "start/win32_start.h"

int main() {
  webtrawl::start::PrepareStandardHandles();
  webtrawl::TerminalSink terminal(1, 0);
  webtrawl::start::Win32Start start(terminal, 1, ::GetCommandLineW());
  webtrawl::start::CatchStopSignals(start.console, terminal);
  webtrawl::RunProgram(start.run, start.files);
}

#else  // POSIX

#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "common/terminal_sink.h"
#include "driver/command_line.h"
#include "start/posix_start.h"
#include "start/stop_signals.h"

int main(int argc, char** argv) {
  webtrawl::start::PrepareProcess();
  webtrawl::TerminalSink terminal(STDOUT_FILENO, STDIN_FILENO);
  // With argc 0 the range is empty instead of starting past its end.
  webtrawl::start::PosixStart start(
      terminal, 1, std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), argc, argv,
      "webtrawl");
  webtrawl::start::CatchStopSignals(start.console, terminal);
  webtrawl::RunProgram(start.run, start.files, webtrawl::start::ThreadsFromEnvironment());
}

#endif  // POSIX
