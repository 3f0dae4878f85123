// The layer on the POSIX emulation, on a temporary tree that is the current directory.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "common/console.h"
#include "common/short_string.h"
#include "lfn/file_layer.h"
#include "platform/dos_path.h"
#include "platform/posix_dos.h"
#include "testing/string_sink.h"

namespace webtrawl::lfn {
namespace {

// The emulation with one service taken away, as a platform without it answers.
class WithoutService : public platform::DosServices {
 public:
  // The wrapped services are held by reference and must outlive this object.
  WithoutService(platform::DosServices& dos, std::uint16_t ax, std::uint8_t cl)
      : dos_(dos), ax_(ax), cl_(cl) {}
  void Int21(platform::Regs& r) override {
    // Both AX and CL must match, so with 7160h and CL = 0 taken away, 7160h with CL = 1 or 2 still
    // reaches the wrapped services.
    if (r.ax == ax_ && r.cl() == cl_) {
      r.carry = true;
      r.ax = platform::kUnsupported;
      return;
    }
    dos_.Int21(r);
  }
  void Int2F(platform::Regs& r) override { dos_.Int2F(r); }
  std::string CommandTail() const override { return dos_.CommandTail(); }
  std::string EnvironmentBlock() const override { return dos_.EnvironmentBlock(); }

 private:
  platform::DosServices& dos_;
  std::uint16_t ax_;
  std::uint8_t cl_;
};

// Runs each test once per back end in a fresh directory. The current directory belongs to the
// whole process, so these tests cannot share a process with others running at the same time.
class LayerOnPosix : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    // An 8.3 name is its own alias, whatever else /tmp holds.
    char pattern[] = "/tmp/wtXXXXXX";
    // mkdtemp writes the final name over the X's, so the pattern has to be a writable array.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    root_ = pattern;
    // Saved before the change of directory, since TearDown needs it to get out of the tree.
    old_cwd_ = platform::CurrentDirectory();
    ASSERT_EQ(::chdir(root_.c_str()), 0);
    std::filesystem::create_directory("Long Directory");
    // The unnamed stream closes at the end of the statement, so the content is on disk before the
    // layer looks.
    std::ofstream("Long Directory/long file name.html") << "long";
    std::ofstream("a.htm") << "a";
    // Without this call the layer stays on the short-name services, which is what the Short half
    // of the suite tests.
    if (GetParam()) layer_.SelectBackEnd();
  }
  void TearDown() override {
    // The process leaves the tree before it is deleted; otherwise the next test would start in a
    // directory that no longer exists.
    ASSERT_EQ(::chdir(old_cwd_.c_str()), 0);
    std::filesystem::remove_all(root_);
  }

  bool LongNames() const { return GetParam(); }
  std::string DosRoot() const { return platform::ToDos(root_); }

  std::string root_, old_cwd_;
  testing::StringConsole console_;
  // dos_ is built from console_, and layer_ from both, so the three must stay declared in this
  // order.
  platform::PosixDos dos_{console_, {}, "/usr/bin/webtrawl", {"HOME=/root"}};
  FileLayer layer_{dos_, console_};
};

INSTANTIATE_TEST_SUITE_P(BothBackEnds, LayerOnPosix, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "Long" : "Short"; });

