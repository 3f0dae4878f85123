/*
 * Checks the path conversions against a scripted platform that hands out queued answers and logs
 * the services called. A test queues answers by service number, calls the layer, then compares the
 * result, the error code and usually the log, so the order of platform calls is part of what is
 * fixed here. Answers not used stay queued for later calls on the same object, and ClearLog
 * separates the steps within a test. Path operations must report through LastDosError and leave
 * IoResult alone.
 */
#include <gtest/gtest.h>

#include "lfn/file_layer.h"
#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using Log = std::vector<std::string>;
using webtrawl::testing::Answer;
using webtrawl::testing::Fail;
using webtrawl::testing::FoundShort;
using webtrawl::testing::Out;
using webtrawl::testing::ScriptedLayer;

// One path with both expected splits, since the same text divides differently under the two back
// ends.
struct SplitCase {
  const char* path;
  PathParts long_parts, classic_parts;
};

// Covers paths without a dot, without a name and with a dot in the directory, which must not be
// taken for the extension's. ".htaccess" is all extension in both forms, cut to ".hta" in the
// classic one.
TEST(SplitPath, LongFormSplitsAtTheLastDotClassicAtTheFirst) {
  const SplitCase cases[] = {
      {"C:\\web\\my.page.html", {"C:\\web\\", "my.page", ".html"}, {"C:\\web\\", "my", ".pag"}},
      {"a:b.c", {"a:", "b", ".c"}, {"a:", "b", ".c"}},
      {"dir.x\\name", {"dir.x\\", "name", ""}, {"dir.x\\", "name", ""}},
      {"long file name", {"", "long file name", ""}, {"", "long fil", ""}},
      {".htaccess", {"", "", ".htaccess"}, {"", "", ".hta"}},
      {"sub\\", {"sub\\", "", ""}, {"sub\\", "", ""}},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.path);
    for (bool long_names : {true, false}) {
      // A fresh layer for each form, as the features decide where the split falls.
      ScriptedLayer t(long_names);
      const PathParts parts = t.layer.SplitPath(c.path);
      const PathParts& want = long_names ? c.long_parts : c.classic_parts;
      EXPECT_EQ(parts.dir, want.dir);
      EXPECT_EQ(parts.name, want.name);
      EXPECT_EQ(parts.ext, want.ext);
    }
  }
  ScriptedLayer t(false);
  // The directory part is 71 characters with its backslash; the cut to 67 removes the backslash as
  // well.
  EXPECT_EQ(t.layer.SplitPath(std::string(70, 'd') + "\\x").dir, std::string(67, 'd'));
}

// One conversion with its script. The log is compared whole, so a needless search or directory
// query fails the case too.
struct ShortCase {
  const char* what;
  std::string path;
  std::vector<Answer> searches;  // 4Eh, in order
  std::string cwd;               // the answer of 7147h
  Log log;
  std::string result;
  int error;
};

