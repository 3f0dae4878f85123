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
  const std::uint16_t count = layer.ArgCount();
  for (std::uint16_t n = 1; n <= count; ++n) args.push_back(layer.ArgString(n));
  EXPECT_EQ(layer.ArgString(static_cast<std::uint16_t>(count + 1)), "");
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
      // The platform hands over the whole line: more than 127 characters, 300 open quotes.
      {quotes + "x y", {"x y"}, {quotes.substr(0, 255), "y"}},
      {std::string(300, 'a') + " b", {std::string(255, 'a'), "b"}, {std::string(255, 'a'), "b"}},
  };
  for (const TailCase& c : cases) {
    SCOPED_TRACE("tail '" + c.tail + "'");
    ScriptedLayer longLayer(true, c.tail);
    EXPECT_EQ(AllArgs(longLayer.layer), c.longArgs);
    ScriptedLayer shortLayer(false, c.tail);
    EXPECT_EQ(AllArgs(shortLayer.layer), c.shortArgs);
  }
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
