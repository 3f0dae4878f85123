// A small site on disk and a run of the real program over it: the fixture of the end-to-end
// tests. Expected reports are written with "\n" line ends; Crlf turns them into the program's
// CR LF.
#ifndef TESTS_E2E_SITE_H_
#define TESTS_E2E_SITE_H_

#include <gtest/gtest.h>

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

  // Runs the program in the site's root with `args` and `input` on standard input; returns its
  // standard output. The exit code goes to exitCode_, standard error to stderr_.
  std::string Run(const std::vector<std::string>& args, const std::string& input = "");

  std::string root_;
  int exitCode_ = -1;
  std::string stderr_;
};

}  // namespace webtrawl::e2e

#endif  // TESTS_E2E_SITE_H_
