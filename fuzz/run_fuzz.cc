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