// The cases cover the ways a path can start, the limit of 8 characters for components and names,
// and the codes for what is missing. Later searches must go through the alias that an earlier one
// found.
TEST(ShortPath, WalksTheComponentsWithTheShortSearch) {
  const ShortCase cases[] = {
      {"long components",
       "C:\\web site\\Long Directory\\page with a long name.html",
       {FoundShort(0x10, 0, 0, "LONGDI~1"), FoundShort(0x20, 0, 0, "PAGEWI~1.HTM")},
       "",
       {"4E CX=003F \"C:\\\\website\\\\LongDi~?\"",
        "4E CX=003F \"C:\\\\website\\\\LONGDI~1\\\\pagewi~?.htm\""},
       "C:\\WEBSITE\\LONGDI~1\\PAGEWI~1.HTM",
       0},
      {"relative",
       "sub\\x.htm",
       {FoundShort(0x20, 0, 0, "X.HTM")},
       "web",
       {"19", "7147 DL=00", "4E CX=003F \"C:\\\\web\\\\sub\\\\x.htm\""},
       "C:\\WEB\\SUB\\X.HTM",
       0},
      {"in the root",
       "x.htm",
       {FoundShort(0x20, 0, 0, "X.HTM")},
       "",
       {"19", "7147 DL=00", "4E CX=003F \"C:\\\\x.htm\""},
       "C:\\X.HTM",
       0},
      {"from the root of the drive",
       "\\a\\x.htm",
       {FoundShort(0x20, 0, 0, "X.HTM")},
       "web",
       {"19", "7147 DL=00", "4E CX=003F \"C:\\\\a\\\\x.htm\""},
       "C:\\A\\X.HTM",
       0},
      {"drive without a directory",
       "d:x.htm",
       {FoundShort(0x20, 0, 0, "X.HTM")},
       "w",
       {"7147 DL=04", "4E CX=003F \"D:\\\\w\\\\x.htm\""},
       "D:\\W\\X.HTM",
       0},
      {"directory not found",
       "C:\\Long Directory\\x.htm",
       {Fail(18)},
       "",
       {"4E CX=003F \"C:\\\\LongDi~?\""},
       "",
       3},
      {"drive, then a directory without a backslash",
       "C:dir\\x.htm",
       {FoundShort(0x20, 0, 0, "X.HTM")},
       "web",
       {"7147 DL=03", "4E CX=003F \"C:\\\\web\\\\dir\\\\x.htm\""},
       "C:\\WEB\\DIR\\X.HTM",
       0},
      {"name of 8",
       "C:\\abcdefgh.htm",
       {FoundShort(0x20, 0, 0, "ABCDEFGH.HTM")},
       "",
       {"4E CX=003F \"C:\\\\abcdefgh.htm\""},
       "C:\\ABCDEFGH.HTM",
       0},
      {"name of 9",
       "C:\\abcdefghi.htm",
       {FoundShort(0x20, 0, 0, "ABCDEF~1.HTM")},
       "",
       {"4E CX=003F \"C:\\\\abcdef~?.htm\""},
       "C:\\ABCDEF~1.HTM",
       0},
      {"name of 9 with a space",
       "C:\\abcd efgh.htm",
       {FoundShort(0x20, 0, 0, "ABCDEFGH.HTM")},
       "",
       {"4E CX=003F \"C:\\\\abcdefgh.htm\""},
       "C:\\ABCDEFGH.HTM",
       0},
      {"component of 8",
       "C:\\abcdefgh\\x.htm",
       {FoundShort(0x20, 0, 0, "X.HTM")},
       "",
       {"4E CX=003F \"C:\\\\abcdefgh\\\\x.htm\""},
       "C:\\ABCDEFGH\\X.HTM",
       0},
      {"component of 9",
       "C:\\abcdefghi\\x.htm",
       {FoundShort(0x10, 0, 0, "ABCDEF~1"), FoundShort(0x20, 0, 0, "X.HTM")},
       "",
       {"4E CX=003F \"C:\\\\abcdef~?\"", "4E CX=003F \"C:\\\\ABCDEF~1\\\\x.htm\""},
       "C:\\ABCDEF~1\\X.HTM",
       0},
      {"name not found", "C:\\x.htm", {Fail(18)}, "", {"4E CX=003F \"C:\\\\x.htm\""}, "", 2},
      {"name in a missing directory",
       "C:\\a\\x.htm",
       {Fail(3)},
       "",
       {"4E CX=003F \"C:\\\\a\\\\x.htm\""},
       "",
       3},
  };
  for (const ShortCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedLayer t(true);
    for (const Answer& a : c.searches) t.dos.Queue(0x4E, a);
    // Queued in all cases, but asked for only by paths that lack a drive or a root; for the others
    // the log shows that no query was made.
    t.dos.Queue(0x7147, Out(c.cwd));
    EXPECT_EQ(t.layer.ShortPath(c.path), c.result);
    EXPECT_EQ(t.dos.Log(), c.log);
    EXPECT_EQ(t.layer.LastDosError(), c.error);
  }
}

// When the current directory cannot be read, its code 15 moves to LastDosError, no search is made
// and IoResult is left clean.
TEST(ShortPath, FailedCurrentDirectoryGivesItsCode) {
  ScriptedLayer t(true);
  t.dos.Queue(0x7147, Fail(15));
  EXPECT_EQ(t.layer.ShortPath("x.htm"), "");
  EXPECT_EQ(t.layer.LastDosError(), 15);
  EXPECT_EQ(t.layer.IoResult(), 0);
}

