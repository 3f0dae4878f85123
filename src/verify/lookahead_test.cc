#include "verify/lookahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace webtrawl::verify {
namespace {

FileNode NodeWithLinks(const std::vector<std::string>& texts) {
  FileNode node;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    node.links.push_back({texts[i], static_cast<std::uint32_t>(i + 1)});
  }
  return node;
}

// A table of targets that has kept many parts and found none again, and so is no longer useful:
// the lookahead works links out only beside such a table.
PageTargets Unhelpful() {
  PageTargets targets;
  FileNode target;
  for (int i = 0; i < 300; ++i) {
    const std::string part = "kept" + std::to_string(i) + ".htm";
    targets.Add(target, part, PageTargets::Hash(part), {&target, false});
  }
  targets.Forget();
  return targets;
}

// What Reach must give for link `i` when it gives anything: the link resolved as the walk would
// resolve it, with the hash the registry files the name by.
void ExpectResolved(const LinkLookahead::Ready* ready, const FileNode& node, std::size_t i,
                    std::string_view crd) {
  ASSERT_NE(ready, nullptr) << i;
  const std::string_view text = node.links[i].text;
  const std::string_view part = text.substr(0, text.find('#'));
  const Resolution expected = ResolveName(crd, part);
  ASSERT_TRUE(ready->resolved) << i;
  EXPECT_EQ(ready->name, expected.name) << i;
  EXPECT_EQ(ready->hash, Registry::Hash(expected.name)) << i;
}

// Every link after the first is worked out ahead, each as itself, except those the walk must
// work out on its own: no file part, or a climb out of the working directory; and a link to the
// file of the one before it, which the walk takes from that one.
TEST(LinkLookahead, WorksOutEachLinkAfterTheFirstAsItself) {
  const std::string crd = "dir/";
  const FileNode node = NodeWithLinks({
      "a.htm",
      "b.htm#s1",
      "#top",
      "sub/../c.htm",
      "../../out.htm",
      "/root.htm",
      "../up.htm#x",
      "d/e/f.htm",
      "g.htm",
      "h.htm",
      "a.htm",
      "a.htm#s2",
      "a.htm",
      "ab.htm",
      "ab.h",
  });
  Registry registry;
  registry.NewNode("dir/b.htm");
  registry.NewNode("dir/g.htm");
  const PageTargets targets = Unhelpful();
  LinkLookahead ahead;
  for (std::size_t i = 0; i < node.links.size(); ++i) {
    SCOPED_TRACE(node.links[i].text);
    LinkLookahead::Ready* ready = ahead.Reach(node, i, crd, registry, targets);
    if (i == 0 || i == 2 || i == 11 || i == 12) {
      EXPECT_EQ(ready, nullptr);
    } else if (i == 4) {
      ASSERT_NE(ready, nullptr);
      EXPECT_FALSE(ready->resolved);
    } else {
      ExpectResolved(ready, node, i, crd);
    }
  }
}

// Another file's links in between, or Forget, make it start afresh: the link it comes back to
// is the walk's own, and those after it are worked out for the right file again.
TEST(LinkLookahead, StartsAfreshAfterAnotherFileOrForget) {
  const FileNode parent = NodeWithLinks({"p0.htm", "p1.htm", "p2.htm", "p3.htm", "p4.htm", "p5.htm",
                                         "p6.htm", "p7.htm", "p8.htm", "p9.htm"});
  const FileNode child = NodeWithLinks({"c0.htm", "c1.htm", "c2.htm", "c3.htm", "c4.htm"});
  Registry registry;
  const PageTargets targets = Unhelpful();
  LinkLookahead ahead;
  EXPECT_EQ(ahead.Reach(parent, 0, "", registry, targets), nullptr);
  ExpectResolved(ahead.Reach(parent, 1, "", registry, targets), parent, 1, "");
  // The child is walked from its first link, in another directory.
  EXPECT_EQ(ahead.Reach(child, 0, "c/", registry, targets), nullptr);
  for (std::size_t i = 1; i < child.links.size(); ++i) {
    ExpectResolved(ahead.Reach(child, i, "c/", registry, targets), child, i, "c/");
  }
  EXPECT_EQ(ahead.Reach(parent, 2, "", registry, targets), nullptr);
  for (std::size_t i = 3; i < 6; ++i) {
    ExpectResolved(ahead.Reach(parent, i, "", registry, targets), parent, i, "");
  }
  ahead.Forget();
  EXPECT_EQ(ahead.Reach(parent, 6, "", registry, targets), nullptr);
  for (std::size_t i = 7; i < parent.links.size(); ++i) {
    ExpectResolved(ahead.Reach(parent, i, "", registry, targets), parent, i, "");
  }
}

// While the page's table of targets is kept, nothing is worked out ahead, and once it is not,
// the links from there on are worked out again, the first of them left to the walk.
TEST(LinkLookahead, WorksNothingOutWhileThePagesTargetsAreKept) {
  const FileNode node = NodeWithLinks({"a.htm", "b.htm", "c.htm", "d.htm", "e.htm", "f.htm"});
  Registry registry;
  const PageTargets kept;
  ASSERT_TRUE(kept.Useful());
  const PageTargets unhelpful = Unhelpful();
  ASSERT_FALSE(unhelpful.Useful());
  LinkLookahead ahead;
  EXPECT_EQ(ahead.Reach(node, 0, "", registry, unhelpful), nullptr);
  ExpectResolved(ahead.Reach(node, 1, "", registry, unhelpful), node, 1, "");
  for (std::size_t i = 2; i < 4; ++i) {
    EXPECT_EQ(ahead.Reach(node, i, "", registry, kept), nullptr) << i;
  }
  EXPECT_EQ(ahead.Reach(node, 4, "", registry, unhelpful), nullptr);
  ExpectResolved(ahead.Reach(node, 5, "", registry, unhelpful), node, 5, "");
}

}  // namespace
}  // namespace webtrawl::verify
