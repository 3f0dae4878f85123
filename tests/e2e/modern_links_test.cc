// Whole runs under /M of sites whose links are written as today's browsers and static hosts read
// them: URLs with colons, queries and escapes, fragments as a browser finds them, folders that
// serve their index file, links from the site root, a base, names without ".html".
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "tests/e2e/report.h"
#include "tests/e2e/site.h"

namespace webtrawl::e2e {
namespace {

class ModernLinks : public Site {};

// The lines of a report that say what is wrong (problem lines, BASE notes, errors), and its count
// of far URLs.
struct Findings {
  std::string problems;
  std::string far;
  std::string read;  // the pages read, one a line, in the order they were read
  bool operator==(const Findings&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Findings& f) {
  return out << "problems:\n" << f.problems << "far: " << f.far << "\nread:\n" << f.read;
}

Findings FindingsOf(const std::string& report) {
  Findings f;
  std::size_t at = 0;
  while (at < report.size()) {
    std::size_t end = report.find("\r\n", at);
    if (end == std::string::npos) end = report.size();
    const std::string line = report.substr(at, end - at);
    if (line.starts_with("@ ") || line.starts_with(" ?? ") || line.starts_with("** ")) {
      f.problems += line + "\n";
    }
    if (line.starts_with(" LinkSeek ")) f.read += line.substr(line.find("; ") + 2) + "\n";
    if (const std::size_t far = line.find("Far URLs "); far != std::string::npos) {
      f.far = line.substr(far + 9, line.find(' ', far + 9) - far - 9);
    }
    at = end + 2;
  }
  return f;
}

struct Case {
  std::string what;
  std::vector<std::pair<std::string, std::string>> files;  // index.html first
  std::vector<std::string> options = {};                   // after /V1 /M
  std::string problems = "";
  std::string far = "0";
  std::string root = "index.html";
  std::string read = "";  // the pages read, one a line, when the case says; else not compared
};

// A site as a static-site generator writes it: folders linked as "dir/" and as "dir", links from
// the site root and a base of "/", a name without ".html", ids with colons and escapes, an id and
// a name on one element, far links of every form, a query before a fragment, a folder with no
// index file and a link above the site root. The whole report.
TEST_F(ModernLinks, ASiteAsAGeneratorWritesIt) {
  File("index.html",
       "<!DOCTYPE html>\n"
       "<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Site</title>\n"
       "<link rel=\"stylesheet\" href=\"/assets/style.css\">\n"
       "<base href=\"/\">\n"
       "</head><body>\n"
       "<nav><a href=\"/\">Home</a> <a href=\"/guide/\">Guide</a> <a href=\"blog/\">Blog</a> <a "
       "href=\"/about\">About</a></nav>\n"
       "<h1 id=\"welcome\">Welcome</h1>\n"
       "<p><a href=\"guide/#install\">Install</a> <a href=\"guide/install/#step:1\">Step 1</a>\n"
       "<a href=\"guide/install/#step:9\">Step 9</a></p>\n"
       "<p><a href=\"/api/#a%3Cb%3E\">a&lt;b&gt;</a> <a href=\"api#x%3Cy\">x&lt;y</a></p>\n"
       "<script src=\"//cdn.example.com/lib.js\"></script>\n"
       "<a href=\"https://example.com/\">elsewhere</a> <a href=mailto:x@example.com>mail</a>\n"
       "<a href=\"?page=2#welcome\">page 2</a> <a "
       "href=\"/blog/post-1?utm=x#comments\">comments</a>\n"
       "<a href=\"/missing/\">missing</a> <a href=\"/docs-old\">old docs</a>\n"
       "</body></html>\n");
  File("guide/index.html",
       "<html><body><h2 id=\"install\">Install</h2>\n"
       "<a href=\"install/\">Install</a> <a href=\"../\">Home</a> <a "
       "href=\"../about#team\">Team</a>\n"
       "</body></html>\n");
  File("guide/install/index.html",
       "<html><body><a id=\"step:1\" name=\"step:1\"></a><h3>Step 1</h3>\n"
       "<a href=\"../../../outside.html\">outside</a> <a href=\"../#install\">back</a>\n"
       "</body></html>\n");
  File("api/index.html",
       "<html><body><h2 id=\"a%3Cb%3E\">a&lt;b&gt;</h2><h2 id=\"x&lt;y\">x&lt;y</h2>\n"
       "<a href=\"#x%3Cy\">self</a>\n"
       "</body></html>\n");
  File("about.html",
       "<html><body><p id=\"team\">Team</p><a href=\"blog/post-2\">post 2</a></body></html>\n");
  File("blog/index.html",
       "<html><body><a href=\"post-1\">Post 1</a> <a "
       "href=\"post-1#comments\">comments</a></body></html>\n");
  File("blog/post-1.html", "<html><body><section id=\"comments\">c</section></body></html>\n");
  File("assets/style.css", "body{}\n");
  File("docs-old/readme.txt", "readme\n");
  EXPECT_EQ(Run({"/V1", "/M", "/E", "index.html"}),
            Crlf("Doing index.html\n"
                 " LinkSeek   1,   1; index.html\n"
                 " LinkSeek   2,   2; guide/index.html\n"
                 " LinkSeek   3,   3; guide/install/index.html\n"
                 "@ guide/install/index.html    2 \"../../../outside.html\": above the site root\n"
                 " LinkSeek   4,   3; about.html\n"
                 "@ about.html    1 \"blog/post-2\": file not found\n"
                 " LinkSeek   5,   2; blog/index.html\n"
                 " LinkSeek   6,   3; blog/post-1.html\n"
                 "@ index.html    9 \"guide/install/#step:9\": NAME not found\n"
                 " LinkSeek   7,   2; api/index.html\n"
                 "@ index.html   14 \"/missing/\": file not found\n"
                 "@ index.html   14 \"/docs-old\": no index file\n") +
                Tail({.files = 7,
                      .anchors = 7,
                      .cites = 23,
                      .dir_missing = 2,
                      .dir_found = 5,
                      .name_missing = 2,
                      .name_found = 7,
                      .anchor_missing = 1,
                      .anchor_found = 10,
                      .not_htm = 1,
                      .over83 = "?",
                      .upper = "?",
                      .unquoted = "?",
                      .far = 3}));
}

// The options of the /M rules, and the values they refuse with the parameter-error line.
TEST_F(ModernLinks, OptionsOfTheRules) {
  File("index.html", "<a href=\"d/\">");
  File("d/start.html", "");
  for (const char* bad : {"/I", "/Ia,,b", "/Ia,", "/Id/x.html", "/Ex", "/E1"}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(Run({"/V1", "/M", bad, "index.html"}), ParamErrorLine(bad));
  }
  EXPECT_EQ(Run({"/V1", "/M", "/Inone.html,start.html", "index.html"}),
            Crlf("Doing index.html\n LinkSeek   1,   1; index.html\n"
                 " LinkSeek   2,   2; d/start.html\n") +
                Tail({.files = 2,
                      .cites = 1,
                      .dir_found = 1,
                      .name_found = 1,
                      .over83 = "?",
                      .upper = "?",
                      .unquoted = "?"}));
}

// The traces of a folder that serves its index file: the page's own lookup follows the folder's,
// on its line, and a page known already is said to be.
TEST_F(ModernLinks, TheTracesOfAFolder) {
  File("index.html", "<a href=\"docs#x\">\n<a href=\"docs/\">");
  File("docs/index.html", "<p id=\"x\">");
  const std::string report = Run({"/V4", "/M", "index.html"});
  EXPECT_EQ(report.substr(0, report.find(" Summary:")),
            Crlf("Doing index.html\n\n"
                 " TestName \"index.html\"  Prepend  FindFirst FF-OK  Opening  Ingesting  Ingested "
                 "2 lines  Closed.\n"
                 " VerifyFile \"index.html\" :-\n"
                 " @ index.html    1 \"docs#x\":\n"
                 " TestName \"docs\"  Prepend  FindFirst FF-OK  Prepend  FindFirst FF-OK  Opening  "
                 "Ingesting  Ingested 1 lines  Closed.\n"
                 " VerifyFile \"docs/index.html\" :-\n"
                 " VerifyFile \"docs/index.html\" done; file 2.\n\n"
                 "   Seek \"x\" in \"docs/index.html\"  OK.\n"
                 " @ index.html    2 \"docs/\":\n"
                 " TestName \"docs/\"  Prepend  FindFirst FF-OK  file known.\n"
                 " VerifyFile \"index.html\" done; file 2.\n"));
}

// Each case is a site of its own, checked from its root with /V1 /M and its options.
class ModernCases : public ModernLinks {
 protected:
  void Check(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      TearDown();
      SetUp();
      for (const auto& [name, html] : c.files) {
        if (name.ends_with('/')) {
          Dir(name);
        } else {
          File(name, html);
        }
      }
      std::vector<std::string> args = {"/V1", "/M"};
      args.insert(args.end(), c.options.begin(), c.options.end());
      args.push_back(c.root);
      Findings found = FindingsOf(Run(args));
      const std::string read = c.read.empty() ? found.read : c.read;
      EXPECT_EQ(found, (Findings{c.problems, c.far, read}));
    }
  }
};

// A link is relative unless it starts with a scheme or "//": colons in its path, query or
// fragment are checked like any other character, "\" is "/" and escapes are decoded before the
// name is looked up.
TEST_F(ModernCases, UrlsAsBrowsersReadThem) {
  Check({
      {"colons in fragments are checked",
       {{"index.html",
         "<a href=\"p.html#fn:1\">\n<a href=\"#index-0-command:find_package\">\n"
         "<a href=\"p.html#x:y\">\n<span id=\"index-0-command:find_package\">"},
        {"p.html", "<p id=\"fn:1\">"}},
       {},
       "@ index.html    3 \"p.html#x:y\": NAME not found\n"},
      {"a colon in a path is a relative link",
       {{"index.html", "<a href=\"q.html#x:y\">\n<a href=\"./ns:page.html\">"},
        {"ns:page.html", ""}},
       {},
       "@ index.html    1 \"q.html#x:y\": file not found\n"},
      {"a network-path reference leaves the site",
       {{"index.html", "<script src=\"//cdn.example.com/lib.js\"></script><a href=\"\\\\x\\y\">"}},
       {},
       "",
       "2"},
      {"schemes other than a drive and file: are far",
       {{"index.html",
         "<a href=\"mailto:a@b.org\"><a href=\"tel:+1\"><a href=\"javascript:void(0)\">"
         "<a href=\"data:text/plain,a:b\"><a href=\"FTP://x/\"><a href=\"https://x/\">"
         "<a href=\"git+ssh://x/\">"}},
       {},
       "",
       "7"},
      {"a drive and file: are local",
       {{"index.html", "<a href=\"c:/web/x.html\">\n<a href=\"FILE:///x.html\">"}},
       {},
       "@ index.html    1 \"c:/web/x.html\": local?\n@ index.html    2 \"FILE:///x.html\": "
       "local?\n"},
      {"a backslash is a slash, and says so",
       {{"index.html", "<a href=\"sub\\p.html#a\\b\">"}, {"sub/p.html", "<p id=\"a\\b\">"}},
       {},
       "@ index.html    1 \"sub\\p.html#a\\b\" has \"\\\"\n"},
      {"the path is decoded as UTF-8 bytes before it is looked up",
       {{"index.html",
         "<a href=\"my%20page.html\">\n<a href=\"caf%C3%A9.html\">\n<a "
         "href=\"sub/%2e%2e/no.html\">"},
        {"my page.html", ""},
        {"caf\xc3\xa9.html", ""}},
       {},
       "@ index.html    3 \"sub/%2e%2e/no.html\": file not found\n"},
  });
}

// The query is not part of the name looked up; a fragment after it is checked, and one after a
// bare query is sought in the page itself.
TEST_F(ModernCases, QueryAndFragment) {
  Check({
      {"a fragment after a query",
       {{"index.html", "<a href=\"p.html?x=1#nosuch\">\n<a href=\"p.html?x=1#here\">"},
        {"p.html", "<p id=\"here\">"}},
       {},
       "@ index.html    1 \"p.html?x=1#nosuch\": NAME not found\n"},
      {"a bare query and fragment",
       {{"index.html",
         "<a href=\"?q#nowhere\">\n<a href=\"?q#here\"><p id=\"here\">\n<a href=\"?q\">"}},
       {},
       "@ index.html    1 \"?q#nowhere\": NAME not found\n"},
      {"a query that names a missing file",
       {{"index.html", "<a href=\"gone.html?v=2#a?b\">"}},
       {},
       "@ index.html    1 \"gone.html?v=2#a?b\": file not found\n"},
  });
}

// A fragment finds an id as written, else as its escapes spell it, else the name of an a; "top"
// and the empty fragment need none. Lines show the link as written.
TEST_F(ModernCases, FragmentsAsABrowserFindsThem) {
  Check({
      {"an id with escapes in it",
       {{"index.html", "<h2 id=\"a%3Cb%3E\">\n<a href=\"#a%3Cb%3E\">"}}},
      {"an id its escapes spell",
       {{"index.html", "<h2 id=\"a<b>\">\n<a href=\"#a%3Cb%3E\">\n<a href=\"#caf%C3%A9\">"},
        {"x", ""}},
       {},
       "@ index.html    3 \"#caf%C3%A9\": NAME not found\n"},
      {"names of a, as written and decoded",
       {{"index.html",
         "<a name=\"n%20m\"><a name=\"caf\xc3\xa9\">\n<a href=\"#n%20m\"><a "
         "href=\"#caf%C3%A9\">"}}},
      {"top in any case and the empty fragment",
       {{"index.html",
         "<a href=\"#top\"><a href=\"#TOP\"><a href=\"#Top\"><a href=\"#\">"
         "<a href=\"p.html#\"><a href=\"p.html#tOp\">"},
        {"p.html", ""}}},
      {"the link as written in the line",
       {{"index.html", "<a href=\"#no%20such\">\n<a href=\"p.html#%E2%9C%93\">"},
        {"p.html", "<p id=\"ok\">"}},
       {},
       "@ index.html    1 \"#no%20such\": NAME not found\n"
       "@ index.html    2 \"p.html#%E2%9C%93\": NAME not found\n"},
      {"a fragment that decodes to top",
       {{"index.html", "<a href=\"#%74op\">\n<a href=\"#%54OP\">\n<a href=\"p.html#%74Op\">"},
        {"p.html", ""}}},
      {"an anchor %74op is sought before the top",
       {{"index.html", "<p id=\"%74op\">\n<a href=\"#%74op\">\n<a href=\"#%74o\">"}},
       {"/U1"},
       "@ index.html    3 \"#%74o\": NAME not found\n"},
      {"an empty id or name is no anchor, and no fault of a link",
       {{"index.html", "<a name=\"\" href=\"#\">\n<p id=\"\">"}},
       {"/U1"}},
  });
}

// An a whose id and name are the same defines its anchor once; two elements still repeat it.
TEST_F(ModernCases, AnIdAndANameOfOneElement) {
  Check({
      {"one element",
       {{"index.html", "<a id=\"x\" name=\"x\">\n<a name=\"y\" id=\"y\" href=\"#x\">"}}},
      {"two elements",
       {{"index.html", "<a id=\"x\">\n<a name=\"x\">\n<a id=\"z\" name=\"w\"><a href=\"#w\">"}},
       {},
       "@ index.html    1 2 \"x\" repeated\n"},
  });
}

// A fragment that an id and an a's name both answer goes to the id, wherever the name stands:
// the name is the anchor left unused. An a whose id is its name is an id.
TEST_F(ModernCases, AnIdIsUsedBeforeAName) {
  Check({
      {"a name before the id",
       {{"index.html", "<a name=\"x\"></a>\n<h2 id=\"x\">\n<a href=\"#x\">"}},
       {"/U1"},
       "@ index.html    1 2 \"x\" repeated\n"
       "@ index.html 1 \"x\": unused NAME.\n"},
      {"a name after the id",
       {{"index.html", "<h2 id=\"x\">\n<a name=\"x\"></a>\n<a href=\"#x\">"}},
       {"/U1"},
       "@ index.html    1 2 \"x\" repeated\n"
       "@ index.html 2 \"x\": unused NAME.\n"},
      {"a name as written before an id its escapes spell",
       {{"index.html", "<a name=\"a%20b\"></a>\n<h2 id=\"a b\">\n<a href=\"#a%20b\">"}},
       {"/U1"},
       "@ index.html 1 \"a%20b\": unused NAME.\n"},
      {"an id as written before a name its escapes spell",
       {{"index.html", "<a name=\"a b\"></a>\n<h2 id=\"a%20b\">\n<a href=\"#a%20b\">"}},
       {"/U1"},
       "@ index.html 1 \"a b\": unused NAME.\n"},
      {"a name, an id its escapes spell and an id as written",
       {{"index.html",
         "<a name=\"a%20b\"></a>\n<p id=\"a b\">\n<p id=\"a%20b\">\n<a href=\"#a%20b\">"}},
       {"/U1"},
       "@ index.html    1 3 \"a%20b\" repeated\n"
       "@ index.html 1 \"a%20b\": unused NAME.\n"
       "@ index.html 2 \"a b\": unused NAME.\n"},
      {"names alone, as written and decoded",
       {{"index.html",
         "<a name=\"a\"></a><a name=\"b c\"></a>\n<a name=\"a\">\n<a href=\"#a\"><a "
         "href=\"#b%20c\">"}},
       {"/U1"},
       "@ index.html    1 2 \"a\" repeated\n"
       "@ index.html 2 \"a\": unused NAME.\n"},
      {"an a whose name is its id, either first",
       {{"index.html",
         "<a name=\"x\" id=\"x\"></a><a id=\"y\" name=\"y\"></a>\n<p id=\"z\">\n"
         "<a href=\"#x\"><a href=\"#y\">"}},
       {"/U1"},
       "@ index.html 2 \"z\": unused NAME.\n"},
      {"an a whose name is its id, before another id",
       {{"index.html", "<a name=\"x\" id=\"x\"></a>\n<p id=\"x\">\n<a href=\"#x\">"}},
       {"/U1"},
       "@ index.html    1 2 \"x\" repeated\n"
       "@ index.html 2 \"x\": unused NAME.\n"},
      {"in a page linked to",
       {{"index.html", "<a href=\"p.html#x\">"}, {"p.html", "<a name=\"x\"></a>\n<div id=\"x\">"}},
       {"/U1"},
       "@ p.html    1 2 \"x\" repeated\n"
       "@ p.html 1 \"x\": unused NAME.\n"},
  });
}

// From /M on, the checks of the classic form are off and href="" is the page itself; an option
// after /M turns a check on again.
TEST_F(ModernCases, ChecksThatFitToday) {
  const std::string page = "<a href=Long_Name.HTML>\n<a href=\"\">\n<a href=\"#\">";
  const std::vector<std::pair<std::string, std::string>> files = {{"index.html", page},
                                                                  {"Long_Name.HTML", ""}};
  Check({
      {"all off", files},
      {"8.3 on again", files, {"/L2"}, "@ index.html    1 \"Long_Name.HTML\" not 8.3\n"},
      {"case on again", files, {"/C1"}, "@ index.html    1 \"Long_Name.HTML\" not lower case\n"},
      {"quotes on again", files, {"/Q1"}, "@ index.html    1 \"Long_Name.HTML\": not in quotes\n"},
  });
}

// A folder serves its index file, which is read like any page, from the folder.
TEST_F(ModernCases, FoldersServeTheirIndexFile) {
  const std::pair<std::string, std::string> docs = {
      "docs/index.html", "<h1 id=\"part\">\n<a href=\"missing.html\">\n<a href=\"ok.html\">"};
  const std::pair<std::string, std::string> ok = {"docs/ok.html", ""};
  Check({
      {"with its slash",
       {{"index.html", "<a href=\"docs/\">\n<a href=\"docs/#part\">\n<a href=\"docs/#none\">"},
        docs,
        ok},
       {},
       "@ docs/index.html    2 \"missing.html\": file not found\n"
       "@ index.html    3 \"docs/#none\": NAME not found\n"},
      {"without its slash, its links still from the folder",
       {{"index.html", "<a href=\"docs\">\n<a href=\"docs#part\">\n<a href=\"docs/index.html\">"},
        docs,
        ok},
       {},
       "@ docs/index.html    2 \"missing.html\": file not found\n"},
      {"index.htm when there is no index.html",
       {{"index.html", "<a href=\"old/#x\">"}, {"old/index.htm", "<p id=\"y\">"}},
       {},
       "@ index.html    1 \"old/#x\": NAME not found\n"},
      {"no index file",
       {{"index.html", "<a href=\"empty/\">\n<a href=\"empty\">\n<a href=\"empty/\">"},
        {"empty/", ""},
        {"empty/page.html", ""}},
       {},
       "@ index.html    1 \"empty/\": no index file\n"
       "@ index.html    2 \"empty\": no index file\n"
       "@ index.html    3 \"empty/\": already not found\n"},
      {"an option names the index files",
       {{"index.html", "<a href=\"a/\">\n<a href=\"b/\">"},
        {"a/default.html", "<a href=\"gone.html\">"},
        {"b/index.html", ""}},
       {"/Idefault.html"},
       "@ a/default.html    1 \"gone.html\": file not found\n"
       "@ index.html    2 \"b/\": no index file\n"},
      {"the working directory serves its index file too",
       {{"index.html", "<p id=\"p\">\n<a href=\"./#p\">\n<a href=\"sub/\">"},
        {"sub/index.html", "<a href=\"../#p\">\n<a href=\"../#q\">"}},
       {},
       "@ sub/index.html    2 \"../#q\": NAME not found\n"},
  });
}

// A folder link that ends in a dot segment, or in a doubled "/", names the folder that a browser
// and a static host make of it: its index file, read once under its one name.
TEST_F(ModernCases, FolderLinksWithDotsAndSlashes) {
  Check({
      {"a dot and a climb to the folder",
       {{"index.html", "<p id=\"x\">\n<a href=\".\">\n<a href=\"sub/\">\n<a href=\"sub/..\">"},
        {"sub/index.html",
         "<p id=\"y\">\n<a href=\".\">\n<a href=\"..\">\n<a href=\"../sub\">\n<a "
         "href=\".#y\">\n<a href=\"..#x\">\n<a href=\"..#none\">\n<a href=\"sub/%2E%2e\">"}},
       {},
       "@ sub/index.html    7 \"..#none\": NAME not found\n",
       "0",
       "index.html",
       "index.html\nsub/index.html\n"},
      {"a climb from the top is above the site root",
       {{"index.html", "<a href=\"..\">\n<a href=\"..#x\">\n<a href=\"../\">\n<a href=\"./..\">"}},
       {},
       "@ index.html    1 \"..\": above the site root\n"
       "@ index.html    2 \"..#x\": above the site root\n"
       "@ index.html    3 \"../\": above the site root\n"
       "@ index.html    4 \"./..\": above the site root\n"},
      {"a doubled slash",
       {{"index.html",
         "<a href=\"dir//\">\n<a href=\"dir/\">\n<a href=\"dir//#x\">\n<a "
         "href=\"dir//p.html\">\n<a href=\".//dir/\">\n<a href=\"dir///#none\">"},
        {"dir/index.html", "<p id=\"x\"><a href=\"p.html\">"},
        {"dir/p.html", "<a href=\".//#x\">"}},
       {},
       "@ index.html    6 \"dir///#none\": NAME not found\n",
       "0",
       "index.html",
       "index.html\ndir/index.html\ndir/p.html\n"},
      {"a climb after a doubled slash leaves the empty segment",
       {{"index.html", "<a href=\"a//../b.html\">\n<a href=\"a/b.html\">"}, {"a/b.html", ""}},
       {},
       "",
       "0",
       "index.html",
       "index.html\na/b.html\n"},
  });
}

// A link with no path of its own (a bare fragment or query, or "") names the page's base, as a
// browser resolves it; with no base it is the page itself.
TEST_F(ModernCases, LinksWithNoPathOfTheirOwn) {
  const std::pair<std::string, std::string> sub = {"sub/index.html", "<p id=\"frag\">"};
  Check({
      {"a base that names a folder",
       {{"index.html",
         "<base href=\"sub/\">\n<a href=\"#frag\">\n<a href=\"\">\n<a href=\"?q\">\n<a "
         "href=\"?q#nosuch\">"},
        sub},
       {},
       "@ index.html    5 \"?q#nosuch\": NAME not found\n",
       "0",
       "index.html",
       "index.html\nsub/index.html\n"},
      {"links before the base too",
       {{"index.html", "<a href=\"#frag\">\n<base href=\"sub/\">"}, sub},
       {},
       "",
       "0",
       "index.html",
       "index.html\nsub/index.html\n"},
      {"a base that names a page",
       {{"index.html", "<base href=\"sub/p.html?v=1#top\">\n<a href=\"#in-p\">\n<a href=\"#no\">"},
        {"sub/p.html", "<p id=\"in-p\">"}},
       {},
       "@ index.html    3 \"#no\": NAME not found\n",
       "0",
       "index.html",
       "index.html\nsub/p.html\n"},
      {"a base of a query only is the page itself",
       {{"index.html", "<a href=\"sub/p.html\">"},
        {"sub/p.html", "<base href=\"?v=1\">\n<p id=\"x\">\n<a href=\"#x\">"},
        {"sub/index.html", ""}},
       {},
       "",
       "0",
       "index.html",
       "index.html\nsub/p.html\n"},
      {"a page linked from one with a base has a base of its own",
       {{"index.html", "<base href=\"sub/\">\n<a href=\"p.html\">"},
        {"sub/p.html", "<p id=\"here\">\n<a href=\"#here\">\n<a href=\"\">"},
        {"sub/index.html", ""}},
       {},
       "",
       "0",
       "index.html",
       "index.html\nsub/p.html\n"},
      {"no base: the page itself",
       {{"index.html", "<p id=\"x\">\n<a href=\"#x\">\n<a href=\"\">\n<a href=\"?q#y\">"}},
       {},
       "@ index.html    4 \"?q#y\": NAME not found\n",
       "0",
       "index.html",
       "index.html\n"},
  });
}

// "/" names the site root, the working directory or the folder /R names; nothing above it is
// looked up.
TEST_F(ModernCases, TheSiteRoot) {
  Check({
      {"the working directory",
       {{"index.html", "<a href=\"/sub/a.html\">"},
        {"sub/a.html", "<a href=\"/b.html\">\n<a href=\"../../up.html\">"},
        {"b.html", ""}},
       {},
       "@ sub/a.html    2 \"../../up.html\": above the site root\n"},
      {"a folder of the working directory",
       {{"public/index.html", "<a href=\"/a.html\">\n<a href=\"/\">\n<a href=\"../index.html\">"},
        {"public/a.html", "<a href=\"/gone.html\">"},
        {"index.html", ""}},
       {"/Rpublic"},
       "@ public/a.html    1 \"/gone.html\": file not found\n"
       "@ public/index.html    3 \"../index.html\": above the site root\n",
       "0",
       "public/index.html"},
  });
}

// The first base with an href sets where every link of the page resolves from.
TEST_F(ModernCases, BaseAsHtmlReadsIt) {
  Check({
      {"a relative base, for links before it too",
       {{"index.html", "<a href=\"p.html\">\n<base href=\"sub/\">\n<a href=\"q.html\">"},
        {"sub/p.html", ""},
        {"sub/q.html", ""}}},
      {"only the first base counts",
       {{"index.html",
         "<base target=\"_top\"><base href=\"sub/x.html\"><base href=\"other/\">"
         "\n<a href=\"p.html\">\n<a href=\"/p.html\">"},
        {"sub/p.html", ""}},
       {},
       "@ index.html    3 \"/p.html\": file not found\n"},
      {"a base off the site takes the links with it",
       {{"index.html",
         "<a href=\"p.html\">\n<base href=\"https://other.example/\">\n<a href=\"q.html\">"}},
       {},
       "",
       "2"},
      {"a base under /B's address maps into the site",
       {{"index.html",
         "<base href=\"http://www.example.com/site/sub/\">\n<a href=\"p.html\">\n"
         "<a href=\"gone.html\">"},
        {"sub/p.html", ""}},
       {"/Bhttp://www.example.com/site/"},
       "@ index.html    3 \"gone.html\": file not found\n"},
  });
}

// With /E a name without an extension that is missing is tried with ".html".
TEST_F(ModernCases, CleanUrls) {
  const std::vector<std::pair<std::string, std::string>> files = {
      {"index.html", "<a href=\"about\">\n<a href=\"about#team\">\n<a href=\"about#none\">"},
      {"about.html", "<p id=\"team\">"}};
  Check({
      {"off",
       files,
       {},
       "@ index.html    1 \"about\": file not found\n"
       "@ index.html    2 \"about#team\": already not found\n"
       "@ index.html    3 \"about#none\": already not found\n"},
      {"on", files, {"/E"}, "@ index.html    3 \"about#none\": NAME not found\n"},
  });
}

// A link in the wrong letter case is pointed out with the name on disk: as a missing file where
// names are matched exactly, and where they are matched in any case (Windows) as one that a host
// which matches them exactly will not find.
TEST_F(ModernCases, ACaseSlip) {
  const bool any_case = WindowsProgram();
  Check({
      {"a file and a folder",
       {{"index.html", "<a href=\"Page.html\">\n<a href=\"DOCS/\">\n<a href=\"page.html\">"},
        {"page.html", ""},
        {"docs/index.html", ""}},
       {},
       any_case
           ? "@ index.html    1 \"Page.html\": case differs from \"page.html\" on disk\n"
             "@ index.html    2 \"DOCS/\": case differs from \"docs\" on disk\n"
           : "@ index.html    1 \"Page.html\": file not found; case differs from \"page.html\" "
             "on disk\n"
             "@ index.html    2 \"DOCS/\": file not found; case differs from \"docs\" on "
             "disk\n"},
      {"no other case on disk",
       {{"index.html", "<a href=\"Gone.html\">"}, {"gone.htm", ""}},
       {},
       "@ index.html    1 \"Gone.html\": file not found\n"},
  });
}

}  // namespace
}  // namespace webtrawl::e2e
