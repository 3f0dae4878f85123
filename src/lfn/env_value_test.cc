/*
 * Looks up variables in one scripted environment under both name rules, which differ where a
 * stored name has lower-case letters. Asking for "a" gives "first" in the long form, as the first
 * match in any case, but "second" in the short form, where "A" must match exactly.
 */
#include <gtest/gtest.h>

#include "lfn/file_layer.h"
#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using webtrawl::testing::ScriptedLayer;

struct EnvCase {
  const char* name;
  const char* long_value;
  const char* short_value;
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
  for (bool long_names : {true, false}) {
    ScriptedLayer t(long_names);
    t.dos.SetEnvironment(
        {"PATH=C:\\DOS", "windir=C:\\WIN", "a=first", "A=second", "NOEQUALS", "EMPTY=", "X=a=b"},
        "C:\\WT.EXE");
    for (const EnvCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (long_names ? " long" : " short"));
      EXPECT_EQ(t.layer.EnvValue(c.name), long_names ? c.long_value : c.short_value);
    }
    // The lookup reads the environment block directly, so no DOS service may appear in the log.
    EXPECT_TRUE(t.dos.Log().empty());
  }
}

}  // namespace
}  // namespace webtrawl::lfn