TEST_P(LayerOnPosix, MakeChangeIntoListAndRemoveADirectory) {
  const std::string dir = LongNames() ? "new dir" : "newdir";
  layer_.MakeDir(dir);
  ASSERT_EQ(layer_.IoResult(), 0);
  layer_.MakeDir(dir);
  EXPECT_EQ(layer_.IoResult(), 0x50);  // the emulation's code for an existing name
  layer_.ChangeDir("C:" + dir);        // drive C: and a directory relative to the current one
  ASSERT_EQ(layer_.IoResult(), 0);
  std::string current;
  layer_.CurrentDir(0, current);
  EXPECT_EQ(layer_.IoResult(), 0);
  // Long names keep the letter case they were created with; the short form comes back in upper
  // case.
  EXPECT_EQ(current, LongNames() ? DosRoot() + "\\new dir" : UpStr(DosRoot() + "\\newdir"));
  std::string on_c;
  // Drive 0 means the current drive and 3 means C:, so both calls must give the same path.
  layer_.CurrentDir(3, on_c);
  EXPECT_EQ(on_c, current);
  layer_.ChangeDir("D:");
  // 15 is the DOS error for an invalid drive.
  EXPECT_EQ(layer_.IoResult(), 15);

  BinaryFile f;
  layer_.AssignBinary(f, "inside.htm");
  layer_.CreateBinary(f, 1);
  ASSERT_EQ(layer_.IoResult(), 0);
  layer_.CloseBinary(f);
  // Back to the parent, because dir is a relative name and the steps below resolve it from there.
  layer_.ChangeDir("..");
  ASSERT_EQ(layer_.IoResult(), 0);
  FindRecord rec;
  // 37h admits read-only (01h), hidden (02h), system (04h), directory (10h) and archive (20h)
  // entries, but no volume label (08h).
  layer_.FindFirst(dir + "\\*.*", 0x37, rec);
  EXPECT_EQ(layer_.LastDosError(), 0);
  EXPECT_EQ(rec.name, LongNames() ? "inside.htm" : "INSIDE.HTM");
  layer_.FindClose(rec);

  layer_.RemoveDir(dir);
  EXPECT_NE(layer_.IoResult(), 0);  // not empty
  layer_.AssignBinary(f, dir + "\\inside.htm");
  layer_.EraseFile(f);
  // The erase is not checked by itself: had it failed, the directory would still hold the file and
  // this removal would fail too.
  layer_.RemoveDir(dir);
  EXPECT_EQ(layer_.IoResult(), 0);
  layer_.FindFirst(dir, 0x37, rec);
  EXPECT_EQ(layer_.LastDosError(), 2);
}

TEST_P(LayerOnPosix, RenameAttributesAndTimeStampsRoundTrip) {
  BinaryFile f;
  layer_.AssignBinary(f, "a.htm");
  layer_.RenameFile(f, "b.htm");
  ASSERT_EQ(layer_.IoResult(), 0);
  // After a rename the variable keeps the old name under long names but takes the new one under
  // short names, so it is assigned again below before further use.
  EXPECT_EQ(f.name, LongNames() ? "a.htm" : "b.htm");
  EXPECT_FALSE(std::filesystem::exists("a.htm"));
  layer_.AssignBinary(f, "b.htm");
  layer_.RenameFile(f, "Long Directory");
  EXPECT_EQ(layer_.IoResult(), 0x50);  // the new name exists

  std::uint16_t attributes = 0;
  layer_.SetAttributes(f, 0x01);
  EXPECT_EQ(layer_.LastDosError(), 0);
  layer_.GetAttributes(f, attributes);
  // Only read-only (01h) was set; the emulation reports the archive bit (20h) of a plain file
  // along with it.
  EXPECT_EQ(attributes, 0x21);
  // Read-only is cleared before the file is opened further down, as OpenBinary opens for reading
  // and writing.
  layer_.SetAttributes(f, 0x20);
  layer_.GetAttributes(f, attributes);
  EXPECT_EQ(attributes, 0x20);
  BinaryFile dir;
  layer_.AssignBinary(dir, "Long Directory");
  layer_.GetAttributes(dir, attributes);
  EXPECT_EQ(attributes, 0x10);
  layer_.AssignBinary(dir, "missing");
  layer_.GetAttributes(dir, attributes);
  EXPECT_EQ(layer_.LastDosError(), 2);

  // 2001-02-03 04:05:06, local time.
  const std::uint32_t stamp = (((2001u - 1980) << 9 | 2 << 5 | 3) << 16) | (4 << 11 | 5 << 5 | 3);
  layer_.OpenBinary(f, 1);
  ASSERT_EQ(layer_.IoResult(), 0);
  // The date fills the high word and the time the low one: 21 << 9 | 2 << 5 | 3 is 2A43h, and 4 <<
  // 11 | 5 << 5 | 3 is 20A3h, so the stamp is 2A4320A3h. Seconds are counted in twos, so 06 is
  // stored as 3, and only an even second comes back exactly.
  layer_.SetTimeStamp(f, stamp);
  EXPECT_EQ(layer_.LastDosError(), 0);
  std::uint32_t time = 0;
  layer_.GetTimeStamp(f, time);
  EXPECT_EQ(layer_.LastDosError(), 0);
  EXPECT_EQ(time, stamp);
  layer_.CloseBinary(f);
  FindRecord rec;
  layer_.FindFirst("b.htm", 0x37, rec);
  // A search by name sees the stamp after the close, so closing the file must not give it a new
  // time.
  EXPECT_EQ(rec.time, stamp);
  layer_.FindClose(rec);
}

