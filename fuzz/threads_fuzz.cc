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
#include "lfn/file_layer.h"
#include "platform/dos_services.h"
#include "platform/posix_dos.h"
#include "testing/dos_service_names.h"
#include "testing/string_sink.h"

namespace {

namespace fs = std::filesystem;
using webtrawl::fuzz::Require;
using webtrawl::platform::Regs;

constexpr std::size_t kMostFiles = 8;
constexpr std::size_t kMostArguments = 16;
// Past one block of the scanner, so that tags across the block boundary are tried.
constexpr std::size_t kMostContent = 20000;

// True when `name` (a DOS or POSIX name) could reach outside the working directory.
bool Outside(const char* name) {
  if (name == nullptr) return false;
  std::string_view n(name);
  if (n.size() >= 2 && n[1] == ':') n.remove_prefix(2);
  if (!n.empty() && (n.front() == '/' || n.front() == '\\')) return true;
  for (std::size_t start = 0; start <= n.size();) {
    std::size_t end = n.find_first_of("/\\", start);
    if (end == std::string_view::npos) end = n.size();
    if (n.substr(start, end - start) == "..") return true;
    start = end + 1;
  }
  return false;
}

// The POSIX emulation, kept inside its working directory.
class ConfinedDos : public webtrawl::platform::DosServices {
 public:
  explicit ConfinedDos(webtrawl::platform::PosixDos& dos) : dos_(dos) {}
  void Int21(Regs& r) override {
    if (Refused(r)) {
      r.carry = true;
      r.ax = 3;
      return;
    }
    dos_.Int21(r);
  }
  void Int2F(Regs& r) override { dos_.Int2F(r); }
  std::string CommandTail() const override { return dos_.CommandTail(); }
  std::string EnvironmentBlock() const override { return dos_.EnvironmentBlock(); }

 private:
  static bool Refused(const Regs& r) {
    auto outside = [](void* p) { return Outside(static_cast<const char*>(p)); };
    const std::uint16_t service = webtrawl::testing::ServiceOf(r);
    return (webtrawl::testing::NameAtDsDx(service) && outside(r.ds_dx)) ||
           (webtrawl::testing::NameAtDsSi(service) && outside(r.ds_si)) ||
           (webtrawl::testing::NameAtEsDi(service) && outside(r.es_di));
  }

  webtrawl::platform::PosixDos& dos_;
};

// A fresh folder for one site, on a memory file system where there is one.
fs::path NewSite() {
  std::error_code ignored;
  const fs::path top =
      fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string templ = (top / "webtrawl-run-fuzz-XXXXXX").string();
  Require(::mkdtemp(templ.data()) != nullptr, "a site folder can be made");
  return templ;
}

// `name` as a relative path below the site: empty, "." and ".." components and NUL bytes left
// out. Empty when nothing is left.
fs::path SiteName(std::string_view name) {
  fs::path path;
  std::string component;
  for (std::size_t i = 0; i <= name.size(); ++i) {
    if (i == name.size() || name[i] == '/') {
      if (!component.empty() && component != "." && component != "..") path /= component;
      component.clear();
    } else if (name[i] != '\0') {
      component.push_back(name[i]);
    }
  }
  return path;
}

void MakeSite(const fs::path& site, webtrawl::fuzz::FuzzInput input) {
  for (std::size_t files = 0; !input.Empty() && files < kMostFiles; ++files) {
    const fs::path name = SiteName(input.Field());
    const std::string_view content = input.Field().substr(0, kMostContent);
    if (name.empty()) continue;
    std::error_code ignored;
    fs::create_directories((site / name).parent_path(), ignored);
    std::ofstream(site / name, std::ios::binary)
        .write(content.data(), static_cast<std::streamsize>(content.size()));
  }
}

std::vector<std::string> Arguments(std::string_view lines) {
  std::vector<std::string> args;
  while (!lines.empty() && args.size() < kMostArguments) {
    const std::size_t end = lines.find('\n');
    // A process argument cannot hold a NUL byte.
    std::string& arg = args.emplace_back(lines.substr(0, end));
    arg.erase(std::remove(arg.begin(), arg.end(), '\0'), arg.end());
    lines.remove_prefix(end == std::string_view::npos ? lines.size() : end + 1);
  }
  return args;
}

// Every regular file below `site`, by its path from there, with its content.
std::map<std::string, std::string> Snapshot(const fs::path& site) {
  std::map<std::string, std::string> files;
  std::error_code ignored;
  for (auto it = fs::recursive_directory_iterator(site, ignored);
       it != fs::recursive_directory_iterator(); it.increment(ignored)) {
    if (!it->is_regular_file(ignored)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream content;
    content << in.rdbuf();
    files[it->path().lexically_relative(site).string()] = content.str();
  }
  return files;
}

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
