#include <gtest/gtest.h>

#include "lfn/file_layer.h"
#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using webtrawl::testing::ScriptedLayer;

struct EnvCase {
  const char* name;
  const char* longValue;
  const char* shortValue;
};

TEST(EnvValue, LongFormIgnoresCaseShortFormMatchesTheNameAsStored) {
  const EnvCase cases[] = {
      {"PATH", "C:\\DOS", "C:\\DOS"},
      {"path", "C:\\DOS", "C:\\DOS"},
      {"windir", "C:\\WIN", ""},
      {"WinDir", "C:\\WIN", ""},
      {"a", "first", "second"},
      {"missing", "", ""},
      {"NOEQUALS", "", ""},
      {"", "", ""},
      {"EMPTY", "", ""},
      {"X", "a=b", "a=b"},
  };
  for (bool longNames : {true, false}) {
    ScriptedLayer t(longNames);
    t.dos.SetEnvironment(
        {"PATH=C:\\DOS", "windir=C:\\WIN", "a=first", "A=second", "NOEQUALS", "EMPTY=", "X=a=b"},
        "C:\\WT.EXE");
    for (const EnvCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (longNames ? " long" : " short"));
      EXPECT_EQ(t.layer.EnvValue(c.name), longNames ? c.longValue : c.shortValue);
    }
    EXPECT_TRUE(t.dos.Log().empty());
  }
}

}  // namespace
}  // namespace webtrawl::lfn