TEST_P(LayerOnPosix, SearchDirListAndEnvValue) {
  // The bare name is tried before the list, so a file in the current directory wins.
  EXPECT_EQ(layer_.SearchDirList("a.htm", "Long Directory"), "a.htm");
  // The missing nodir does not end the search; the next entry has the file, and "." is not
  // reached.
  EXPECT_EQ(layer_.SearchDirList("long file name.html", "nodir;Long Directory;."),
            "Long Directory\\long file name.html");
  EXPECT_EQ(layer_.SearchDirList("Long Directory", "."), "");  // a directory
  // The long-name half asks in lower case for a variable set as HOME, so that lookup has to ignore
  // case.
  EXPECT_EQ(layer_.EnvValue(LongNames() ? "home" : "HOME"), "/root");
}

TEST_P(LayerOnPosix, OpenReadInBlocksAndClose) {
  std::string content(40000, 'x');
  // 16384 is 4 more than a multiple of 26, so each block starts at another letter and a repeated
  // or swapped block would show.
  for (std::size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>('a' + i % 26);
  std::ofstream("big.htm", std::ios::binary) << content;
  BinaryFile f;
  layer_.AssignBinary(f, "big.htm");
  layer_.OpenBinary(f, 1);
  ASSERT_EQ(layer_.IoResult(), 0);
  EXPECT_EQ(f.mode, FileMode::kInOut);
  // DOS gives handles 0 to 4 to the standard devices, so an opened file starts at 5.
  EXPECT_GE(f.handle, 5);
  std::string read;
  std::vector<std::uint16_t> blocks;
  char buffer[16384];
  // A count of 0 ends the loop; IoResult is checked after it to rule out a failed read.
  while (std::uint16_t n = layer_.BlockRead(f, buffer, sizeof buffer)) {
    blocks.push_back(n);
    read.append(buffer, n);
  }
  EXPECT_EQ(layer_.IoResult(), 0);
  // 16384 + 16384 + 7232 = 40000: the last block is short, which is no error.
  EXPECT_EQ(blocks, (std::vector<std::uint16_t>{16384, 16384, 7232}));
  EXPECT_EQ(read, content);
  layer_.CloseBinary(f);
  EXPECT_EQ(layer_.IoResult(), 0);
  EXPECT_EQ(f.mode, FileMode::kClosed);

  layer_.AssignBinary(f, "missing.htm");
  layer_.OpenBinary(f, 1);
  EXPECT_EQ(layer_.IoResult(), 2);
  // A failed open leaves the variable closed, so there is nothing to close before it is assigned
  // again.
  EXPECT_EQ(f.mode, FileMode::kClosed);
  layer_.AssignBinary(f, "Long Directory");
  layer_.OpenBinary(f, 1);
  EXPECT_EQ(layer_.IoResult(), 5);  // a directory does not open
}

// A name of 265 characters opens whole under long names; one with a component over 255
// characters fails as the platform fails it. Short names see only the first 79 characters.
TEST_P(LayerOnPosix, LongNamesOpenWhole) {
  // The components have 200 and 64 characters, each within the limit of 255; only the whole name,
  // 200 + 1 + 64 = 265, goes past it.
  const std::string dir(200, 'd');
  const std::string leaf = std::string(60, 'f') + ".htm";
  std::filesystem::create_directory(dir);
  std::ofstream(dir + "/" + leaf) << "deep";
  const std::string name = dir + "\\" + leaf;
  ASSERT_EQ(name.size(), 265u);
  BinaryFile f;
  layer_.AssignBinary(f, name);
  layer_.OpenBinary(f, 1);
  if (LongNames()) {
    ASSERT_EQ(layer_.IoResult(), 0);
    char buffer[8];
    EXPECT_EQ(layer_.BlockRead(f, buffer, sizeof buffer), 4);
    layer_.CloseBinary(f);
    FindRecord rec;
    layer_.FindFirst(name, 0x37, rec);
    EXPECT_EQ(layer_.LastDosError(), 0);
    EXPECT_EQ(rec.name, leaf);
    layer_.FindClose(rec);
  } else {
    EXPECT_EQ(layer_.IoResult(), 2);  // "ddd...d", 79 of them: not there
  }
  // One component of 256 characters, one past the limit: error 3 under long names, while the cut
  // short name is merely not found, error 2.
  layer_.AssignBinary(f, std::string(256, 'x'));
  layer_.OpenBinary(f, 1);
  EXPECT_EQ(layer_.IoResult(), LongNames() ? 3 : 2);
}

TEST_P(LayerOnPosix, CreateWriteAndCloseATextFile) {
  std::ofstream("list.txt") << "old content that is longer";
  TextFile f;
  layer_.AssignText(f, "list.txt");
  layer_.Rewrite(f);
  ASSERT_EQ(layer_.IoResult(), 0);
  // Longer than the 255 characters of a classic short string, so the line must be written without
  // a cut.
  std::string long_line(300, 'l');
  layer_.WriteLine(f, "Test index.htm");
  layer_.Write(f, "Test ");
  layer_.WriteLine(f, long_line);
  layer_.Close(f);
  EXPECT_EQ(layer_.IoResult(), 0);
  std::ifstream in("list.txt", std::ios::binary);
  const std::string written{std::istreambuf_iterator<char>(in), {}};
  // Write adds no line end and WriteLine adds CR LF, so the second line joins two calls.
  EXPECT_EQ(written, "Test index.htm\r\nTest " + long_line + "\r\n");
}

// The checker's default list file.
TEST_P(LayerOnPosix, ListFileNulTakesEverythingWithoutError) {
  for (const char* name : {"NUL", "nul", "Nul"}) {
    SCOPED_TRACE(name);
    TextFile f;
    layer_.AssignText(f, name);
    layer_.Rewrite(f);
    EXPECT_EQ(layer_.IoResult(), 0);
    layer_.WriteLine(f, "Test index.htm");
    layer_.WriteLine(f, std::string(200, 'x'));
    EXPECT_EQ(layer_.IoResult(), 0);
    layer_.Close(f);
    EXPECT_EQ(layer_.IoResult(), 0);
    EXPECT_EQ(f.mode, FileMode::kClosed);
  }
  // Taken for an ordinary name, NUL would have left a file in the current directory.
  EXPECT_FALSE(std::filesystem::exists("NUL"));
  EXPECT_FALSE(std::filesystem::exists("nul"));
}

TEST_P(LayerOnPosix, FindFirstOnAFileADirectoryAndAMissingName) {
  FindRecord rec;
  layer_.FindFirst("a.htm", 0x37, rec);
  EXPECT_EQ(layer_.LastDosError(), 0);
  EXPECT_EQ(rec.attribute, 0x20);
  EXPECT_EQ(rec.size, 1u);
  EXPECT_EQ(rec.name, LongNames() ? "a.htm" : "A.HTM");
  // Only a long-name search holds a handle, which FindClose releases and sets to 0.
  EXPECT_EQ(rec.search_handle != 0, LongNames());
  layer_.FindClose(rec);
  EXPECT_EQ(rec.search_handle, 0);

  layer_.FindFirst("Long Directory", 0x37, rec);
  EXPECT_EQ(layer_.LastDosError(), 0);
  EXPECT_EQ(rec.attribute & 0x10, 0x10);
  // The alias drops the space, keeps six characters in upper case and adds ~1; an extension is cut
  // to three, as html to HTM below.
  EXPECT_EQ(rec.name, LongNames() ? "Long Directory" : "LONGDI~1");
  layer_.FindClose(rec);

  layer_.FindFirst("Long Directory\\long file name.html", 0x37, rec);
  EXPECT_EQ(layer_.LastDosError(), 0);
  EXPECT_EQ(rec.name, LongNames() ? "long file name.html" : "LONGFI~1.HTM");
  layer_.FindClose(rec);

  // Copied to show that failed searches leave the record's fields as they were.
  const FindRecord before = rec;
  layer_.FindFirst("missing.htm", 0x37, rec);
  EXPECT_EQ(layer_.LastDosError(), 2);
  layer_.FindFirst("nodir\\missing.htm", 0x37, rec);
  // 3 means that the directory on the way is missing, 2 that only the last name is.
  EXPECT_EQ(layer_.LastDosError(), 3);
  EXPECT_EQ(rec.name, before.name);
  EXPECT_EQ(rec.attribute, before.attribute);
  EXPECT_EQ(rec.time, before.time);
}

TEST(LayerOnPosixPaths, ShortPathAndLongPathGiveEachOtherBack) {
  char pattern[] = "/tmp/wtXXXXXX";
  ASSERT_NE(::mkdtemp(pattern), nullptr);
  const std::string root = pattern;
  const std::string old_cwd = platform::CurrentDirectory();
  ASSERT_EQ(::chdir(root.c_str()), 0);
  std::filesystem::create_directories("Long Directory/sub");
  std::ofstream("Long Directory/long file name.html") << "long";
  {
    // The inner block ends the layers and services before the tree is left and removed.
    testing::StringConsole console;
    // The program's path lies in the tree, so that ArgString(0) has long names to give back.
    platform::PosixDos dos(console, {}, root + "/Long Directory/long file name.html", {});
    FileLayer layer(dos, console);
    layer.SelectBackEnd();
    const std::string long_form = platform::ToDos(root) + "\\Long Directory\\long file name.html";
    const std::string short_form = UpStr(platform::ToDos(root)) + "\\LONGDI~1\\LONGFI~1.HTM";
    EXPECT_EQ(layer.ShortPath(long_form), short_form);
    EXPECT_EQ(layer.ShortPath("Long Directory\\long file name.html"), short_form);
    EXPECT_EQ(layer.LongPath(short_form), long_form);
    EXPECT_EQ(layer.LongPath(layer.ShortPath(long_form)), long_form);
    EXPECT_EQ(layer.ShortPath(layer.LongPath(short_form)), short_form);
    EXPECT_EQ(layer.ArgString(0), long_form);
    EXPECT_EQ(layer.ShortPath("Long Directory\\missing.htm"), "");
    EXPECT_EQ(layer.LastDosError(), 2);
    EXPECT_EQ(layer.ShortPath("Missing Directory\\x.htm"), "");
    EXPECT_EQ(layer.LastDosError(), 3);
    EXPECT_EQ(layer.ExpandPath(), platform::ToDos(root) + "\\");
    // Neither sub nor x.htm exists in the root: the path is worked out without looking for them.
    EXPECT_EQ(layer.FullPath("sub\\..\\x.htm"), platform::ToDos(root) + "\\x.htm");

    // The emulation of FullPath, on a platform without 7160h CL=0.
    WithoutService no_full_path(dos, 0x7160, 0);
    FileLayer emulated(no_full_path, console);
    emulated.SelectBackEnd();
    EXPECT_EQ(emulated.FullPath("Long Directory\\sub\\x.htm"),
              platform::ToDos(root) + "\\Long Directory\\sub\\x.htm");
    // Only 10h is missing from the low byte, so one refused service leaves the others on long
    // names.
    EXPECT_EQ(emulated.LongNameFeatures(), 0x00EF);
    // The emulation must leave the process in the directory where it found it.
    EXPECT_EQ(platform::CurrentDirectory(), root);
  }
  ASSERT_EQ(::chdir(old_cwd.c_str()), 0);
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace webtrawl::lfn
