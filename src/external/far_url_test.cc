/*
 * Table-driven checks of three parsers, for far URLs, for the settings list and for a page's
 * anchors. Each table pairs an input with the exact result or error text expected, so a change of
 * wording or of the normal form shows up here. The anchor test feeds the list that PageAnchors
 * builds straight into HasAnchor, and so fixes the line-by-line format the two share.
 */
#include "external/far_url.h"

#include <gtest/gtest.h>

#include "external/page_anchors.h"
#include "external/settings.h"

namespace webtrawl::external {
namespace {

TEST(ParseFarUrl, AsksOnlyHttpAndHttpsInOneForm) {
  const struct {
    const char* written;
    const char* url;  // nullptr: not asked
    const char* host;
    const char* fragment;
  } cases[] = {
      {"http://e.org/a?q=1#frag", "http://e.org/a?q=1", "e.org", "frag"},
      {"HTTPS://E.Org:8443/A#", "https://e.org:8443/A", "e.org:8443", ""},
      {"http://e.org", "http://e.org/", "e.org", ""},
      {"http://e.org?x", "http://e.org/?x", "e.org", ""},
      {"  http://user@E.ORG/p  ", "http://user@e.org/p", "e.org", ""},
      {"mailto:me@e.org", nullptr, "", ""},
      {"tel:+1", nullptr, "", ""},
      {"javascript:go()", nullptr, "", ""},
      {"data:text/html,x", nullptr, "", ""},
      {"ftp://e.org/", nullptr, "", ""},
      {"http:///p", nullptr, "", ""},
      {"http://e.org/a b", nullptr, "", ""},
      {"httpx://e.org/", nullptr, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.written);
    const std::optional<FarUrl> far = ParseFarUrl(c.written);
    // ASSERT rather than EXPECT: it leaves the test before an empty optional could be read below.
    ASSERT_EQ(far.has_value(), c.url != nullptr);
    if (!far) continue;
    EXPECT_EQ(far->url, c.url);
    EXPECT_EQ(far->host, c.host);
    EXPECT_EQ(far->fragment, c.fragment);
  }
}

TEST(Settings, ReadsEachNameAndRefusesWhatItCannotRead) {
  Settings s;
  std::string error;
  ASSERT_TRUE(
      ReadSettings("redirects,timeout=0.25,per-host=2,max-age=60,resolve=h:80:127.0.0.1", s, error))
      << error;
  EXPECT_TRUE(s.report_redirects);
  // The list gives seconds and the field holds milliseconds: 0.25 becomes 250.
  EXPECT_EQ(s.timeout_ms, 250u);
  EXPECT_EQ(s.per_host, 2u);
  EXPECT_EQ(s.max_age_s, 60u);
  EXPECT_EQ(s.resolve, std::vector<std::string>{"h:80:127.0.0.1"});
  const struct {
    const char* list;
    const char* error;
  } bad[] = {
      {"bogus", "unknown setting \"bogus\""},
      {"redirects=1", "the setting \"redirects\" takes no value"},
      {"timeout", "the setting \"timeout\" needs a value"},
      {"timeout=0", "bad value \"0\" for the setting \"timeout\""},
      {"timeout=1.2345", "bad value \"1.2345\" for the setting \"timeout\""},
      {"per-host=0", "bad value \"0\" for the setting \"per-host\""},
      {"retries=-1", "bad value \"-1\" for the setting \"retries\""},
      {"resolve=h:0:1.2.3.4", "bad value \"h:0:1.2.3.4\" for the setting \"resolve\""},
      {"redirects,", "empty setting at the end of the list"},
  };
  for (const auto& c : bad) {
    // Fresh settings for each bad list, so that nothing read from one can reach the next.
    Settings before;
    EXPECT_FALSE(ReadSettings(c.list, before, error)) << c.list;
    EXPECT_EQ(error, c.error);
  }
}

TEST(PageAnchors, FindsTheAnchorsAsTheHtml5ReaderDoes) {
  const std::string anchors = PageAnchors(
      "<p id=\"one\"><a name=two></a><div ID='Three'><a href=\"#x\" id=\"caf%C3%A9\">"
      "<script>document.write('<p id=\"no\">')</script><!-- <p id=\"none\"> -->");
  // An id on an element and a name on <a> both count, in page order and undecoded; those in script
  // text and in comments do not.
  EXPECT_EQ(anchors, "one\ntwo\nThree\ncaf%C3%A9\n");
  EXPECT_TRUE(HasAnchor(anchors, "one"));
  EXPECT_TRUE(HasAnchor(anchors, "Three"));
  EXPECT_FALSE(HasAnchor(anchors, "three"));  // case counts
  EXPECT_FALSE(HasAnchor(anchors, "no"));
  EXPECT_TRUE(HasAnchor(anchors, "TOP"));  // the top of any page
  // "on" begins "one", but a whole line has to match.
  EXPECT_FALSE(HasAnchor(anchors, "on"));
  // %C3%A9 is the UTF-8 form of é, so the fragment matches an anchor the page wrote undecoded.
  EXPECT_TRUE(HasAnchor("café\n", "caf%C3%A9"));  // decoded as a browser decodes it
}

}  // namespace
}  // namespace webtrawl::external
