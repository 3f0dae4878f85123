#include "lfn/args.h"

#include <gtest/gtest.h>

#include "lfn/file_layer.h"
#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using Args = std::vector<std::string>;
using webtrawl::testing::ScriptedLayer;

struct TailCase {
  std::string tail;
  Args longArgs;
  Args shortArgs;
};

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
  for (const TailCase& c : cases) {
    SCOPED_TRACE("tail '" + c.tail + "'");
    ScriptedLayer longLayer(true, c.tail);
    EXPECT_EQ(AllArgs(longLayer.layer), c.longArgs);
    ScriptedLayer shortLayer(false, c.tail);
    EXPECT_EQ(AllArgs(shortLayer.layer), c.shortArgs);
  }
}

// Counts and numbers past 16 bits: argument 65,536 is not argument 0 again, and the count of
// 65,536 arguments is not 0.
TEST(Args, MoreThan65535Arguments) {
  for (std::uint32_t count : {65535u, 65536u, 70000u}) {
    SCOPED_TRACE(count);
    std::string tail;
    for (std::uint32_t n = 1; n <= count; ++n) tail += "a" + std::to_string(n) + " ";
    for (bool longNames : {true, false}) {
      ScriptedLayer t(longNames, tail);
      EXPECT_EQ(t.layer.ArgCount(), count);
      EXPECT_EQ(t.layer.ArgString(1), "a1");
      EXPECT_EQ(t.layer.ArgString(65535), "a65535");
      EXPECT_EQ(t.layer.ArgString(count), "a" + std::to_string(count));
      EXPECT_EQ(t.layer.ArgString(count + 1), "");
      EXPECT_EQ(t.layer.ArgString(0xFFFFFFFF), "");
    }
  }
}

// Each rule keeps its own split: an entry switched to the other rule splits the tail its way.
TEST(Args, EachRuleKeepsItsOwnSplit) {
  ScriptedLayer t(true, "\"a b\" c\td");
  EXPECT_EQ(t.layer.ArgCount(), 2u);
  EXPECT_EQ(t.layer.ArgString(1), "a b");
  t.layer.RevertToShortName(kArgString);
  EXPECT_EQ(t.layer.ArgString(1), "\"a");
  EXPECT_EQ(t.layer.ArgString(4), "d");
  EXPECT_EQ(t.layer.ArgCount(), 2u);
  t.layer.RevertToShortName(kArgCount);
  EXPECT_EQ(t.layer.ArgCount(), 4u);
  t.layer.SwitchEntry(kArgString, true);
  EXPECT_EQ(t.layer.ArgString(2), "c\td");
}

TEST(Args, ArgumentZeroIsTheProgramPathFromTheEnvironment) {
  ScriptedLayer longLayer(true);
  longLayer.dos.SetEnvironment({"PATH=C:\\DOS", "TEMP=C:\\TMP"}, "C:\\WEBTOO~1\\WEBTRAWL.EXE");
  webtrawl::testing::Answer longForm;
  longForm.out = "C:\\Web Tools\\webtrawl.exe";
  longLayer.dos.Queue(0x7160, longForm);
  EXPECT_EQ(longLayer.layer.ArgString(0), "C:\\Web Tools\\webtrawl.exe");
  EXPECT_EQ(longLayer.dos.Log(),
            std::vector<std::string>{"7160 CX=0002 \"C:\\\\WEBTOO~1\\\\WEBTRAWL.EXE\""});
  longLayer.dos.Queue(0x7160, webtrawl::testing::Fail(3));  // the path as read
  EXPECT_EQ(longLayer.layer.ArgString(0), "C:\\WEBTOO~1\\WEBTRAWL.EXE");
  EXPECT_EQ(longLayer.layer.LastDosError(), 3);

  ScriptedLayer shortLayer(false);
  shortLayer.dos.SetEnvironment({}, "C:\\WEBTRAWL.EXE");
  EXPECT_EQ(shortLayer.layer.ArgString(0), "C:\\WEBTRAWL.EXE");
  shortLayer.dos.Queue(0x30, webtrawl::testing::Ax(0x0002));  // before 3
  EXPECT_EQ(shortLayer.layer.ArgString(0), "");

  EXPECT_EQ(ProgramPath(std::string("A=1\0\0\1\0", 7)), "");
  EXPECT_EQ(ProgramPath(std::string("A=1", 3)), "");
}

}  // namespace
}  // namespace webtrawl::lfn
