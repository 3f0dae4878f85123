/*
 * Builds a site in a fresh temporary folder, starts the program over it in a child process and
 * collects its output, exit code and standard error. The path in root_ ties the pieces together:
 * beside the site lie a folder ending in ".out" for the captured streams and one ending in ".bin"
 * for a copy of the program. Run decides whether to compare a one-thread run with an eight-thread
 * run, and RunOnce does each fork and exec. SetUp must come before the rest, and
 * UnprivilegedProblem before an unprivileged run, because it opens the site to other users and may
 * change program_.
 */
#include "tests/e2e/site.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace webtrawl::e2e {
namespace fs = std::filesystem;
namespace {

// Splits at blanks with no quoting, so a word cannot contain a blank. An unset or blank variable
// gives an empty list, which the callers take as "no wrapper".
std::vector<std::string> WrapperWords() {
  std::vector<std::string> words;
  const char* wrapper = std::getenv("WEBTRAWL_E2E_WRAPPER");
  std::istringstream in(wrapper != nullptr ? wrapper : "");
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

// The user an unprivileged run takes: "nobody" when the tests run as root, else no change.
struct Unprivileged {
  // While this is false the ids below mean nothing and BecomeUnprivileged does nothing.
  bool change = false;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Fails only for root on a system without "nobody"; any other user already counts as unprivileged.
bool FindUnprivileged(Unprivileged& user) {
  user = {};
  if (::geteuid() != 0) return true;
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) return false;
  const group* nogroup = ::getgrnam("nogroup");
  user = {true, nobody->pw_uid, nogroup != nullptr ? nogroup->gr_gid : nobody->pw_gid};
  return true;
}

// In a child of fork: gives up root for good, groups first, while the right to change them is
// still held.
bool BecomeUnprivileged(const Unprivileged& user) {
  if (!user.change) return true;
  // Real, effective and saved ids are all set, so no saved root id is left to return to.
  return ::setgroups(0, nullptr) == 0 && ::setresgid(user.gid, user.gid, user.gid) == 0 &&
         ::setresuid(user.uid, user.uid, user.uid) == 0 && ::geteuid() == user.uid;
}

// The lines of a memory or behaviour checker begin "==PID=="; UBSan's say "runtime error".
bool CheckerReported(const std::string& errors, pid_t pid) {
  // An exec keeps the process id, so the id from fork is the one a checker prints: for 4711 the
  // text sought is "==4711==".
  return errors.find("==" + std::to_string(pid) + "==") != std::string::npos ||
         errors.find("runtime error:") != std::string::npos;
}

}  // namespace

// Expects bare line feeds: "a\nb" becomes "a\r\nb", but a "\r\n" already there would become
// "\r\r\n".
std::string Crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

void Site::SetUp() {
  // mkdtemp replaces the six X in the string itself, so it must be writable, and afterwards it
  // holds the real path.
  std::string templ = (fs::temp_directory_path() / "webtrawl-site-XXXXXX").string();
  ASSERT_NE(::mkdtemp(templ.data()), nullptr);
  root_ = templ;
}

void Site::TearDown() {
  // Mounts go first, since a folder that is still a mount point cannot be removed.
  for (const std::string& mount : mounts_) ::umount2(mount.c_str(), MNT_DETACH);
  std::error_code ignored;
  fs::remove_all(root_ + ".out", ignored);
  fs::remove_all(root_ + ".bin", ignored);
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

// A missing file reads as an empty string, just like an empty one.
std::string Site::Read(const std::string& name) const {
  std::ifstream in(fs::path(root_) / name, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Site::Wrapped() {
  return !WrapperWords().empty();
}

std::string Site::ProgramUnderTest() {
  const char* program = std::getenv("WEBTRAWL_E2E_PROGRAM");
  return program != nullptr && *program != '\0' ? program : WEBTRAWL_BINARY;
}

bool Site::WindowsProgram() {
  const std::string program = ProgramUnderTest();
  // The size test keeps size() - 4 from wrapping round for names shorter than four characters.
  return program.size() >= 4 && program.compare(program.size() - 4, 4, ".exe") == 0;
}

std::string Site::UnprivilegedProblem() {
  // mkdtemp makes the folder with mode 700, which would keep another user out.
  fs::permissions(root_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                             fs::perms::others_read | fs::perms::others_exec);
  Unprivileged user;
  if (!FindUnprivileged(user)) return "the tests run as root and there is no user \"nobody\"";
  const std::vector<std::string> wrapper = WrapperWords();
  // The prefix test keeps a second call from copying the copy onto itself.
  if (wrapper.empty() && !program_.starts_with(root_ + ".bin/")) {
    // The build folder may be in a private place (a fresh clone in a folder of mode 700), out of
    // the user's reach; a copy of the program beside the site is not.
    const std::string copy = root_ + ".bin/" + fs::path(program_).filename().string();
    std::error_code failed;
    fs::create_directories(root_ + ".bin", failed);
    fs::permissions(root_ + ".bin",
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    failed);
    if (!failed && fs::copy_file(program_, copy, fs::copy_options::overwrite_existing, failed)) {
      program_ = copy;
    }
  }
  // Under a wrapper it is the wrapper that gets executed, so that is what the probe tests.
  const std::string program = wrapper.empty() ? program_ : wrapper[0];
  // The probe needs its own process, because giving up root cannot be undone in the test process.
  pid_t pid = ::fork();
  if (pid == 0) {
    if (!BecomeUnprivileged(user)) ::_exit(1);
    // A name without a slash is searched for in PATH by execvp, so access could not judge it.
    if (::access(program.c_str(), X_OK) != 0 && program.find('/') != std::string::npos) {
      ::_exit(2);
    }
    ::_exit(::access(root_.c_str(), R_OK | X_OK) == 0 ? 0 : 3);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  switch (WIFEXITED(status) ? WEXITSTATUS(status) : -1) {
    case 0:
      return "";
    case 1:
      return "the tests run as root and cannot change to the user \"nobody\"";
    case 2:
      return "the user \"nobody\" cannot run " + program;
    case 3:
      return "the user \"nobody\" cannot read the site in " + root_;
    default:
      return "the check for an unprivileged user failed";
  }
}

std::string Site::MountMemoryDisk(const std::string& name, std::size_t bytes) {
  if (::geteuid() != 0) return "mounting a file system needs root";
  const std::string path = root_ + "/" + name;
  fs::create_directories(path);
  const std::string size = "size=" + std::to_string(bytes);
  if (::mount("tmpfs", path.c_str(), "tmpfs", 0, size.c_str()) != 0) {
    return std::string("a file system in memory cannot be mounted here: ") + std::strerror(errno);
  }
  // Recorded only once mounted, so TearDown unmounts nothing else.
  mounts_.push_back(path);
  return "";
}

std::string Site::Run(const std::vector<std::string>& args, const std::string& input) {
  return Run(args, input, Process{});
}

std::map<std::string, std::string> Site::NonPages() const {
  std::map<std::string, std::string> files;
  std::error_code failed;
  for (auto it = fs::recursive_directory_iterator(
           root_, fs::directory_options::skip_permission_denied, failed);
       !failed && it != fs::recursive_directory_iterator(); it.increment(failed)) {
    std::string name = it->path().filename().string();
    std::transform(name.begin(), name.end(), name.begin(), ::toupper);
    // The second ending has no dot, so "page.xhtml" counts as a page as well.
    if (name.ends_with(".HTM") || name.ends_with("HTML")) continue;
    std::error_code kind;
    // The link test is needed because is_regular_file follows links.
    if (it->is_symlink(kind) || !it->is_regular_file(kind)) continue;
    std::ifstream in(it->path(), std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    files[it->path().string()] = in ? text.str() : "(unreadable)";
  }
  return files;
}

std::string Site::Run(const std::vector<std::string>& args, const std::string& input,
                      const Process& process) {
  // A given thread count, or a wrapper, means a single run with no comparison.
  if (!process.threads.empty() || Wrapped()) return RunOnce(args, input, process, process.threads);
  const std::string one = RunOnce(args, input, process, "1");
  const int one_exit = exit_code_;
  const std::string one_stderr = stderr_;
  // Taken before the second run, which can overwrite the same files.
  const std::map<std::string, std::string> one_files = NonPages();
  const std::string eight = RunOnce(args, input, process, "8");
  EXPECT_EQ(eight, one) << "the report read ahead on eight threads differs";
  EXPECT_EQ(exit_code_, one_exit) << "the exit code read ahead on eight threads differs";
  EXPECT_EQ(stderr_, one_stderr) << "standard error read ahead on eight threads differs";
  EXPECT_EQ(NonPages(), one_files) << "the list file read ahead on eight threads differs";
  // The second run replaced both members; the caller must see those of the run whose report it
  // gets.
  exit_code_ = one_exit;
  stderr_ = one_stderr;
  return one;
}

std::string Site::RunOnce(const std::vector<std::string>& args, const std::string& input,
                          const Process& process, const std::string& threads) {
  fs::create_directories(root_ + ".out");
  const std::string in = root_ + ".out/stdin", out = root_ + ".out/stdout",
                    err = root_ + ".out/stderr";
  std::ofstream(in, std::ios::binary) << input;
  // Emptied beforehand, so a run whose output goes elsewhere does not return the text of an
  // earlier one.
  std::ofstream(out, std::ios::binary).flush();
  std::ofstream(err, std::ios::binary).flush();
  // The reading end is closed before the program starts, so its first write meets no reader.
  int pipe_ends[2] = {-1, -1};
  if (process.broken_pipe) {
    EXPECT_EQ(::pipe(pipe_ends), 0);
    ::close(pipe_ends[0]);
  }
  // The wrapper's own report goes to a file that any user may write, so that it neither mixes
  // with the program's standard error nor needs one.
  const std::string log = root_ + ".out/checker.log";
  std::ofstream(log, std::ios::binary).flush();
  fs::permissions(log, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                           fs::perms::group_write | fs::perms::others_read |
                           fs::perms::others_write);
  std::vector<std::string> wrapper = WrapperWords();
  for (std::string& word : wrapper) {
    if (std::size_t at = word.find("{log}"); at != std::string::npos) word.replace(at, 5, log);
  }
  Unprivileged user;
  if (process.unprivileged && !FindUnprivileged(user)) {
    ADD_FAILURE() << "no unprivileged user: check UnprivilegedProblem() first";
  }
  std::vector<std::string> command = wrapper;
  command.push_back(program_);
  command.insert(command.end(), args.begin(), args.end());
  // These pointers reach into the strings of command, which must not change from here to the exec.
  std::vector<char*> argv;
  for (std::string& word : command) argv.push_back(word.data());
  argv.push_back(nullptr);
  // The child leaves only through exec or _exit, so it never runs the test framework's own
  // clean-up. Codes 124 to 127 tell which step failed: the user, a limit, the folder or the exec.
  pid_t pid = ::fork();
  if (pid == 0) {
    const std::string where = process.directory.empty() ? root_ : root_ + "/" + process.directory;
    if (::chdir(where.c_str()) != 0) ::_exit(126);
    // Set in the child, so the test process keeps its own environment.
    if (!threads.empty()) ::setenv("WEBTRAWL_THREADS", threads.c_str(), 1);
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
    // After the captured files are open, which the user taken may not write.
    if (process.unprivileged && !BecomeUnprivileged(user)) ::_exit(124);
    for (int fd : process.closed) ::close(fd);
    rlimit file_size{};
    ::getrlimit(RLIMIT_FSIZE, &file_size);
    // Only the soft limit is lowered, and never above the hard one, which an ordinary user may not
    // raise.
    file_size.rlim_cur = std::min<rlim_t>(process.file_size, file_size.rlim_max);
    if (::setrlimit(RLIMIT_FSIZE, &file_size) != 0) ::_exit(125);
    for (const auto& [resource, value] : {std::pair{RLIMIT_AS, process.address_space},
                                          std::pair{RLIMIT_NOFILE, process.descriptors}}) {
      const rlimit limit{value, value};
      if (value != 0 && ::setrlimit(resource, &limit) != 0) ::_exit(125);
    }
    // A signal the test process ignores would be ignored by the program too.
    ::signal(SIGPIPE, SIG_DFL);
    ::signal(SIGXFSZ, SIG_DFL);
    // A memory checker runs the program tens of times slower.
    ::alarm(wrapper.empty() ? process.seconds : process.seconds * 20);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  // The parent's copy of the writing end is of no use after the fork and would otherwise stay
  // open.
  if (process.broken_pipe) ::close(pipe_ends[1]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  exit_code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  std::ifstream e(err, std::ios::binary);
  std::stringstream err_text;
  err_text << e.rdbuf();
  stderr_ = err_text.str();
  std::ifstream l(log, std::ios::binary);
  std::stringstream log_text;
  log_text << l.rdbuf();
  // Both places are searched, since a checker built into the program writes to standard error even
  // without a wrapper.
  for (const std::string& report : {log_text.str(), stderr_}) {
    if (CheckerReported(report, pid)) {
      ADD_FAILURE() << "a checker reported on the run of the program:\n" << report.substr(0, 20000);
    }
  }
  std::ifstream o(out, std::ios::binary);
  std::stringstream text;
  text << o.rdbuf();
  return text.str();
}

}  // namespace webtrawl::e2e
