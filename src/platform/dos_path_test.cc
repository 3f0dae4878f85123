/*
 * Checks the text side of the name translation: which names count as the null device, and how DOS
 * names turn into POSIX paths and back, long ones included.
 */
#include "platform/dos_path.h"

#include <gtest/gtest.h>

#include <string>

namespace webtrawl::platform {
namespace {

TEST(DosPathTest, OnlyNulItselfIsTheNullDevice) {
  const struct {
    const char* name;
    bool device;
  } cases[] = {
      {"NUL", true},       {"nul", true},      {"nUl", true},    {"NUL.", false},
      {"NUL.lst", false},  {"nul.htm", false}, {"C:NUL", false}, {"c:\\NUL", false},
      {"sub\\NUL", false}, {"sub/nul", false}, {" NUL", false},  {"NUL ", false},
      {"CON", false},      {"con.htm", false}, {"AUX", false},   {"NU", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(IsNullDevice(c.name), c.device);
    // ToPosix has to agree with IsNullDevice even where it strips a drive, as in "C:NUL".
    EXPECT_EQ(ToPosix(c.name).null_device, c.device);
  }
}

TEST(DosPathTest, NamesBecomePosixPathsWhole) {
  const std::string component(255, 'c');
  // At 771 characters this is longer than the 260 a DOS path buffer holds, so any cut would show.
  const std::string deep = component + "\\" + component + "\\" + component + ".htm";
  const struct {
    std::string name;
    std::uint16_t error;
    std::string path;
  } cases[] = {
      {"a\\b/c.htm", 0, "a/b/c.htm"},
      {"C:\\", 0, "/"},
      {"c:/x\\", 0, "/x/"},
      {"C:x", 0, "x"},
      {"sub\\\\", 0, "sub//"},
      {"D:\\x", 3, ""},
      {"", 0, ""},
      {deep, 0, component + "/" + component + "/" + component + ".htm"},
      {"C:\\" + deep, 0, "/" + component + "/" + component + "/" + component + ".htm"},
  };
  for (const auto& c : cases) {
    // Keeps the trace short for the long names.
    SCOPED_TRACE(c.name.substr(0, 40));
    PosixName pn = ToPosix(c.name);
    EXPECT_EQ(pn.error, c.error);
    EXPECT_EQ(pn.path, c.path);
  }
  const std::string absolute = Absolute(ToPosix(deep).path, "/w");
  // "/w" is 2, each component with its slash 256, and ".htm" 4: 774 in all.
  EXPECT_EQ(absolute.size(), 2 + 3 * 256 + 4);
  EXPECT_EQ(ToDos(absolute), "C:\\w\\" + deep);
}

}  // namespace
}  // namespace webtrawl::platform
