#include "tests/e2e/site.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace webtrawl::e2e {
namespace fs = std::filesystem;

std::string Crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void Site::SetUp() {
  std::string templ = (fs::temp_directory_path() / "webtrawl-site-XXXXXX").string();
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  root_ = templ;
}

void Site::TearDown() {
  std::error_code ignored;
  fs::remove_all(root_ + ".out", ignored);
  fs::remove_all(root_, ignored);
}

void Site::File(const std::string& name, const std::string& content) {
  fs::path path = fs::path(root_) / name;
  fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

void Site::Dir(const std::string& name) {
  fs::create_directories(fs::path(root_) / name);
}

std::string Site::Read(const std::string& name) const {
  std::ifstream in(fs::path(root_) / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string Site::Run(const std::vector<std::string>& args, const std::string& input) {
  return Run(args, input, Process{});
}

std::string Site::Run(const std::vector<std::string>& args, const std::string& input,
                      const Process& process) {
  fs::create_directories(root_ + ".out");
  const std::string in = root_ + ".out/stdin", out = root_ + ".out/stdout",
                    err = root_ + ".out/stderr";
  std::ofstream(in, std::ios::binary) << input;
  std::ofstream(out, std::ios::binary).flush();
  std::ofstream(err, std::ios::binary).flush();
  // The reading end is closed before the program starts, so its first write meets no reader.
  int pipe_ends[2] = {-1, -1};
  if (process.broken_pipe) {
    EXPECT_EQ(::pipe(pipe_ends), 0);
    ::close(pipe_ends[0]);
  }
  pid_t pid = ::fork();
  if (pid == 0) {
    const std::string where = process.directory.empty() ? root_ : root_ + "/" + process.directory;
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    const std::string& out_name = process.output.empty() ? out : process.output;
    int fd_in = ::open(in.c_str(), O_RDONLY);
    int fd_out = process.broken_pipe ? pipe_ends[1]
                                     : ::open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int fd_err = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ::dup2(fd_in, 0);
    ::dup2(fd_out, 1);
    ::dup2(fd_err, 2);
    for (int fd : {fd_in, fd_out, fd_err}) {
      if (fd > 2) ::close(fd);
    }
    for (int fd : process.closed) ::close(fd);
    rlimit file_size{};
    ::getrlimit(RLIMIT_FSIZE, &file_size);
    file_size.rlim_cur = std::min<rlim_t>(process.file_size, file_size.rlim_max);
    if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0) ::_exit(125);
    if (process.address_space != 0) {
      const rlimit space{process.address_space, process.address_space};
      if (::setrlimit(RLIMIT_AS, &space) != 0) ::_exit(125);
    }
    // A signal the test process ignores would be ignored by the program too.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    ::alarm(process.seconds);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(WEBTRAWL_BINARY));
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(WEBTRAWL_BINARY, argv.data());
    ::_exit(127);
  }
  if (process.broken_pipe) ::close(pipe_ends[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream e(err, std::ios::binary);
  std::stringstream err_text;
  err_text << e.rdbuf();
  stderr_ = err_text.str();
  std::ifstream o(out, std::ios::binary);
  std::stringstream text;
  text << o.rdbuf();
  return text.str();
}

}  // namespace webtrawl::e2e
