#include <gtest/gtest.h>

#include "lfn/file_layer.h"
#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using Log = std::vector<std::string>;
using webtrawl::testing::Answer;
using webtrawl::testing::Fail;
using webtrawl::testing::ScriptedLayer;

Answer Attributes(std::uint16_t cx, std::uint16_t ax = 0x7143) {
  Answer a;
  a.cx = cx;
  a.ax = ax;
  return a;
}

// The names that the searches asked for.
Log Names(const ScriptedLayer& t) {
  Log names;
  for (const auto& call : t.dos.Calls()) names.push_back(call.ds_dx);
  return names;
}

TEST(SearchDirList, TakesTheFirstFileAmongTheCandidates) {
  for (bool long_names : {true, false}) {
    SCOPED_TRACE(long_names ? "long" : "short");
    const std::uint16_t service = long_names ? 0x7143 : 0x4300;
    ScriptedLayer t(long_names);
    t.dos.Queue(service, Fail(2));
    t.dos.Queue(service, Attributes(0x10));  // a directory
    t.dos.Queue(service, Attributes(0x08));  // a volume label
    t.dos.Queue(service, Fail(3));
    t.dos.Queue(service, Fail(2));
    t.dos.Queue(service, Attributes(0x21));
    EXPECT_EQ(t.layer.SearchDirList("a.exe", "c:\\bin;d:\\;;e:;x;y"), "x\\a.exe");
    EXPECT_EQ(Names(t),
              (Log{"a.exe", "c:\\bin\\a.exe", "d:\\a.exe", "\\a.exe", "e:a.exe", "x\\a.exe"}));
    EXPECT_TRUE(t.layer.IsLong(kSearchDirList) == long_names);

    // An empty list has no entry; a lone ";" has one, the empty one.
    t.dos.SetDefault(service, Fail(2));
    for (const auto& [list, names] : {std::pair<const char*, Log>{"", {"a.exe"}},
                                      {";", {"a.exe", "\\a.exe"}},
                                      {";x;", {"a.exe", "\\a.exe", "x\\a.exe"}}}) {
      SCOPED_TRACE(list);
      t.dos.ClearLog();
      EXPECT_EQ(t.layer.SearchDirList("a.exe", list), "");
      EXPECT_EQ(Names(t), names);
    }
  }
}

// A success gave the attributes: whatever AX holds then, the service is there.
TEST(SearchDirList, AFoundDirectoryIsNoUnsupportedService) {
  for (int ax : {0x7143, 0x7100}) {
    SCOPED_TRACE(ax);
    ScriptedLayer t(true);
    t.dos.Queue(0x7143, Attributes(0x10, static_cast<std::uint16_t>(ax)));
    EXPECT_EQ(t.layer.SearchDirList("a", "d"), "d\\a");
    EXPECT_EQ(t.dos.Log(),
              (Log{"7143 BL=00 CX=0000 DI=0000 \"a\"", "7143 BL=00 CX=0000 DI=0000 \"d\\\\a\""}));
    EXPECT_TRUE(t.layer.IsLong(kSearchDirList));
  }
}

TEST(SearchDirList, UnsupportedOnALaterCandidateStartsTheShortSearchAfresh) {
  ScriptedLayer t(true);
  t.dos.Queue(0x7143, Fail(2));
  t.dos.Queue(0x7143, Fail(0x7143));
  t.dos.Queue(0x4300, Fail(2));
  EXPECT_EQ(t.layer.SearchDirList("a", "b;c"), "b\\a");
  EXPECT_EQ(t.Services(), (Log{"7143", "7143", "4300", "4300"}));
  EXPECT_EQ(Names(t), (Log{"a", "b\\a", "a", "b\\a"}));
}

// The long-name query takes a candidate of any length whole; the short-name one, as the classic
// services take no more, its first 255 characters.
TEST(SearchDirList, CandidatesGoWholeToTheLongQueryAndCutToTheShortOne) {
  const std::string dir(250, 'd');
  for (bool long_names : {true, false}) {
    SCOPED_TRACE(long_names ? "long" : "short");
    ScriptedLayer t(long_names);
    t.dos.Queue(long_names ? 0x7143 : 0x4300, Fail(2));
    const std::string found = t.layer.SearchDirList("name.exe", dir);
    EXPECT_EQ(found, long_names ? dir + "\\name.exe" : dir + "\\name");
    EXPECT_EQ(Names(t).back(), found);
  }
}

}  // namespace
}  // namespace webtrawl::lfn
