// The README's recipes that drive a further tool with the list file, run as a user would run
// them: a page name that a shell would read as a command reaches the tool as one argument, and
// nothing in it is run.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

// The code blocks (lines indented by four blanks) of the README section `title`, each with its
// lines joined by line feeds.
std::vector<std::string> CodeBlocks(const std::string& title) {
  std::ifstream in(std::string(WEBTRAWL_SOURCE_DIR) + "/README.md");
  std::vector<std::string> blocks;
  std::string line;
  bool inside = false;
  bool in_block = false;
  while (std::getline(in, line)) {
    if (line.starts_with("#")) {
      inside = line == title;
      in_block = false;
      continue;
    }
    if (!inside) continue;
    if (line.starts_with("    ")) {
      if (!in_block) blocks.emplace_back();
      blocks.back() += line.substr(4) + "\n";
      in_block = true;
    } else {
      in_block = false;
    }
  }
  return blocks;
}

class ListRecipe : public Site {
 protected:
  // Writes the executable script `name` into the folder `dir` of the site.
  void Script(const std::string& dir, const std::string& name, const std::string& text) {
    File(dir + "/" + name, "#!/bin/sh\n" + text);
    ASSERT_EQ(::chmod((root_ + "/" + dir + "/" + name).c_str(), 0755), 0);
  }
};

TEST_F(ListRecipe, ANameIsHandedOnAsOneArgumentAndNeverRun) {
  POSIX_ONLY("the recipes are for a POSIX shell");
  const std::vector<std::string> pages = {"$(touch${IFS}x).htm", "b;touch${IFS}y.htm",
                                          "c`touch${IFS}z`.htm"};
  std::string index;
  for (const std::string& page : pages) {
    index += "<a href=\"" + page + "\">\n";
    File(page, "<p>page</p>\n");
  }
  File("index.htm", index);
  // The tools the recipes name, standing in for the real ones: each writes every argument it was
  // given on a line of the log, between brackets.
  for (const char* tool : {"tidy", "wc"}) {
    Script("tools", tool, std::string("printf '") + tool + " [%s]\\n' \"$@\" >> \"$LOG\"\n");
  }
  Script("tools", "webtrawl", "exec '" + program_ + "' \"$@\" </dev/null >/dev/null\n");

  std::vector<std::string> recipes;
  for (const std::string& block : CodeBlocks("### Driving a further tool with the list file")) {
    // The batch file is the Windows command interpreter's; every other block is a shell's.
    if (block.starts_with("webtrawl ") && block.find(".bat") == std::string::npos) {
      recipes.push_back(block);
    }
  }
  ASSERT_FALSE(recipes.empty()) << "the README section holds no recipe for a shell";
  for (const std::string& recipe : recipes) {
    SCOPED_TRACE(recipe);
    File("recipe.sh", recipe);
    File("tool.log", "");
    const std::string command = "cd '" + root_ + "' && PATH='" + root_ +
                                "/tools:/usr/bin:/bin' LOG='" + root_ + "/tool.log' sh recipe.sh";
    const int status = std::system(command.c_str());
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    for (const char* made : {"x", "y", "z", "tools/x", "tools/y", "tools/z"}) {
      EXPECT_NE(::access((root_ + "/" + made).c_str(), F_OK), 0) << made << " was made";
    }
    // Each page reached a tool whole, as one argument.
    const std::string log = Read("tool.log");
    for (const std::string& page : {std::string("index.htm"), pages[0], pages[1], pages[2]}) {
      EXPECT_NE(log.find(" [" + page + "]\n"), std::string::npos) << page << "\n" << log;
    }
  }
}

}  // namespace
}  // namespace webtrawl::e2e