// Closing a closed file leaves 103 pending; ShortPath, and LongPath and argument 0 through it,
// answer for the path alone.
TEST(ShortPath, APendingCodeOfAnEarlierOperationIsNoFailure) {
  for (bool through_long_path : {false, true}) {
    SCOPED_TRACE(through_long_path ? "LongPath under short names" : "ShortPath");
    // With short names LongPath has no service of its own and goes through ShortPath, so both
    // rounds expect the same result and the same single search.
    ScriptedLayer t(!through_long_path);
    BinaryFile closed;
    t.layer.AssignBinary(closed, "a.htm");
    t.layer.CloseBinary(closed);
    t.dos.Queue(0x4E, FoundShort(0x20, 0, 0, "X.HTM"));
    const std::string path = "C:\\x.htm";
    EXPECT_EQ(through_long_path ? t.layer.LongPath(path) : t.layer.ShortPath(path), "C:\\X.HTM");
    EXPECT_EQ(t.layer.LastDosError(), 0);
    EXPECT_EQ(t.dos.Log(), Log{"4E CX=003F \"C:\\\\x.htm\""});
    EXPECT_EQ(t.layer.IoResult(), 103);  // still pending: nothing here read it
  }
}

// Three answers in turn: a result, one that is too long, and a failure.
TEST(LongPath, AsksThePlatformAndKeepsThePathOnFailure) {
  ScriptedLayer t(true);
  t.dos.Queue(0x7160, Out("C:\\Program Files\\x.exe"));
  EXPECT_EQ(t.layer.LongPath("c:\\progra~1\\x.exe"), "C:\\Program Files\\x.exe");
  t.dos.Queue(0x7160, Out(std::string(260, 'p')));
  // The 260 characters are cut to 255, the most a short string holds.
  EXPECT_EQ(t.layer.LongPath("p"), std::string(255, 'p'));
  t.dos.Queue(0x7160, Fail(3));
  // On failure the caller gets the path back as given, so only LastDosError tells that nothing was
  // converted.
  EXPECT_EQ(t.layer.LongPath("c:\\nodir\\x.exe"), "c:\\nodir\\x.exe");
  EXPECT_EQ(t.layer.LastDosError(), 3);
  EXPECT_EQ(t.dos.Log()[0], "7160 CX=0002 \"c:\\\\progra~1\\\\x.exe\"");
  // An ordinary error such as 3 does not switch the service off; that takes the unsupported
  // answer.
  EXPECT_EQ(t.layer.LongNameFeatures(), 0x00FF);

  ScriptedLayer s(false);  // bit 40h clear: the short form
  s.dos.Queue(0x4E, FoundShort(0x20, 0, 0, "X.EXE"));
  EXPECT_EQ(s.layer.LongPath("c:\\x.exe"), "C:\\X.EXE");
  EXPECT_EQ(s.Services(), Log{"4E"});
}

// Follows the long query through failure and success, then its replacement by the classic query,
// and failure and recovery there.
TEST(ExpandPath, CurrentDirectoryWithABackslash) {
  ScriptedLayer t(true);
  t.dos.Queue(0x7147, Fail(5));
  EXPECT_EQ(t.layer.ExpandPath(), "");
  EXPECT_EQ(t.layer.LastDosError(), 5);  // a path operation: the code is in LastDosError
  EXPECT_EQ(t.layer.IoResult(), 0);
  t.dos.Queue(0x7147, Out("web"));
  EXPECT_EQ(t.layer.ExpandPath(), "C:\\web\\");
  EXPECT_EQ(t.layer.LastDosError(), 0);

  // AX = 7100h after the call, though it succeeded: the classic query serves from now on.
  Answer odd = Out("web");
  // Out sets no carry, so this answer counts as a success, and AX alone makes the layer give up
  // the long query.
  odd.ax = 0x7100;
  t.dos.Queue(0x7147, odd);
  t.dos.Queue(0x47, Out("WEB"));
  t.dos.ClearLog();
  EXPECT_EQ(t.layer.ExpandPath(), "C:\\WEB\\");
  // Nothing is queued for this call, and the empty directory that comes back stands for the root.
  EXPECT_EQ(t.layer.ExpandPath(), "C:\\");  // the root: no second backslash
  // The first call tries 7147h and falls back to 47h; the second goes to 47h at once. Service 19h
  // gives the drive letter before each of them.
  EXPECT_EQ(t.Services(), (Log{"19", "7147", "19", "47", "19", "47"}));
  // Bit 0x80 is cleared from 0x00FF. It belongs to ExpandPath alone: CurrentDir itself stays on
  // long names.
  EXPECT_EQ(t.layer.LongNameFeatures(), 0x007F);
  EXPECT_TRUE(t.layer.IsLong(kCurrentDir));
  t.dos.Queue(0x47, Fail(15));
  EXPECT_EQ(t.layer.ExpandPath(), "");
  EXPECT_EQ(t.layer.LastDosError(), 15);
  EXPECT_EQ(t.layer.IoResult(), 0);
  // A failure of the classic query does not stick: the next call works and resets the code.
  EXPECT_EQ(t.layer.ExpandPath(), "C:\\");
  EXPECT_EQ(t.layer.LastDosError(), 0);
}

