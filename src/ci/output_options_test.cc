/*
 * Tests the output options by way of whole command lines given to ParseInvocation, so that
 * splitting an argument into name and value is covered along with ParseOutputOption. One test
 * reads a long line that is valid and looks at each stored field, and one runs a table of bad
 * lines against their exact messages. The choice of format for standard output is tested directly
 * on an OutputOptions, with the terminal given as a flag.
 */
#include "ci/output_options.h"

#include <gtest/gtest.h>

#include "ci/invocation.h"

namespace webtrawl::ci {
namespace {

TEST(ParseOutputOption, TakesFormatsOutputsIgnoreRulesAndTheBaseline) {
  Invocation invocation;
  std::string error;
  // Mixes the two ways to give a value, as the next argument and after "=". In
  // "--output=sarif=b=c" the first "=" ends the option's name, the second ends the format, and the
  // third belongs to the file name. The repeated --write-baseline and the baseline of the same
  // name must both be accepted.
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
                               "/V1"},
                              invocation, error))
      << error;
  const OutputOptions& o = invocation.output;
  // The later --format=json replaces github.
  EXPECT_EQ(o.format, Format::kJson);
  // Stops the test on a wrong count, since the lines below index into the vector.
  ASSERT_EQ(o.outputs.size(), 2u);
  EXPECT_EQ(o.outputs[0].format, Format::kJunit);
  EXPECT_EQ(o.outputs[0].name, "a.xml");
  EXPECT_EQ(o.outputs[1].format, Format::kSarif);
  EXPECT_EQ(o.outputs[1].name, "b=c");
  EXPECT_EQ(o.ignore.links, (std::vector<std::string>{"http*", "*.pdf"}));
  EXPECT_EQ(o.ignore.pages, std::vector<std::string>{"old/*"});
  // The two --ignore-kind options add up, and KindNames lists the result in the order of Kind.
  EXPECT_EQ(KindNames(o.ignore.kinds),
            (std::vector<std::string>{"not-8.3", "local", "unused-name"}));
  EXPECT_EQ(o.baseline, "known.txt");
  EXPECT_EQ(o.write_baseline, "known.txt");
  // --json and "/V1" are not output options; they check that the parser still sends them to their
  // own fields of the invocation.
  EXPECT_EQ(invocation.json_file, "r.json");
  EXPECT_EQ(invocation.arguments, std::vector<std::string>{"/V1"});
}

TEST(ParseOutputOption, RefusesUnknownFormatsMissingFilesAndAFileWrittenTwice) {
  // Messages are compared whole, so a new format or a changed wording must be entered here too.
  // "--format=" gives an empty value and gets the message on formats, while a final "--format" has
  // no value at all. A file written twice is tried with the baseline before and after the output,
  // because each order is caught by a different comparison in Written.
  const struct {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--format", "xml"},
       "unknown format \"xml\" in --format (formats: text, classic, json, github, junit, sarif)"},
      {{"--format="},
       "an empty format in --format (formats: text, classic, json, github, junit, "
       "sarif)"},
      {{"--format"}, "option \"--format\" needs a value"},
      {{"--output", "a.xml"}, "option \"--output\" needs FORMAT=FILE, not \"a.xml\""},
      {{"--output", "xml=a.xml"},
       "unknown format \"xml\" in --output (formats: text, classic, json, github, junit, sarif)"},
      {{"--output", "junit="}, "option \"--output\" needs a file name after \"junit=\""},
      {{"--output", "junit=a", "--output", "sarif=a"},
       "the file \"a\" is given as more than one output"},
      {{"--write-baseline", "a", "--output", "text=a"},
       "the file \"a\" is given as more than one output"},
      {{"--output", "text=a", "--write-baseline", "a"},
       "the file \"a\" is given as more than one output"},
      {{"--ignore", ""}, "option \"--ignore\" needs a pattern"},
      {{"--ignore-file="}, "option \"--ignore-file\" needs a pattern"},
      {{"--baseline="}, "option \"--baseline\" needs a file name"},
      {{"--write-baseline", ""}, "option \"--write-baseline\" needs a file name"},
      {{"--ignore-kind", "missing"},
       "unknown kind \"missing\" in --ignore-kind (kinds: missing-file, missing-directory, "
       "missing-fragment, directory-found, non-directory-found, unreadable-file, not-8.3, "
       "not-lower-case, value-empty, backslash, make-relative, local, not-in-quotes, odd-a-ref, "
       "base-not-handled, treble-dot, repeated-name, unused-name)"},
      {{"--outputs", "text=a"}, "unknown option \"--outputs\""},
  };
  for (const auto& c : cases) {
    // Made anew for each case, as a file name kept from one case would count as taken in the next.
    Invocation invocation;
    std::string error;
    EXPECT_FALSE(ParseInvocation(c.args, invocation, error)) << ::testing::PrintToString(c.args);
    EXPECT_EQ(error, c.error);
  }
}

TEST(StdoutFormat, IsTheOneAskedForElseTextOnATerminalAndClassicElsewhere) {
  // With no format set, the terminal flag alone decides.
  OutputOptions options;
  EXPECT_EQ(StdoutFormat(options, true), Format::kText);
  EXPECT_EQ(StdoutFormat(options, false), Format::kClassic);
  // Once a format is set, the flag must make no difference, so both of its values are tried.
  options.format = Format::kSarif;
  EXPECT_EQ(StdoutFormat(options, true), Format::kSarif);
  EXPECT_EQ(StdoutFormat(options, false), Format::kSarif);
}

}  // namespace
}  // namespace webtrawl::ci
