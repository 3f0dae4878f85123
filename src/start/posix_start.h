// The start that the checker and webtrawl-ci share on a POSIX system.
//
// PrepareProcess comes first, before anything opens a file: a standard handle that is closed
// when the program starts would be taken by the next file the run opens (the report would land
// in the list file, a pause would read a line of a page), so the null device holds its place;
// and a reader of the report that goes away makes the write fail with EPIPE, which ends the run
// with status 1, in place of a signal that would leave the list file unclosed.
//
// PosixStart then holds what the run stands on, made in this order: the console over the
// program's sink (from then on memory that runs out ends the run as a fault, and should it run out
// again while the run ends, the program ends with `out_of_memory_status`), the DOS services given
// the arguments, this process's environment and the program's own path, the
// file layer on them, and the run's context. The DOS services refuse to empty a file under a name
// that the output rule of platform/output_name.h refuses, with the HTML test as its page test.
#ifndef WEBTRAWL_START_POSIX_START_H_
#define WEBTRAWL_START_POSIX_START_H_

#include <string>
#include <vector>

#include "common/console.h"
#include "common/run_context.h"
#include "lfn/file_layer.h"
#include "platform/posix_dos.h"

namespace webtrawl::start {

void PrepareProcess();

// The threads that the run reads ahead on: what WEBTRAWL_THREADS asks for, else the cores this
// process may run on, at most 8.
unsigned ThreadsFromEnvironment();

class PosixStart {
 public:
  // `args` are the arguments the run sees, without argument 0; `fallback_name` is the program's
  // path where the system does not tell it (argument 0 when there is one, else the name given).
  PosixStart(ConsoleSink& sink, int out_of_memory_status, std::vector<std::string> args, int argc,
             char** argv, const char* fallback_name);
  PosixStart(const PosixStart&) = delete;
  PosixStart& operator=(const PosixStart&) = delete;

  Console console;

 private:
  // Set between the console and the layers, so that their making already ends as the run would.
  struct OutOfMemoryEnd {
    OutOfMemoryEnd(Console& console, int status);
  };
  OutOfMemoryEnd out_of_memory_end_;

 public:
  platform::PosixDos dos;
  lfn::FileLayer files;
  RunContext run;
};

}  // namespace webtrawl::start

#endif  // WEBTRAWL_START_POSIX_START_H_
