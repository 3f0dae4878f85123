/*
 * Looks for the network module on disk, loads it with dlopen and hands out its table of functions,
 * or a message telling why there is none. LoadNetwork runs Load once and repeats that outcome on
 * later calls. DefaultCachePath stands apart: it only builds a path from the environment.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <vector>

#include <cstdlib>
#include <string>

#include "external/network.h"

namespace webtrawl::external {
namespace {

constexpr char kModule[] = "webtrawl-network.so";

// The folder of the running program, with its "/"; empty when it cannot be told.
std::string ProgramFolder() {
  std::string path(4096, '\0');
  const ssize_t n = ::readlink("/proc/self/exe", path.data(), path.size());
  // readlink adds no terminator and cuts a long path silently, so a full buffer counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= path.size()) return "";
  path.resize(static_cast<std::size_t>(n));
  return path.substr(0, path.rfind('/') + 1);
}

const NetworkApi* Load(std::string& error) {
  std::vector<std::string> places;
  const std::string beside = ProgramFolder();
  if (!beside.empty()) places.push_back(beside + kModule);
#if defined(WEBTRAWL_MODULE_RELDIR)
  // Installed: bin/ beside lib/, wherever the prefix was put.
  if (!beside.empty()) places.push_back(beside + "../" WEBTRAWL_MODULE_RELDIR "/" + kModule);
#endif
#if defined(WEBTRAWL_MODULE_DIR)
  places.push_back(std::string(WEBTRAWL_MODULE_DIR) + "/" + kModule);
#endif
  // Stands when no place has the module. A successful load leaves it set too, so the returned
  // pointer tells the outcome.
  error = "far URLs cannot be checked in this build (no ";
  error += kModule;
  error += ")";
  for (const std::string& place : places) {
    if (::access(place.c_str(), F_OK) != 0) continue;
    void* module = ::dlopen(place.c_str(), RTLD_NOW | RTLD_LOCAL);
    // The first file found decides: one that fails to load ends the search.
    if (module == nullptr) {
      const char* why = ::dlerror();
      error = "cannot load " + place + ": " + (why != nullptr ? why : "unknown error");
      return nullptr;
    }
    using Entry = const NetworkApi* (*)();
    const auto entry = reinterpret_cast<Entry>(::dlsym(module, "WebtrawlNetworkApi"));
    if (entry == nullptr) {
      error = place + " is not the module of this program";
      return nullptr;
    }
    return entry();
  }
  return nullptr;
}

}  // namespace

const NetworkApi* LoadNetwork(std::string& error) {
  // Loaded once; the module stays for the rest of the run.
  static std::string load_error;
  // load_error has to be declared first, since this initializer writes into it. A failure is kept
  // as well and not retried.
  static const NetworkApi* const api = Load(load_error);
  error = load_error;
  return api;
}

std::string DefaultCachePath() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  // A relative value is passed over, as the XDG rules ask.
  if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/webtrawl/far-urls.sqlite";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] != '\0') {
    return std::string(home) + "/.cache/webtrawl/far-urls.sqlite";
  }
  return "";
}

}  // namespace webtrawl::external
