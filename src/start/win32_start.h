// The start that the checker and webtrawl-ci share on Windows.
//
// PrepareStandardHandles comes first: a standard handle that is closed when the program starts
// would be taken by the next file the run opens, so the null device holds its place; and every
// standard handle carries bytes as they are (the report's CR LF must not become CR CR LF).
//
// Win32Start then holds what the run stands on, made in this order: the console over the
// program's sink (from then on memory that runs out ends the run as a fault, and should it run out
// again while the run ends, the program ends with `out_of_memory_status`), the DOS services given
// the command line, this process's environment and the program's own path, the file layer on
// them, and the run's context.
#ifndef WEBTRAWL_START_WIN32_START_H_
#define WEBTRAWL_START_WIN32_START_H_

#include <string>
#include <vector>

#include "common/console.h"
#include "common/run_context.h"
#include "lfn/file_layer.h"
#include "platform/win32_dos.h"

namespace webtrawl::start {

void PrepareStandardHandles();

// The program's own full path, or `fallback` where the system does not tell it.
std::wstring ProgramPath(const wchar_t* fallback);

// `wide` in UTF-8, the form of names on Windows inside the program.
std::string Utf8Of(const std::wstring& wide);

// A command line whose arguments after argument 0 are `args` (UTF-8), each that holds a blank in
// double quotes, as the DOS services split it again.
std::wstring CommandLineOf(const std::wstring& program, const std::vector<std::string>& args);

class Win32Start {
 public:
  // `command_line` is the whole command line the run sees, argument 0 first.
  Win32Start(ConsoleSink& sink, int out_of_memory_status, const std::wstring& command_line);
  // The run sees `args` (without argument 0) after the program name `program`.
  Win32Start(ConsoleSink& sink, int out_of_memory_status, const std::vector<std::string>& args,
             const wchar_t* program)
      : Win32Start(sink, out_of_memory_status, CommandLineOf(program, args)) {}
  Win32Start(const Win32Start&) = delete;
  Win32Start& operator=(const Win32Start&) = delete;

  Console console;

 private:
  struct OutOfMemoryEnd {
    OutOfMemoryEnd(Console& console, int status);
  };
  OutOfMemoryEnd out_of_memory_end_;

 public:
  platform::Win32Dos dos;
  lfn::FileLayer files;
  RunContext run;
};

}  // namespace webtrawl::start

#endif  // WEBTRAWL_START_WIN32_START_H_
