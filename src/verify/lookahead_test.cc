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

// What Reach must give for link `i` when it gives anything: the link resolved as the walk would
// resolve it, with the hash the registry files the name by.
void ExpectResolved(const LinkLookahead::Ready* ready, const FileNode& node, std::size_t i,
                    std::string_view crd) {
  ASSERT_NE(ready, nullptr) << i;
  const std::string_view text = node.links[i].text;
  const Resolution expected = ResolveName(crd, text.substr(0, text.find('#')));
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
  });
  Registry registry;
  registry.NewNode("dir/b.htm");
  registry.NewNode("dir/g.htm");
  LinkLookahead ahead;
  for (std::size_t i = 0; i < node.links.size(); ++i) {
    SCOPED_TRACE(node.links[i].text);
    LinkLookahead::Ready* ready = ahead.Reach(node, i, crd, registry);
    if (i == 0 || i == 2 || i == 4 || i == 11 || i == 12) {
      EXPECT_EQ(ready, nullptr);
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
  LinkLookahead ahead;
  EXPECT_EQ(ahead.Reach(parent, 0, "", registry), nullptr);
  ExpectResolved(ahead.Reach(parent, 1, "", registry), parent, 1, "");
  // The child is walked from its first link, in another directory.
  EXPECT_EQ(ahead.Reach(child, 0, "c/", registry), nullptr);
  for (std::size_t i = 1; i < child.links.size(); ++i) {
    ExpectResolved(ahead.Reach(child, i, "c/", registry), child, i, "c/");
  }
  EXPECT_EQ(ahead.Reach(parent, 2, "", registry), nullptr);
  for (std::size_t i = 3; i < 6; ++i) {
    ExpectResolved(ahead.Reach(parent, i, "", registry), parent, i, "");
  }
  ahead.Forget();
  EXPECT_EQ(ahead.Reach(parent, 6, "", registry), nullptr);
  for (std::size_t i = 7; i < parent.links.size(); ++i) {
    ExpectResolved(ahead.Reach(parent, i, "", registry), parent, i, "");
  }
}

}  // namespace
}  // namespace webtrawl::verify
