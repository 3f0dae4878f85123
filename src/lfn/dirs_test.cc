/*
 * Checks the directory operations and the renaming of FileLayer against a scripted DOS that logs
 * service calls and gives back queued answers. The directory tests are table-driven: a row scripts
 * the answers, makes its call on a fresh layer, then compares the log, the IoResult code and, for
 * CurrentDir, the text returned. Answers must be queued before the call that takes them, and
 * IoResult is read once per call, because reading clears it.
 */
#include <gtest/gtest.h>

#include <functional>

#include "lfn/file_layer.h"
#include "testing/scripted_layer.h"

namespace webtrawl::lfn {
namespace {

using Log = std::vector<std::string>;
using webtrawl::testing::Answer;
using webtrawl::testing::Ax;
using webtrawl::testing::Fail;
using webtrawl::testing::Out;
using webtrawl::testing::ScriptedLayer;

// One row of the table: `script` runs first to prepare the platform's answers, then `call` acts on
// the layer, and `log` and `io_result` are what must be left behind. `long_names` picks between
// the 71xxh services and the classic ones.
struct DirCase {
  const char* what;
  bool long_names;
  std::function<void(ScriptedLayer&)> script;
  std::function<void(FileLayer&)> call;
  Log log;
  int io_result;
};

TEST(Directories, RegistersAndCodes) {
  // Drive numbers count from 0, so AX=2 is C: whatever drive was asked for. Selecting Q: (DL=10h,
  // 16 in decimal) then fails the check by 19h and gives 15.
  auto stays_on_c = [](ScriptedLayer& t) { t.dos.SetDefault(0x19, Ax(2)); };
  auto none = [](ScriptedLayer&) {};
  const DirCase cases[] = {
      {"make", true, none, [](FileLayer& l) { l.MakeDir("new dir"); }, {"7139 \"new dir\""}, 0},
      {"make fails",
       true,
       [](ScriptedLayer& t) { t.dos.Queue(0x7139, Fail(5)); },
       [](FileLayer& l) { l.MakeDir("x"); },
       {"7139 \"x\""},
       5},
      {"make short", false, none, [](FileLayer& l) { l.MakeDir("x"); }, {"39 \"x\""}, 0},
      {"remove",
       true,
       [](ScriptedLayer& t) { t.dos.Queue(0x713A, Fail(3)); },
       [](FileLayer& l) { l.RemoveDir("a\\b"); },
       {"713A \"a\\\\b\""},
       3},
      {"remove short", false, none, [](FileLayer& l) { l.RemoveDir("x"); }, {"3A \"x\""}, 0},
      {"change", true, none, [](FileLayer& l) { l.ChangeDir("sub"); }, {"713B \"sub\""}, 0},
      {"change with drive",
       true,
       none,
       [](FileLayer& l) { l.ChangeDir("d:\\web"); },
       {"0E DL=03", "19", "713B \"d:\\\\web\""},
       0},
      {"drive alone", true, none, [](FileLayer& l) { l.ChangeDir("D:"); }, {"0E DL=03", "19"}, 0},
      // The path names its drive, so the change goes on: its success leaves the 15, its
      // failure gives its own code.
      {"drive not current",
       true,
       stays_on_c,
       [](FileLayer& l) { l.ChangeDir("q:\\web"); },
       {"0E DL=10", "19", "713B \"q:\\\\web\""},
       15},
      {"drive not current, change fails",
       true,
       [](ScriptedLayer& t) {
         // Both steps fail here: 19h still reports C:, which sets 15, and then 713Bh fails with 3.
         // The expected 3 shows that the later code replaces the earlier one.
         t.dos.SetDefault(0x19, Ax(2));
         t.dos.Queue(0x713B, Fail(3));
       },
       [](FileLayer& l) { l.ChangeDir("q:x"); },
       {"0E DL=10", "19", "713B \"q:x\""},
       3},
      {"drive not current short",
       false,
       stays_on_c,
       [](FileLayer& l) { l.ChangeDir("Q:\\"); },
       {"0E DL=10", "19", "3B \"Q:\\\\\""},
       15},
      {"drive alone not current",
       true,
       stays_on_c,
       [](FileLayer& l) { l.ChangeDir("D:"); },
       {"0E DL=03", "19"},
       15},
      {"change short",
       false,
       [](ScriptedLayer& t) { t.dos.Queue(0x3B, Fail(3)); },
       [](FileLayer& l) { l.ChangeDir("c:\\x"); },
       {"0E DL=02", "19", "3B \"c:\\\\x\""},
       3},
      {"drive alone short",
       false,
       stays_on_c,
       [](FileLayer& l) { l.ChangeDir("a:"); },
       {"0E DL=00", "19"},
       15},
  };
  for (const DirCase& c : cases) {
    SCOPED_TRACE(c.what);
    ScriptedLayer t(c.long_names);
    c.script(t);
    c.call(t.layer);
    // Comparing the whole log also proves what was not called: for "D:" alone it ends at 19h, with
    // no change of directory.
    EXPECT_EQ(t.dos.Log(), c.log);
    EXPECT_EQ(t.layer.IoResult(), c.io_result);
  }
}

struct CurrentDirCase {
  bool long_names;
  std::uint8_t drive;
  Answer answer;
  std::size_t capacity;
  Log log;
  std::string result;  // "keep": unchanged
  int io_result;
};

TEST(CurrentDir, PrefixesTheDriveLetterAndCutsToTheCapacity) {
  // With the three characters of the drive prefix, 260 letters make 263, which fit a capacity of
  // 264 whole; a capacity of 10 leaves room for 7 of them.
  const std::string deep(260, 'd');
  const CurrentDirCase cases[] = {
      {true, 0, Out("web\\site"), 255, {"19", "7147 DL=00"}, "C:\\web\\site", 0},
      {true, 3, Out("web"), 255, {"7147 DL=03"}, "C:\\web", 0},
      {true, 1, Out(""), 255, {"7147 DL=01"}, "A:\\", 0},
      {true, 0, Out(deep), 264, {"19", "7147 DL=00"}, "C:\\" + deep, 0},
      {true, 0, Out(deep), 10, {"19", "7147 DL=00"}, "C:\\ddddddd", 0},
      {true, 4, Fail(15), 255, {"7147 DL=04"}, "keep", 15},
      {false, 0, Out("WEB"), 255, {"19", "47 DL=00"}, "C:\\WEB", 0},
      {false, 3, Fail(15), 255, {"47 DL=03"}, "keep", 15},
  };
  for (const CurrentDirCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << "drive " << int{c.drive} << " long " << c.long_names
                                      << " capacity " << c.capacity);
    ScriptedLayer t(c.long_names);
    // The answer is queued only under the service that the row should reach. Rows with drive 0 log
    // a 19h first, to learn the letter, yet DL stays 0 in the query itself.
    t.dos.Queue(c.long_names ? 0x7147 : 0x47, c.answer);
    std::string result = "keep";
    t.layer.CurrentDir(c.drive, result, c.capacity);
    EXPECT_EQ(t.dos.Log(), c.log);
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(t.layer.IoResult(), c.io_result);
  }
}

TEST(RenameFile, LongFormKeepsTheNameShortFormTakesTheNewOne) {
  // These 86 characters exceed the 79 that the name field holds, so binding keeps them whole in
  // long_name and puts a shortened display form in `name`.
  const std::string long_name =
      "C:\\web site\\a directory with a rather long name\\another one\\page with a long name.html";
  {
    ScriptedLayer t(true);
    BinaryFile f;
    t.layer.AssignBinary(f, long_name);
    t.layer.RenameFile(f, "new.htm");
    EXPECT_EQ(t.dos.Log(), Log{"7156 \"" +
                               std::string("C:\\\\web site\\\\a directory with a rather long "
                                           "name\\\\another one\\\\page with a long name.html") +
                               "\" \"new.htm\""});
    EXPECT_EQ(t.layer.IoResult(), 0);
    EXPECT_EQ(f.name, "C:\\...\\page with a long name.html");
    EXPECT_EQ(f.long_name, long_name);
    // Rename passes 50h on unchanged, unlike the extended open, which reports 5 in its place.
    t.dos.Queue(0x7156, Fail(0x50));
    t.layer.RenameFile(f, "new.htm");
    EXPECT_EQ(t.layer.IoResult(), 0x50);
  }
  {
    ScriptedLayer t(false);
    TextFile f;
    t.layer.AssignText(f, "old.txt");
    // The service gets all 90 characters, while the name field takes only the first 79.
    t.layer.RenameFile(f, std::string(90, 'n'));
    EXPECT_EQ(t.dos.Log(), Log{"56 \"old.txt\" \"" + std::string(90, 'n') + "\""});
    EXPECT_EQ(f.name, std::string(79, 'n'));
    // A failed rename must leave the name field as the earlier success set it.
    t.dos.Queue(0x56, Fail(5));
    t.layer.RenameFile(f, "other.txt");
    EXPECT_EQ(t.layer.IoResult(), 5);
    EXPECT_EQ(f.name, std::string(79, 'n'));
  }
}

}  // namespace
}  // namespace webtrawl::lfn
