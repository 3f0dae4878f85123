// Fuzzes a whole run of the program over a small site on disk. The input is a byte of knobs, the
// arguments (one a line) and a field end, then pairs of fields: a file's name and its content.
// Each input gets a fresh site folder on a memory file system where there is one; the run is
// RunProgram over the POSIX emulation with an in-memory console. It must end, through the
// console, with status 0 and nothing on standard error; a crash, a hang or any other end is a
// finding. The run may create or change no file but a list file named by /J that does not pass
// the HTML test, and removes none; and the same site, made again in the same folder, gives the
// same report and leaves the same files.
//
// The run must touch nothing outside its site, whatever the links and options say, so the
// platform is wrapped: a name that is absolute or holds a ".." component fails as a missing path
// would (3) and never reaches the file system.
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
#include "lfn/args.h"
#include "lfn/file_layer.h"
#include "platform/dos_services.h"
#include "platform/posix_dos.h"
#include "testing/dos_service_names.h"
#include "testing/string_sink.h"
#include "verify/resolve.h"

namespace {

namespace fs = std::filesystem;
using webtrawl::fuzz::Require;

using webtrawl::fuzz::Arguments;
using webtrawl::fuzz::ConfinedDos;
using webtrawl::fuzz::MakeSite;
using webtrawl::fuzz::NewSite;
using webtrawl::fuzz::Snapshot;

// True when some /J argument names `name` (a path from the site) as a list file that the run may
// write: one that does not pass the HTML test, which guards the pages.
bool ListFileName(const std::vector<std::string>& args, const std::string& name) {
  for (const std::string& arg : args) {
    if (arg.size() < 2 || arg[0] != '/' || (arg[1] != 'J' && arg[1] != 'j')) continue;
    std::string list_name = arg.substr(2);
    if (list_name.size() >= 2 && list_name[1] == ':') list_name.erase(0, 2);
    std::replace(list_name.begin(), list_name.end(), '\\', '/');
    const fs::path written = fs::path(list_name).lexically_normal();
    if (written == fs::path(name).lexically_normal() &&
        !webtrawl::verify::IsHtmlName(written.filename().string()))
      return true;
  }
  return false;
}

struct Outcome {
  std::string report;
  std::map<std::string, std::string> files;  // the site after the run
};

// One run over the site that `input` describes, made afresh at `site`.
Outcome Run(const fs::path& site, std::uint8_t knobs, const std::vector<std::string>& args,
            webtrawl::fuzz::FuzzInput input) {
  MakeSite(site, input);
  const std::map<std::string, std::string> before = Snapshot(site);
  const int home = ::open(".", O_RDONLY | O_DIRECTORY);
  Require(home >= 0 && ::chdir(site.c_str()) == 0, "the site folder can be entered");
  Outcome outcome;
  std::vector<std::string> seen;
  {
    // Pauses read the lines given, or none.
    webtrawl::testing::StringConsole console((knobs & 1) ? "\n\n\n\n" : "");
    webtrawl::platform::PosixDos posix(console, args, "webtrawl", {});
    // The program sees its arguments as the long-name split of the command tail gives them: a
    // quote in an argument is taken as a quote of the tail.
    seen = webtrawl::lfn::LongArgSplit(posix.CommandTail());
    ConfinedDos dos(posix);
    webtrawl::lfn::FileLayer files(dos, console);
    webtrawl::RunContext run(console);
    bool ended = false;
    try {
      webtrawl::RunProgram(run, files);
    } catch (const webtrawl::ProgramEnded& end) {
      ended = true;
      Require(end.status == 0, "a run over any site ends with status 0");
      Require(end.error_line.empty(), "a run over any site writes nothing on standard error");
      outcome.report = end.output;
    }
    Require(ended, "the run ends through the console");
  }
  Require(::fchdir(home) == 0, "the folder the fuzzer runs in can be re-entered");
  ::close(home);
  outcome.files = Snapshot(site);
  for (const auto& [name, content] : outcome.files) {
    const auto was = before.find(name);
    if (was == before.end() || was->second != content) {
      Require(ListFileName(seen, name), "a run writes no file but a list file that is no page");
    }
  }
  for (const auto& [name, content] : before) {
    Require(outcome.files.count(name) == 1, "a run removes no file");
  }
  std::error_code ignored;
  fs::remove_all(site, ignored);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  webtrawl::fuzz::FuzzInput input(data, size);
  const std::uint8_t knobs = input.Byte();
  const std::vector<std::string> args = Arguments(input.Field());
  const fs::path site = NewSite();
  const Outcome first = Run(site, knobs, args, input);
  // The same site again, in the same folder: nothing of one run may reach the next.
  Require(::mkdir(site.c_str(), 0700) == 0, "the site folder can be made again");
  const Outcome second = Run(site, knobs, args, input);
  Require(first.report == second.report, "two runs over one site give one report");
  Require(first.files == second.files, "two runs over one site leave it alike");
  return 0;
}
