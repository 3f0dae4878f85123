// Fuzzes the threaded walk: a whole run of the program over a small site on disk, once on one
// thread and once with workers reading ahead (two to eight, as a knob says), must give the same
// report, the same exit status and standard error, and leave the same files (the list file). The
// input is read as run_fuzz reads it: a byte of knobs, the arguments (one a line) and a field
// end, then pairs of fields: a file's name and its content. The site is made afresh for each run,
// in one folder on a memory file system where there is one; the run is RunProgram over the
// POSIX emulation with an in-memory console, its platform kept inside the site as in run_fuzz.
// The workers read through plain POSIX calls, and only names the walk's links resolve to inside
// the working directory, and never write.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "common/console.h"
#include "common/run_context.h"
#include "driver/command_line.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/fuzz_site.h"
#include "lfn/file_layer.h"
#include "platform/dos_services.h"
#include "platform/posix_dos.h"
#include "testing/dos_service_names.h"
#include "testing/string_sink.h"

namespace {

namespace fs = std::filesystem;
using webtrawl::fuzz::Require;

using webtrawl::fuzz::Arguments;
using webtrawl::fuzz::ConfinedDos;
using webtrawl::fuzz::MakeSite;
using webtrawl::fuzz::NewSite;
using webtrawl::fuzz::Snapshot;

struct Outcome {
  int status = -1;
  std::string report, error_line;
  std::map<std::string, std::string> files;  // the site after the run
};

// One run on `threads` threads over the site that `input` describes, made afresh at `site`,
// which is removed afterwards.
Outcome Run(const fs::path& site, unsigned threads, std::uint8_t knobs,
            const std::vector<std::string>& args, webtrawl::fuzz::FuzzInput input) {
  MakeSite(site, input);
  const int home = ::open(".", O_RDONLY | O_DIRECTORY);
  Require(home >= 0 && ::chdir(site.c_str()) == 0, "the site folder can be entered");
  Outcome outcome;
  {
    webtrawl::testing::StringConsole console((knobs & 1) ? "\n\n\n\n" : "");
    webtrawl::platform::PosixDos posix(console, args, "webtrawl", {});
    ConfinedDos dos(posix);
    webtrawl::lfn::FileLayer files(dos, console);
    webtrawl::RunContext run(console);
    bool ended = false;
    try {
      webtrawl::RunProgram(run, files, threads);
    } catch (const webtrawl::ProgramEnded& end) {
      ended = true;
      outcome.status = end.status;
      outcome.report = end.output;
      outcome.error_line = end.error_line;
    }
    Require(ended, "the run ends through the console");
  }
  Require(::fchdir(home) == 0, "the folder the fuzzer runs in can be re-entered");
  ::close(home);
  outcome.files = Snapshot(site);
  std::error_code ignored;
  fs::remove_all(site, ignored);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  webtrawl::fuzz::FuzzInput input(data, size);
  const std::uint8_t knobs = input.Byte();
  const unsigned workers = 2 + ((knobs >> 1) % 7);
  const std::vector<std::string> args = Arguments(input.Field());
  const fs::path site = NewSite();
  const Outcome one = Run(site, 1, knobs, args, input);
  Require(::mkdir(site.c_str(), 0700) == 0, "the site folder can be made again");
  const Outcome many = Run(site, workers, knobs, args, input);
  Require(one.status == many.status, "workers change no exit status");
  Require(one.error_line == many.error_line, "workers change nothing on standard error");
  Require(one.report == many.report, "workers change no report");
  Require(one.files == many.files, "workers change no file the run leaves");
  return 0;
}
