#include <unistd.h>

#include <string>
#include <vector>

#include "common/console.h"
#include "common/run_context.h"
#include "driver/command_line.h"
#include "lfn/file_layer.h"
#include "platform/posix_dos.h"

extern char** environ;

int main(int argc, char** argv) {
  webtrawl::Console console(STDOUT_FILENO, STDIN_FILENO);
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  std::vector<std::string> environment;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) environment.emplace_back(*e);
  char self[4096];
  ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string program = n > 0 ? std::string(self, static_cast<std::size_t>(n))
                              : std::string(argc > 0 ? argv[0] : "webtrawl");
  webtrawl::platform::PosixDos dos(console, std::move(args), std::move(program),
                                   std::move(environment));
  webtrawl::lfn::FileLayer files(dos, console);
  webtrawl::RunContext run(console);
  webtrawl::RunProgram(run, files);
}