// Goes from the platform's own service to the emulation, first with a directory that can be
// entered, then with one that needs its short form, then with one that is not there.
TEST(FullPath, AsksThePlatformOrChangesIntoTheDirectory) {
  ScriptedLayer t(true);
  t.dos.Queue(0x7160, Out("C:\\web\\x.htm"));
  EXPECT_EQ(t.layer.FullPath("x.htm"), "C:\\web\\x.htm");
  EXPECT_EQ(t.dos.Log(), Log{"7160 CX=0000 \"x.htm\""});

  t.dos.ClearLog();
  t.dos.Queue(0x7160, webtrawl::testing::Unsupported());
  t.dos.Queue(0x7147, Out("web"));
  // The two queued directories are the one to return to and the one reached after the change.
  t.dos.Queue(0x7147, Out("web\\sub dir"));
  EXPECT_EQ(t.layer.FullPath("sub dir\\x.htm"), "C:\\web\\sub dir\\x.htm");
  // After the refusal the log reads: save the directory, change into "sub dir", ask for the name,
  // change back. 0Eh counts drives from 0, so DL=02 is C:.
  EXPECT_EQ(t.dos.Log(),
            (Log{"7160 CX=0000 \"sub dir\\\\x.htm\"", "19", "7147 DL=00", "713B \"sub dir\"", "19",
                 "7147 DL=00", "0E DL=02", "19", "713B \"C:\\\\web\""}));
  // Bit 0x10 is off from here on, so the calls below no longer ask 7160h.
  EXPECT_EQ(t.layer.LongNameFeatures(), 0x00EF);

  // A directory that ChangeDir does not take as given is tried by its short form.
  t.dos.ClearLog();
  t.dos.Queue(0x7147, Out("web"));
  t.dos.Queue(0x713B, Fail(3));
  t.dos.Queue(0x7147, Out("web"));
  t.dos.Queue(0x4E, FoundShort(0x10, 0, 0, "SUBDIR~1"));
  t.dos.Queue(0x7147, Out("web\\sub dir"));
  EXPECT_EQ(t.layer.FullPath("sub dir\\x.htm"), "C:\\web\\sub dir\\x.htm");
  // The refused 713Bh is followed by 19h, 7147h and 4Eh from ShortPath. The short form carries a
  // drive, so 0Eh and 19h come before the second 713Bh; then the name is read and the old
  // directory restored.
  EXPECT_EQ(t.Services(), (Log{"19", "7147", "713B", "19", "7147", "4E", "0E", "19", "713B", "19",
                               "7147", "0E", "19", "713B"}));

  // A directory that cannot be entered: its code, and the current directory back.
  t.dos.ClearLog();
  t.dos.Queue(0x7147, Out("web"));
  t.dos.Queue(0x713B, Fail(3));
  t.dos.Queue(0x7147, Out("web"));
  t.dos.Queue(0x4E, Fail(18));
  EXPECT_EQ(t.layer.FullPath("nodir\\x.htm"), "");
  // The 3 comes from the refused ChangeDir. The search's 18, which ShortPath turns into 2, must
  // not replace it.
  EXPECT_EQ(t.layer.LastDosError(), 3);
  // The last call goes back to the saved directory although the change failed.
  EXPECT_EQ(t.dos.Log().back(), "713B \"C:\\\\web\"");
}

}  // namespace
}  // namespace webtrawl::lfn
