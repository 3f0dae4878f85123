// A small site on disk and a run of the real program over it: the fixture of the end-to-end
// tests. Expected reports are written with "\n" line ends; Crlf turns them into the program's
// CR LF.
//
// WEBTRAWL_E2E_PROGRAM, when set, is the program the runs start in place of the one built here:
// the Windows build ("webtrawl.exe", with WEBTRAWL_E2E_WRAPPER=wine). A report that depends on
// the platform is checked by a test marked POSIX_ONLY or WINDOWS_ONLY, which the other platform
// skips, saying why.
//
// WEBTRAWL_E2E_WRAPPER, when set, is a command (words split at blanks) that every run starts the
// program under, such as a memory checker; "{log}" in it stands for a file, written by the
// checker in place of standard error (valgrind's --log-file={log}), so that runs with standard
// error closed can be checked too. A run in which a checker reports, in that file or on standard
// error (ASan, LSan, UBSan or valgrind, each of whose lines begins "==PID=="), fails the test
// that made it.
#ifndef WEBTRAWL_TESTS_E2E_SITE_H_
#define WEBTRAWL_TESTS_E2E_SITE_H_

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace webtrawl::e2e {

std::string Crlf(std::string_view text);

class Site : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Writes `content` to `name` (relative to the site), making its directories.
  void File(const std::string& name, const std::string& content);
  void Dir(const std::string& name);
  // The content of a file of the site.
  std::string Read(const std::string& name) const;

  // How the program's process is set up beyond its arguments and input.
  struct Process {
    // Standard handles (0, 1, 2) closed when the program starts.
    std::vector<int> closed = {};
    // Standard output on this file (such as "/dev/full") in place of the captured one.
    std::string output = {};
    // Standard output a pipe whose reader has gone.
    bool broken_pipe = false;
    // The address space of the process (RLIMIT_AS), in bytes; 0 for no limit.
    std::uint64_t address_space = 0;
    // The descriptors of the process (RLIMIT_NOFILE); 0 for the limit the tests run under. A
    // limit that cannot be set ends the run with exit code 125.
    std::uint64_t descriptors = 0;
    // A run still going after this many seconds is stopped by SIGALRM (exit code 128 + 14), and
    // one that writes a file past this size by SIGXFSZ (128 + 25), so that a run that does not
    // end cannot fill the disk either.
    unsigned seconds = 120;
    std::uint64_t file_size = 256u << 20;
    // The folder of the site the program runs in; the site's root when empty.
    std::string directory = {};
    // Run as a user who is not root, so that permissions bite: as the user "nobody" when the
    // tests run as root, as the tests' own user otherwise. Check UnprivilegedProblem() first.
    bool unprivileged = false;
    // WEBTRAWL_THREADS for the run. When empty, the program runs twice, on one thread and then
    // reading ahead on eight, and the two must give the same report, exit code, standard error
    // and files of the site (the list file); what the one-thread run gave is returned.
    std::string threads = {};
  };

  // Runs the program in the site's root with `args` and `input` on standard input; returns its
  // standard output (empty when it is not captured). The exit code goes to exit_code_ (128 and
  // the signal's number for a run that a signal ended), standard error to stderr_.
  std::string Run(const std::vector<std::string>& args, const std::string& input = "");
  std::string Run(const std::vector<std::string>& args, const std::string& input,
                  const Process& process);

  // Why the program cannot be run unprivileged here (no user "nobody", no right to change to it,
  // the program or the site out of its reach); empty when it can. Makes the site's root readable
  // to all.
  std::string UnprivilegedProblem();

  // Mounts a file system of `bytes` in memory on the new folder `name` of the site, unmounted when
  // the test ends. Returns why it cannot (not root, no right to mount), or empty.
  std::string MountMemoryDisk(const std::string& name, std::size_t bytes);

  // The regular files of the site that are not pages (so the list files), with their content.
  std::map<std::string, std::string> NonPages() const;

  // Whether runs start the program under a wrapper (see above), which makes them slower and
  // changes the process's address space.
  static bool Wrapped();
  // Whether the program under test is a Windows program (WEBTRAWL_E2E_PROGRAM names an .exe).
  static bool WindowsProgram();

  static std::string ProgramUnderTest();

 private:
  std::string RunOnce(const std::vector<std::string>& args, const std::string& input,
                      const Process& process, const std::string& threads);

 protected:
  std::string root_;
  // The program the runs start: the one built, or a copy that an unprivileged user can reach.
  std::string program_ = ProgramUnderTest();
  std::vector<std::string> mounts_;
  int exit_code_ = -1;
  std::string stderr_;
};

// Skips the rest of a test whose report holds for POSIX systems only, with the reason.
#define POSIX_ONLY(reason)                         \
  do {                                             \
    if (::webtrawl::e2e::Site::WindowsProgram()) { \
      GTEST_SKIP() << "POSIX only: " << (reason);  \
    }                                              \
  } while (0)

// Skips the rest of a test of what Windows does by design, when the program is not a Windows one.
#define WINDOWS_ONLY(reason)                        \
  do {                                              \
    if (!::webtrawl::e2e::Site::WindowsProgram()) { \
      GTEST_SKIP() << "Windows only: " << (reason); \
    }                                               \
  } while (0)

}  // namespace webtrawl::e2e

#endif  // WEBTRAWL_TESTS_E2E_SITE_H_
