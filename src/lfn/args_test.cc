/*
 * Checks argument splitting and the program path, mostly through a FileLayer on a scripted
 * platform. The flag given to ScriptedLayer starts it with long or short names, and the tail is
 * what gets split. The tests cover the text of arguments, numbers beyond 16 bits, entries switched
 * between the rules, and argument 0, for which environment and platform answers are scripted.
 */
#include "lfn/args.h"

#include <gtest/gtest.h>

#include "lfn/file_layer.h"
#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using Args = std::vector<std::string>;
using webtrawl::testing::ScriptedLayer;

// One command tail with the arguments expected from it under each rule.
struct TailCase {
  std::string tail;
  Args long_args;
  Args short_args;
};

// Reads the arguments as a caller would, by count and then by number from 1, and also checks that
// the number after the last gives an empty string.
Args AllArgs(FileLayer& layer) {
  Args args;
  const std::uint32_t count = layer.ArgCount();
  for (std::uint32_t n = 1; n <= count; ++n) args.push_back(layer.ArgString(n));
  EXPECT_EQ(layer.ArgString(count + 1), "");
  return args;
}

TEST(Args, TailsUnderBothSplits) {
  const std::string quotes(300, '"');
  const TailCase cases[] = {
      {"", {}, {}},
      {" a  b ", {"a", "b"}, {"a", "b"}},
      {"\"C:\\My Documents\\index.htm\" /V3",
       {"C:\\My Documents\\index.htm", "/V3"},
       {"\"C:\\My", "Documents\\index.htm\"", "/V3"}},
      {"a\"b c\"d", {"ab cd"}, {"a\"b", "c\"d"}},
      {"\"a\"b\"c\"", {"abc"}, {"\"a\"b\"c\""}},
      {"\"\"", {}, {"\"\""}},
      {"\"\" x", {" x"}, {"\"\"", "x"}},
      {"abc\"", {"abc"}, {"abc\""}},
      {"\"abc", {"abc"}, {"\"abc"}},
      {"a\tb", {"a\tb"}, {"a", "b"}},
      {"a\x01"
       "b \xE4",
       {"a\x01"
        "b",
        "\xE4"},
       {"a", "b", "\xE4"}},
      // The platform hands over the whole line: more than 127 characters, 300 open quotes, and
      // arguments longer than 255 characters are used whole.
      {quotes + "x y", {"x y"}, {quotes + "x", "y"}},
      {std::string(300, 'a') + " b", {std::string(300, 'a'), "b"}, {std::string(300, 'a'), "b"}},
  };
  // Each rule gets a layer of its own, so neither result can come from a split made for the other.
  for (const TailCase& c : cases) {
    SCOPED_TRACE("tail '" + c.tail + "'");
    ScriptedLayer long_layer(true, c.tail);
    EXPECT_EQ(AllArgs(long_layer.layer), c.long_args);
    ScriptedLayer short_layer(false, c.tail);
    EXPECT_EQ(AllArgs(short_layer.layer), c.short_args);
  }
}

// Counts and numbers past 16 bits: argument 65,536 is not argument 0 again, and the count of
// 65,536 arguments is not 0.
TEST(Args, MoreThan65535Arguments) {
  // 65,535 is the largest 16-bit number; cut to 16 bits, 65,536 would become 0 and 70,000 would
  // become 4,464.
  for (std::uint32_t count : {65535u, 65536u, 70000u}) {
    SCOPED_TRACE(count);
    std::string tail;
    // The space behind the last argument must not add an empty one to the count.
    for (std::uint32_t n = 1; n <= count; ++n) tail += "a" + std::to_string(n) + " ";
    for (bool long_names : {true, false}) {
      ScriptedLayer t(long_names, tail);
      EXPECT_EQ(t.layer.ArgCount(), count);
      EXPECT_EQ(t.layer.ArgString(1), "a1");
      EXPECT_EQ(t.layer.ArgString(65535), "a65535");
      EXPECT_EQ(t.layer.ArgString(count), "a" + std::to_string(count));
      EXPECT_EQ(t.layer.ArgString(count + 1), "");
      // The largest possible number must fall past the end as well, and not wrap around to an
      // argument.
      EXPECT_EQ(t.layer.ArgString(0xFFFFFFFF), "");
    }
  }
}

// Each rule keeps its own split: an entry switched to the other rule splits the tail its way.
TEST(Args, EachRuleKeepsItsOwnSplit) {
  // The long rule makes two arguments of this tail, `a b` and `c<tab>d`; the short rule makes
  // four: `"a`, `b"`, `c` and `d`.
  ScriptedLayer t(true, "\"a b\" c\td");
  EXPECT_EQ(t.layer.ArgCount(), 2u);
  EXPECT_EQ(t.layer.ArgString(1), "a b");
  t.layer.RevertToShortName(kArgString);
  EXPECT_EQ(t.layer.ArgString(1), "\"a");
  EXPECT_EQ(t.layer.ArgString(4), "d");
  // Only the entry for the text was switched, so the count still follows the long rule.
  EXPECT_EQ(t.layer.ArgCount(), 2u);
  t.layer.RevertToShortName(kArgCount);
  EXPECT_EQ(t.layer.ArgCount(), 4u);
  // Switched back, the entry gives the long rule's text again, here with the tab inside the
  // argument.
  t.layer.SwitchEntry(kArgString, true);
  EXPECT_EQ(t.layer.ArgString(2), "c\td");
}

TEST(Args, ArgumentZeroIsTheProgramPathFromTheEnvironment) {
  ScriptedLayer long_layer(true);
  long_layer.dos.SetEnvironment({"PATH=C:\\DOS", "TEMP=C:\\TMP"}, "C:\\WEBTOO~1\\WEBTRAWL.EXE");
  webtrawl::testing::Answer long_form;
  long_form.out = "C:\\Web Tools\\webtrawl.exe";
  long_layer.dos.Queue(0x7160, long_form);
  EXPECT_EQ(long_layer.layer.ArgString(0), "C:\\Web Tools\\webtrawl.exe");
  // The path from the environment is what goes to the platform, which answers with the long form.
  EXPECT_EQ(long_layer.dos.Log(),
            std::vector<std::string>{"7160 CX=0002 \"C:\\\\WEBTOO~1\\\\WEBTRAWL.EXE\""});
  long_layer.dos.Queue(0x7160, webtrawl::testing::Fail(3));  // the path as read
  EXPECT_EQ(long_layer.layer.ArgString(0), "C:\\WEBTOO~1\\WEBTRAWL.EXE");
  EXPECT_EQ(long_layer.layer.LastDosError(), 3);

  ScriptedLayer short_layer(false);
  // With no strings at all, the path must still be found behind the empty string and the count.
  short_layer.dos.SetEnvironment({}, "C:\\WEBTRAWL.EXE");
  EXPECT_EQ(short_layer.layer.ArgString(0), "C:\\WEBTRAWL.EXE");
  short_layer.dos.Queue(0x30, webtrawl::testing::Ax(0x0002));  // before 3
  EXPECT_EQ(short_layer.layer.ArgString(0), "");

  // These seven bytes end right after the count, where the path would begin; the three bytes below
  // have no zero at all.
  EXPECT_EQ(ProgramPath(std::string("A=1\0\0\1\0", 7)), "");
  EXPECT_EQ(ProgramPath(std::string("A=1", 3)), "");
}

}  // namespace
}  // namespace webtrawl::lfn
