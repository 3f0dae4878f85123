/*
 * Drives the command-line reader with tables of argument lists, each paired with the fields it
 * must set or the message it must be refused with. ParseInvocation writes onto the Invocation it
 * is handed, so each call gets a newly built one and no row sees the options of the row before.
 * The help text and the manual page are held against OptionNames(), so an option added there fails
 * here until both name it. WEBTRAWL_HAVE_EXTERNAL picks at compile time which tests of --external
 * are built.
 */
#include "ci/invocation.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace webtrawl::ci {
namespace {

// One accepted command line and the fields it must give. The kinds are held by name, in the order
// KindNames gives and not the order typed: "local,not-8.3" is expected as not-8.3, local.
struct InvocationCase {
  std::vector<std::string> args;
  std::vector<Output> outputs;
  std::vector<std::string> fail_on;
  std::vector<std::string> operands;
  std::vector<std::string> after_dashes = {};
};

// A later --json takes the place of any earlier json output, even one that came from --output, and
// goes to the end of the list: json=a, classic=b.txt and then --json c leave classic=b.txt,
// json=c.
TEST(ParseInvocation, TakesItsOptionsWhereverTheyStand) {
  // Asked of DefaultKinds() instead of written out, so that a change of the default selection
  // needs no change in the table.
  const std::vector<std::string> defaults = KindNames(DefaultKinds());
  const InvocationCase cases[] = {
      {{}, {}, defaults, {}},
      {{"index.htm", "/abs/site/"}, {}, defaults, {"index.htm", "/abs/site/"}},
      {{"--json", "r.json", "index.htm"}, {{"json", "r.json"}}, defaults, {"index.htm"}},
      {{"index.htm", "--json", "r.json"}, {{"json", "r.json"}}, defaults, {"index.htm"}},
      {{"--json=r.json", "--fail-on=none"}, {{"json", "r.json"}}, {}, {}},
      {{"a.htm", "--fail-on", "local,not-8.3", "b.htm"},
       {},
       {"not-8.3", "local"},
       {"a.htm", "b.htm"}},
      // A later option replaces an earlier one; --output adds to the list.
      {{"--json", "a", "--json", "b", "--fail-on", "all", "--fail-on", "local"},
       {{"json", "b"}},
       {"local"},
       {}},
      {{"--output", "json=a", "--output=classic=b.txt", "--json", "c"},
       {{"classic", "b.txt"}, {"json", "c"}},
       defaults,
       {}},
      // A value that looks like an option is the value.
      {{"--json", "--fail-on", "x.htm"}, {{"json", "--fail-on"}}, defaults, {"x.htm"}},
      // "--" ends the options, and a lone "-" is no option.
      {{"--", "--json", "x"}, {}, defaults, {}, {"--json", "x"}},
      {{"-", "--", "/U1", "-h"}, {}, defaults, {"-"}, {"/U1", "-h"}},
      {{"--json", "r.json", "--", "--"}, {{"json", "r.json"}}, defaults, {}, {"--"}},
  };
  for (const InvocationCase& c : cases) {
    Invocation invocation;
    std::string error;
    // ASSERT leaves the whole test, since the fields of a refused command line say nothing; the
    // rows after it are then not run.
    ASSERT_TRUE(ParseInvocation(c.args, invocation, error))
        << ::testing::PrintToString(c.args) << ": " << error;
    EXPECT_EQ(invocation.outputs, c.outputs) << ::testing::PrintToString(c.args);
    EXPECT_EQ(KindNames(invocation.fail_on), c.fail_on) << ::testing::PrintToString(c.args);
    EXPECT_EQ(invocation.operands, c.operands) << ::testing::PrintToString(c.args);
    EXPECT_EQ(invocation.after_dashes, c.after_dashes) << ::testing::PrintToString(c.args);
    // No row gives a flag before "--", so each flag must still be false. The row with "-h" after
    // "--" depends on this check: there it is an argument of the checker and must not ask for the
    // help.
    EXPECT_FALSE(invocation.help || invocation.version || invocation.classic || invocation.all ||
                 invocation.orphans);
  }
}

TEST(ParseInvocation, SetsEachFlagAndValue) {
  Invocation invocation;
  std::string error;
  ASSERT_TRUE(ParseInvocation({"-h", "x", "-V", "--classic", "--all", "--orphans", "--root", "site",
                               "--config=c.toml", "--format", "json"},
                              invocation, error))
      << error;
  EXPECT_TRUE(invocation.help && invocation.version && invocation.classic && invocation.all &&
              invocation.orphans);
  // The optional is compared with a plain value. An unset one is unequal to any value, so an
  // option that was missed fails the check without being dereferenced.
  EXPECT_EQ(invocation.root, "site");
  EXPECT_EQ(invocation.config, "c.toml");
  EXPECT_EQ(invocation.format, "json");
  EXPECT_EQ(invocation.operands, std::vector<std::string>{"x"});
}

// A refused command line and how its message starts. Only the start is compared, so a row can stop
// before a long tail such as the list of kinds; an empty start would match any message.
struct ErrorCase {
  std::vector<std::string> args;
  std::string_view error_begins;
};

// The message tells apart a value that is absent and one that is empty: "--json" as the last
// argument "needs a value", while "--json=" and an empty next argument "need a file name". Short
// options cannot be joined, so "-hV" is one unknown option. Two outputs to one file are refused
// whichever options name it and in either order.
TEST(ParseInvocation, RefusesAnUnknownOptionAMissingValueAndABadValue) {
  const ErrorCase cases[] = {
      {{"--frob"}, "unknown option \"--frob\""},
      {{"--jsonx=a"}, "unknown option \"--jsonx\""},
      {{"-x"}, "unknown option \"-x\""},
      {{"-hV"}, "unknown option \"-hV\""},
      {{"--help=yes"}, "option \"--help\" takes no value"},
      {{"--json"}, "option \"--json\" needs a value"},
      {{"--fail-on"}, "option \"--fail-on\" needs a value"},
      {{"--json="}, "option \"--json\" needs a file name"},
      {{"--json", ""}, "option \"--json\" needs a file name"},
      {{"--root="}, "option \"--root\" needs a folder"},
      {{"--fail-on", "missing"}, "unknown kind \"missing\" in --fail-on (kinds: all, none,"},
      {{"--fail-on="}, "an empty kind in --fail-on"},
      {{"--format", "xml"},
       "unknown format \"xml\" in --format (formats: text, classic, json, github, junit, sarif)"},
      {{"--format="},
       "an empty format in --format (formats: text, classic, json, github, junit, sarif)"},
      // Case matters, and the baseline is no format of --format or --output.
      {{"--format", "JSON"}, "unknown format \"JSON\" in --format"},
      {{"--format", "baseline"}, "unknown format \"baseline\" in --format"},
      {{"--output", "baseline=b.txt"}, "unknown format \"baseline\" in --output"},
      {{"--format"}, "option \"--format\" needs a value"},
      {{"--output", "json"}, "option \"--output\" needs FORMAT=FILE, not \"json\""},
      {{"--output", "xml=a"}, "unknown format \"xml\" in --output"},
      {{"--output", "json="}, "option \"--output\" needs a file name after \"json=\""},
      {{"--output", "junit=a", "--output", "sarif=a"},
       "the file \"a\" is given as more than one output"},
      {{"--write-baseline", "a", "--output", "text=a"},
       "the file \"a\" is given as more than one output"},
      {{"--output", "text=a", "--write-baseline", "a"},
       "the file \"a\" is given as more than one output"},
      {{"--output", "text=a", "--json", "a"}, "the file \"a\" is given as more than one output"},
      {{"--ignore", ""}, "option \"--ignore\" needs a pattern"},
      {{"--ignore-file="}, "option \"--ignore-file\" needs a pattern"},
      {{"--baseline="}, "option \"--baseline\" needs a file name"},
      {{"--write-baseline", ""}, "option \"--write-baseline\" needs a file name"},
      {{"--ignore-kind", "missing"},
       "unknown kind \"missing\" in --ignore-kind (kinds: missing-file, missing-directory, "
       "missing-fragment, directory-found, non-directory-found, unreadable-file, not-8.3, "
       "not-lower-case, value-empty, backslash, make-relative, local, not-in-quotes, odd-a-ref, "
       "base-not-handled, treble-dot, repeated-name, unused-name"},
      {{"--outputs", "text=a"}, "unknown option \"--outputs\""},
  };
  for (const ErrorCase& c : cases) {
    Invocation invocation;
    // Planted before the call to show that a refusal leaves the operands alone. The rows hold no
    // operand of their own, so a refused option or its value kept as an operand would show up
    // here.
    invocation.operands = {"kept"};
    std::string error;
    EXPECT_FALSE(ParseInvocation(c.args, invocation, error)) << ::testing::PrintToString(c.args);
    // substr stops at the end of the message, so a message shorter than the expected start
    // compares unequal and does not throw.
    EXPECT_EQ(error.substr(0, c.error_begins.size()), c.error_begins) << error;
    EXPECT_EQ(invocation.operands, std::vector<std::string>{"kept"});
  }
}

#if defined(WEBTRAWL_HAVE_EXTERNAL)
// --external and its settings become the settings of one /X argument; the far kinds join the
// default selection, but not a selection given.
TEST(ParseInvocation, ExternalBecomesTheCheckersOption) {
  std::vector<std::string> far_defaults = KindNames(DefaultKinds() | FarKinds());
  // Each setting loses its "--external-" and is joined to the others with a comma in the order
  // given, so the second row gives "redirects,timeout=5". Such an option turns the far check on by
  // itself, without a plain --external.
  const struct {
    std::vector<std::string> args;
    std::vector<std::string> fail_on;
    std::string settings;
    std::vector<std::string> operands;
  } cases[] = {
      {{"--external", "index.htm"}, far_defaults, "", {"index.htm"}},
      {{"--external-redirects", "--external-timeout=5", "--", "/M"},
       far_defaults,
       "redirects,timeout=5",
       {}},
      {{"--fail-on=local", "--external"}, {"local"}, "", {}},
  };
  for (const auto& c : cases) {
    Invocation invocation;
    std::string error;
    ASSERT_TRUE(ParseInvocation(c.args, invocation, error))
        << ::testing::PrintToString(c.args) << ": " << error;
    EXPECT_TRUE(invocation.external);
    EXPECT_EQ(KindNames(invocation.fail_on), c.fail_on) << ::testing::PrintToString(c.args);
    EXPECT_EQ(invocation.external_settings, c.settings) << ::testing::PrintToString(c.args);
    EXPECT_EQ(invocation.operands, c.operands) << ::testing::PrintToString(c.args);
  }
  // A comma is refused inside a value because it separates the settings: "cache=a,b" would read as
  // two. A setting takes its value only after "=", so "--external-timeout" does not swallow the
  // index.htm that follows it.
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

#else
// A build without the far check refuses its options, saying why.
TEST(ParseInvocation, ExternalIsRefusedWhereTheBuildHasNoFarCheck) {
  Invocation invocation;
  std::string error;
  EXPECT_FALSE(ParseInvocation({"--external", "index.htm"}, invocation, error));
  // The option is still recognised in such a build, so the user reads the reason and not "unknown
  // option".
  EXPECT_EQ(error, "option \"--external\": far URLs cannot be checked in this build");
}
#endif

// Only the first "=" after the format splits an output, so "--output=sarif=b=c" writes to the file
// "b=c". A repeated --write-baseline replaces the earlier one and so does not count as the same
// file given twice. The file that --baseline reads may also be the one written.
TEST(ParseInvocation, TakesFormatsOutputsIgnoreRulesAndTheBaseline) {
  Invocation invocation;
  std::string error;
  ASSERT_TRUE(ParseInvocation({"--format",
                               "github",
                               "--format=json",
                               "--output",
                               "junit=a.xml",
                               "--output=sarif=b=c",
                               "--ignore",
                               "http*",
                               "--ignore=*.pdf",
                               "--ignore-file",
                               "old/*",
                               "--ignore-kind",
                               "not-8.3,local",
                               "--ignore-kind=unused-name",
                               "--baseline",
                               "known.txt",
                               "--write-baseline",
                               "known.txt",
                               "--write-baseline",
                               "known.txt",
                               "--json",
                               "r.json",
                               "index.htm"},
                              invocation, error))
      << error;
  EXPECT_EQ(invocation.format, "json");
  EXPECT_EQ(
      invocation.outputs,
      (std::vector<Output>{
          {"junit", "a.xml"}, {"sarif", "b=c"}, {"baseline", "known.txt"}, {"json", "r.json"}}));
  EXPECT_EQ(invocation.ignore.links, (std::vector<std::string>{"http*", "*.pdf"}));
  EXPECT_EQ(invocation.ignore.pages, std::vector<std::string>{"old/*"});
  // The kinds of both --ignore-kind options are united, whereas a second --fail-on would replace
  // the first.
  EXPECT_EQ(KindNames(invocation.ignore.kinds),
            (std::vector<std::string>{"not-8.3", "local", "unused-name"}));
  EXPECT_EQ(invocation.baseline, "known.txt");
  EXPECT_EQ(invocation.operands, std::vector<std::string>{"index.htm"});
}

TEST(HelpText, NamesEveryOptionAndEveryFormat) {
  const std::string help = HelpText();
  for (std::string_view name : OptionNames()) {
    // The space after the name keeps a longer option from standing in for a shorter one:
    // "--ignore-file" does not satisfy "--ignore".
    EXPECT_NE(help.find("--" + std::string(name) + " "), std::string::npos) << name;
  }
  for (std::string_view short_name : {"-h, --help", "-V, --version"}) {
    EXPECT_NE(help.find(short_name), std::string::npos) << short_name;
  }
  for (std::string_view format : {"text", "classic", "json", "github", "junit", "sarif"}) {
    EXPECT_NE(help.find("  " + std::string(format) + " "), std::string::npos) << format;
  }
}

#ifdef WEBTRAWL_SOURCE_DIR
TEST(ManualPage, NamesEveryOption) {
  std::ifstream in(WEBTRAWL_SOURCE_DIR "/docs/webtrawl-ci.1");
  ASSERT_TRUE(in);
  std::ostringstream text;
  text << in.rdbuf();
  // The head lines of the entries: the lines after ".TP".
  std::vector<std::string> heads;
  bool head = false;
  std::istringstream lines(text.str());
  for (std::string line; std::getline(lines, line);) {
    // The added space gives a name at the very end of the line a character after it, which the
    // search below needs to accept it as a whole name.
    if (head) heads.push_back(line + " ");
    // Set after the test above, so that the mark applies to the line that follows ".TP" and not to
    // ".TP" itself.
    head = line == ".TP";
  }
  for (std::string_view name : OptionNames()) {
    std::string spelt = "\\-\\-";
    // The page spells a hyphen as "\-", so "fail-on" is looked for as "\-\-fail\-on".
    for (char c : name) spelt += c == '-' ? std::string("\\-") : std::string(1, c);
    bool entry = false;
    for (const std::string& line : heads) {
      const std::size_t at = line.find(spelt);
      // The name must end at a space, a quote or "=". In the head of "\-\-ignore\-file" the
      // character after "\-\-ignore" is a backslash, so that head does not count for --ignore.
      entry |= at != std::string::npos &&
               std::string_view(" \"=").find(line[at + spelt.size()]) != std::string_view::npos;
    }
    EXPECT_TRUE(entry) << name;
  }
}
#endif

TEST(IsFormat, KnowsEachFormatByItsNameAndCaseMatters) {
  for (std::string_view format : {"text", "classic", "json", "github", "junit", "sarif"}) {
    EXPECT_TRUE(IsFormat(format)) << format;
  }
  // "baseline" is the format of the output that --write-baseline adds, yet it must be unknown
  // here, or --output could name it.
  for (std::string_view other : {"JSON", "", "baseline", "xml"}) {
    EXPECT_FALSE(IsFormat(other)) << other;
  }
}

// One Invocation is taken through the four combinations: --classic changes only the default, and a
// format asked for wins with it or without it.
TEST(StdoutFormat, IsTheOneAskedForElseTextAndWithClassicTheClassicReport) {
  Invocation invocation;
  EXPECT_EQ(StdoutFormat(invocation), "text");
  invocation.classic = true;
  EXPECT_EQ(StdoutFormat(invocation), "classic");
  invocation.format = "sarif";
  EXPECT_EQ(StdoutFormat(invocation), "sarif");
  invocation.classic = false;
  EXPECT_EQ(StdoutFormat(invocation), "sarif");
}

}  // namespace
}  // namespace webtrawl::ci
