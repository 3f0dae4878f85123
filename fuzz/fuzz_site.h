// A small site on disk for the targets that run the whole program: the fields of an input made
// into files in a fresh folder, the arguments of its first field, the POSIX emulation kept inside
// that folder, and what the folder holds after a run.
#ifndef WEBTRAWL_FUZZ_FUZZ_SITE_H_
#define WEBTRAWL_FUZZ_FUZZ_SITE_H_

#include <stdlib.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "fuzz/fuzz_input.h"
#include "platform/dos_services.h"
#include "platform/posix_dos.h"
#include "testing/dos_service_names.h"

namespace webtrawl::fuzz {

namespace fs = std::filesystem;
using platform::Regs;

inline constexpr std::size_t kMostFiles = 8;
inline constexpr std::size_t kMostArguments = 16;
// Past one block of the scanner, so that tags across the block boundary are tried.
inline constexpr std::size_t kMostContent = 20000;

// True when `name` (a DOS or POSIX name) could reach outside the working directory.
inline bool Outside(const char* name) {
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
class ConfinedDos : public platform::DosServices {
 public:
  explicit ConfinedDos(platform::PosixDos& dos) : dos_(dos) {}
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
    const std::uint16_t service = testing::ServiceOf(r);
    return (testing::NameAtDsDx(service) && outside(r.ds_dx)) ||
           (testing::NameAtDsSi(service) && outside(r.ds_si)) ||
           (testing::NameAtEsDi(service) && outside(r.es_di));
  }

  platform::PosixDos& dos_;
};

// A fresh folder for one site, on a memory file system where there is one.
inline fs::path NewSite() {
  std::error_code ignored;
  const fs::path top =
      fs::is_directory("/dev/shm", ignored) ? fs::path("/dev/shm") : fs::temp_directory_path();
  std::string templ = (top / "webtrawl-run-fuzz-XXXXXX").string();
  Require(::mkdtemp(templ.data()) != nullptr, "a site folder can be made");
  return templ;
}

// `name` as a relative path below the site: empty, "." and ".." components and NUL bytes left
// out. Empty when nothing is left.
inline fs::path SiteName(std::string_view name) {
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

inline void MakeSite(const fs::path& site, FuzzInput input) {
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

inline std::vector<std::string> Arguments(std::string_view lines) {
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
inline std::map<std::string, std::string> Snapshot(const fs::path& site) {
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

}  // namespace webtrawl::fuzz

#endif  // WEBTRAWL_FUZZ_FUZZ_SITE_H_
