#include "verify/resolve.h"

#include <gtest/gtest.h>

namespace webtrawl::verify {
namespace {

TEST(ResolveName, FollowsTheCurrentRelativeDirectory) {
  struct Case {
    const char* crd;
    const char* filePart;
    const char* name;
    const char* crdAfter;
    const char* baseName;
  } cases[] = {
      {"", "index.htm", "index.htm", "", "index.htm"},
      {"", "sub/page.htm", "sub/page.htm", "sub/", "page.htm"},
      {"sub/", "page2.htm", "sub/page2.htm", "sub/", "page2.htm"},
      {"sub/", "../index.htm", "index.htm", "", "index.htm"},
      {"a/b/", "../../x.htm", "x.htm", "", "x.htm"},
      {"a/b/", "../../../x.htm", "../x.htm", "../", "x.htm"},
      {"", "../x.htm", "../x.htm", "../", "x.htm"},
      {"a/", "../../b/c.htm", "../b/c.htm", "../b/", "c.htm"},
      {"a/b/", "/top.htm", "top.htm", "", "top.htm"},
      {"a/", "c/", "a/c/", "a/c/", ""},
      {"a/", "./x.htm", "a/./x.htm", "a/./", "x.htm"},
      {"a/", "b/../c.htm", "a/b/../c.htm", "a/b/../", "c.htm"},
      {"a/b/", "..//x.htm", "a//x.htm", "a//", "x.htm"},
      {"a/", "/", "", "", ""},
      {"a/", "../", "", "", ""},
      {"a/", "x...htm", "a/x...htm", "a/", "x...htm"},
      {"", "A.HTM", "A.HTM", "", "A.HTM"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.crd) + " + " + c.filePart);
    Resolution r = ResolveName(c.crd, c.filePart);
    EXPECT_EQ(r.name, c.name);
    EXPECT_EQ(r.crd, c.crdAfter);
    EXPECT_EQ(r.baseName, c.baseName);
  }
}

TEST(ResolveName, KeepsLongNamesWhole) {
  const std::string dir(200, 'd');
  const std::string base = std::string(150, 'b') + ".htm";
  Resolution r = ResolveName(dir + "/", dir + "/" + base);
  EXPECT_EQ(r.crd, dir + "/" + dir + "/");
  EXPECT_EQ(r.name, r.crd + base);
  EXPECT_EQ(r.baseName, base);
}

TEST(IsHtmlName, LooksAtTheLastFourCharacters) {
  for (const char* yes : {"a.htm", "A.HTM", "x.html", "x.shtml", "HTML", "xhtml", "a.Htm"}) {
    EXPECT_TRUE(IsHtmlName(yes)) << yes;
  }
  for (const char* no : {"htm", ".ht", "a.gif", "a.htmx", "", "a.htm "}) {
    EXPECT_FALSE(IsHtmlName(no)) << no;
  }
}

}  // namespace
}  // namespace webtrawl::verify
