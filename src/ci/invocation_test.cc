#include "ci/invocation.h"

#include <gtest/gtest.h>

namespace webtrawl::ci {
namespace {

struct InvocationCase {
  std::vector<std::string> args;
  std::optional<std::string> json_file;
  std::vector<std::string> fail_on;
  std::vector<std::string> arguments;  // what the checker gets
};

TEST(ParseInvocation, TakesItsOptionsFirstAndHandsTheRestOnAsTheyAre) {
  const std::vector<std::string> defaults = KindNames(DefaultKinds());
  const InvocationCase cases[] = {
      {{}, std::nullopt, defaults, {}},
      {{"/V1", "index.htm"}, std::nullopt, defaults, {"/V1", "index.htm"}},
      {{"--json", "r.json", "index.htm"}, "r.json", defaults, {"index.htm"}},
      {{"--json=r.json", "--fail-on=none"}, "r.json", {}, {}},
      {{"--fail-on", "local,not-8.3", "/?"}, std::nullopt, {"not-8.3", "local"}, {"/?"}},
      // A later option replaces an earlier one.
      {{"--json", "a", "--json", "b", "--fail-on", "all", "--fail-on", "local"},
       "b",
       {"local"},
       {}},
      // A value that looks like an option is the value.
      {{"--json", "--fail-on", "x.htm"}, "--fail-on", defaults, {"x.htm"}},
      // "--" ends the options; everything after the first argument of the checker is its own.
      {{"--", "--json", "x"}, std::nullopt, defaults, {"--json", "x"}},
      {{"index.htm", "--json", "x"}, std::nullopt, defaults, {"index.htm", "--json", "x"}},
      {{"-h", "--json", "x"}, std::nullopt, defaults, {"-h", "--json", "x"}},
      {{"--json", "r.json", "--", "--"}, "r.json", defaults, {"--"}},
  };
  for (const InvocationCase& c : cases) {
    Invocation invocation;
    std::string error;
    ASSERT_TRUE(ParseInvocation(c.args, invocation, error))
        << ::testing::PrintToString(c.args) << ": " << error;
    EXPECT_EQ(invocation.json_file, c.json_file) << ::testing::PrintToString(c.args);
    EXPECT_EQ(KindNames(invocation.fail_on), c.fail_on) << ::testing::PrintToString(c.args);
    EXPECT_EQ(invocation.arguments, c.arguments) << ::testing::PrintToString(c.args);
    EXPECT_FALSE(invocation.help || invocation.version);
  }
  Invocation invocation;
  std::string error;
  ASSERT_TRUE(ParseInvocation({"--help", "--version", "x"}, invocation, error));
  EXPECT_TRUE(invocation.help && invocation.version);
}

struct ErrorCase {
  std::vector<std::string> args;
  std::string_view error_begins;
};

TEST(ParseInvocation, RefusesAnUnknownOptionAMissingValueAndAnUnknownKind) {
  const ErrorCase cases[] = {
      {{"--frob"}, "unknown option \"--frob\""},
      {{"--jsonx=a"}, "unknown option \"--jsonx=a\""},
      {{"--help=yes"}, "unknown option \"--help=yes\""},
      {{"--json"}, "option \"--json\" needs a value"},
      {{"--fail-on"}, "option \"--fail-on\" needs a value"},
      {{"--json="}, "option \"--json\" needs a file name"},
      {{"--json", ""}, "option \"--json\" needs a file name"},
      {{"--fail-on", "missing"}, "unknown kind \"missing\" in --fail-on (kinds: all, none,"},
      {{"--fail-on="}, "an empty kind in --fail-on"},
  };
  for (const ErrorCase& c : cases) {
    Invocation invocation;
    invocation.arguments = {"kept"};
    std::string error;
    EXPECT_FALSE(ParseInvocation(c.args, invocation, error)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(error.substr(0, c.error_begins.size()), c.error_begins);
    EXPECT_EQ(invocation.arguments, std::vector<std::string>{"kept"});
  }
}

}  // namespace
}  // namespace webtrawl::ci

namespace webtrawl::ci {
namespace {

// --external and its settings become one /X argument in front of the checker's; the far kinds
// join the default selection, but not a selection given.
TEST(ParseInvocation, ExternalBecomesTheCheckersOption) {
  std::vector<std::string> far_defaults = KindNames(DefaultKinds() | FarKinds());
  const InvocationCase cases[] = {
      {{"--external", "index.htm"}, std::nullopt, far_defaults, {"/X", "index.htm"}},
      {{"--external-redirects", "--external-timeout=5", "--", "/M"},
       std::nullopt,
       far_defaults,
       {"/Xredirects,timeout=5", "/M"}},
      {{"--fail-on=local", "--external"}, std::nullopt, {"local"}, {"/X"}},
  };
  for (const InvocationCase& c : cases) {
    Invocation invocation;
    std::string error;
    ASSERT_TRUE(ParseInvocation(c.args, invocation, error))
        << ::testing::PrintToString(c.args) << ": " << error;
    EXPECT_TRUE(invocation.external);
    EXPECT_EQ(KindNames(invocation.fail_on), c.fail_on) << ::testing::PrintToString(c.args);
    EXPECT_EQ(invocation.arguments, c.arguments) << ::testing::PrintToString(c.args);
  }
  const struct {
    const char* arg;
    const char* error;
  } bad[] = {
      {"--external-bogus", "option \"--external-bogus\": unknown setting \"bogus\""},
      {"--external-cache=a,b", "option \"--external-cache=a,b\": a value cannot hold a comma"},
      {"--external-timeout",
       "option \"--external-timeout\": the setting \"timeout\" needs a value"},
  };
  for (const auto& c : bad) {
    Invocation invocation;
    std::string error;
    EXPECT_FALSE(ParseInvocation({c.arg, "index.htm"}, invocation, error)) << c.arg;
    EXPECT_EQ(error, c.error);
  }
}

}  // namespace
}  // namespace webtrawl::ci
