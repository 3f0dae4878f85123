// The check of far URLs through the real programs: the report lines at every place that links a
// broken URL, in the report's order of pages; the cache between runs; webtrawl-ci's result.
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/e2e/site.h"
#include "tests/external/http_server.h"

namespace webtrawl::e2e {
namespace {

using external::testing::HttpServer;

class FarLinks : public Site {
 protected:
  void SetUp() override {
    Site::SetUp();
    POSIX_ONLY("the Windows build has no network module");
    ASSERT_TRUE(server_.running());
    cache_ = root_ + ".far-cache/answers.sqlite";
    std::filesystem::remove_all(root_ + ".far-cache");
  }
  void TearDown() override {
    std::filesystem::remove_all(root_ + ".far-cache");
    Site::TearDown();
  }
  std::string Port() const { return std::to_string(server_.port()); }
  std::string Url(const std::string& host, const std::string& path) const {
    return "http://" + host + ":" + Port() + path;
  }
  // The /X option: the test hosts on the server, short waits, the cache of this test, and
  // `more` settings.
  std::string X(const std::string& more = "") const {
    std::string x = "/Xresolved-only,retry-wait=0.01,max-retry-wait=0.2,timeout=5,retries=1";
    for (const char* host : {"a.test", "b.test", "c.test"}) {
      x += ",resolve=" + std::string(host) + ":" + Port() + ":127.0.0.1";
    }
    x += ",cache=" + cache_;
    if (!more.empty()) x += "," + more;
    return x;
  }
  HttpServer server_;
  std::string cache_;
};

// The summary of a run over the pages of a test with `far` far URLs and `files` files.
std::string Summary(int files, int far) {
  return " Summary:    " + std::to_string(files) + " file" + (files == 1 ? "" : "s") +
         " tested ;     0 anchors seen ;     " + std::to_string(files - 1) +
         " relative cites seen ;\n"
         "  Relative citations:  directories - missing 0, found 0 ;\n"
         "  Relative citations:    filenames - missing 0, found " +
         std::to_string(files - 1) +
         " ;\n"
         "  Relative citations:      anchors - missing 0, found 0 ;\n"
         "  Local URLs 0 ;  Odd A-refs 0 ;  Make relatives 0 ;  NotHTM 0 ;\n"
         "  Links over 8.3 format 0 ;  Links with Upper Case 0 ;  Links with \"\\\" 0 ;\n"
         "  Repeated NAMEs 0 ;  Unused NAMEs ? ;  UnQuoted HREF/NAME/&c. 0 ;\n"
         "  Empty values 0 ;  Far URLs " +
         std::to_string(far) + " ;\n";
}

// Each broken URL at every place that links it, pages in the order of the report, each URL
// asked once whatever its fragment or the case of its scheme and host; what is never asked is
// left alone.
TEST_F(FarLinks, BrokenOnesAreReportedWhereverTheyAreLinked) {
  File("index.htm", "<a href=\"" + Url("a.test", "/gone404") +
                        "\">\n<a href=\"b.htm\">\n<a href=\"" + Url("a.test", "/ok") +
                        "\">\n<a href=\"mailto:me@a.test\">\n<a href=\"" +
                        Url("b.test", "/gone410#x") + "\">\n<a href=\"" +
                        Url("a.test", "/gone410?q=1&r=2") + "\">\n");
  File("b.htm", "<a href=\"HTTP://A.TEST:" + Port() + "/gone404#top\">\n<a href=\"" +
                    Url("c.test", "/r301") + "\"><a href=\"" + Url("a.test", "/loop") +
                    "\">\n<a href=\"http://elsewhere.example/\">\n<a href=\"tel:123\">");
  const std::string report = Run({"/V1", X(), "index.htm"}, "", {.threads = "1"});
  EXPECT_EQ(report,
            Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n LinkSeek   2,   2; b.htm\n"
                 "@ index.htm    1 \"" +
                 Url("a.test", "/gone404") +
                 "\": HTTP status 404\n"
                 "@ index.htm    5 \"" +
                 Url("b.test", "/gone410#x") +
                 "\": HTTP status 410\n"
                 "@ index.htm    6 \"" +
                 Url("a.test", "/gone410?q=1&r=2") +
                 "\": HTTP status 410\n"
                 "@ b.htm    1 \"HTTP://A.TEST:" +
                 Port() +
                 "/gone404#top\": HTTP status 404\n"
                 "@ b.htm    2 \"" +
                 Url("a.test", "/loop") +
                 "\": unreachable (more than 10 redirects)\n"
                 "@ b.htm    3 \"http://elsewhere.example/\": unreachable (host not in the "
                 "resolve list)\n" +
                 Summary(2, 10) + "WEBTRAWL Done.\n"));
  EXPECT_EQ(stderr_, "");  // not a terminal: no progress line
  EXPECT_EQ(server_.Count("HEAD /gone404"), 1);
  EXPECT_EQ(server_.Count("HEAD /gone410"), 2);  // with its query, another URL
  // The same site read ahead on eight threads gives the same report (answered by the cache now).
  EXPECT_EQ(Run({"/V1", X(), "index.htm"}, "", {.threads = "8"}), report);
}

// Without /X nothing is asked and the report is the one of before; /X after the root file
// changes nothing of it either.
TEST_F(FarLinks, WithoutTheOptionNothingIsAsked) {
  File("index.htm", "<a href=\"" + Url("a.test", "/gone404") + "\">");
  const std::string plain = Run({"/V1", "index.htm"});
  EXPECT_EQ(plain, Crlf("Doing index.htm\n LinkSeek   1,   1; index.htm\n" + Summary(1, 1) +
                        "WEBTRAWL Done.\n"));
  EXPECT_EQ(Run({"/V1", "index.htm", X()}), Run({"/V1", "index.htm", "/V1"}));
  EXPECT_EQ(server_.Total(), 0);
}

TEST_F(FarLinks, RedirectsAndFragmentsOnRequest) {
  File("index.htm",
       "<a href=\"" + Url("a.test", "/r301") + "\">\n<a href=\"" + Url("a.test", "/r302") +
           "\">\n<a href=\"" + Url("a.test", "/page.htm#here") + "\">\n<a href=\"" +
           Url("a.test", "/page.htm#nowhere") + "\">\n<a href=\"" + Url("a.test", "/topage#there") +
           "\">\n<a href=\"" + Url("a.test", "/plain.txt#x") + "\">");
  EXPECT_EQ(Run({"/V0", X("redirects,fragments"), "index.htm"}, "", {.threads = "1"}),
            Crlf("@ index.htm    1 \"" + Url("a.test", "/r301") + "\": permanently redirected to " +
                 Url("a.test", "/ok") +
                 "\n"
                 "@ index.htm    4 \"" +
                 Url("a.test", "/page.htm#nowhere") +
                 "\": NAME not found\n"
                 "@ index.htm    5 \"" +
                 Url("a.test", "/topage#there") + "\": permanently redirected to " +
                 Url("a.test", "/page.htm") + "\n"));
  // The page is read once, for both of its fragments.
  EXPECT_EQ(server_.Count("GET /page.htm"), 2);  // itself, and the end of /topage
  EXPECT_EQ(server_.Count("HEAD /page.htm"), 0);
}

TEST_F(FarLinks, BadSettingsAreParameterErrors) {
  for (const std::string& x :
       {std::string("/Xbogus"), std::string("/Xtimeout=0"), std::string("/Xretries=x"),
        std::string("/Xredirects=1"), std::string("/Xresolve=a.test:x:127.0.0.1")}) {
    SCOPED_TRACE(x);
    const std::string report = Run({x, "index.htm"});
    EXPECT_NE(report.find("** Parameter error \"" + x + "\"."), std::string::npos) << report;
    EXPECT_EQ(report.find("Doing"), std::string::npos);
  }
  EXPECT_EQ(server_.Total(), 0);
}

// A second run within the maximum age asks nothing; after it the requests are conditional, and
// a 304 keeps the answer.
TEST_F(FarLinks, TheCacheSparesRequests) {
  File("index.htm", "<a href=\"" + Url("a.test", "/tagged") + "\">\n<a href=\"" +
                        Url("a.test", "/gone404") + "\">");
  const std::string first = Run({"/V0", X(), "index.htm"}, "", {.threads = "1"});
  EXPECT_NE(first.find("gone404\": HTTP status 404"), std::string::npos) << first;
  const int asked = server_.Total();
  EXPECT_EQ(asked, 2);
  EXPECT_EQ(Run({"/V0", X(), "index.htm"}, "", {.threads = "1"}), first);
  EXPECT_EQ(server_.Total(), asked);
  EXPECT_EQ(Run({"/V0", X("max-age=0"), "index.htm"}, "", {.threads = "1"}), first);
  EXPECT_EQ(server_.Count("HEAD /tagged"), 2);
  EXPECT_EQ(server_.LastHeader("HEAD /tagged", "If-None-Match"), "\"v1\"");
  EXPECT_EQ(server_.LastHeader("HEAD /tagged", "If-Modified-Since"),
            "Mon, 04 Jan 2027 10:00:00 GMT");
  EXPECT_EQ(server_.Count("HEAD /gone404"), 2);
  EXPECT_EQ(stderr_, "");
  // no-cache asks again, and the cache is neither read nor written.
  Run({"/V0", X("no-cache"), "index.htm"}, "", {.threads = "1"});
  EXPECT_EQ(server_.Count("HEAD /tagged"), 3);
  EXPECT_EQ(server_.LastHeader("HEAD /tagged", "If-None-Match"), "");
}

// A cache that cannot be used gives one warning, and the run is whole without it.
TEST_F(FarLinks, ABrokenCacheLeavesTheRunWhole) {
  File("index.htm", "<a href=\"" + Url("a.test", "/gone404") + "\">");
  const std::string expected =
      Crlf("@ index.htm    1 \"" + Url("a.test", "/gone404") + "\": HTTP status 404\n");
  const std::string folder = root_ + ".far-cache";
  std::filesystem::create_directories(folder);
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::function<void()> undo;
    std::string warning;
  };
  sqlite3* holder = nullptr;
  const Case cases[] = {
      {"corrupt", [&] { std::ofstream(cache_) << std::string(8192, 'x'); },
       [&] { std::filesystem::remove(cache_); }, "file is not a database"},
      {"locked",
       [&] {
         ASSERT_EQ(sqlite3_open(cache_.c_str(), &holder), SQLITE_OK);
         ASSERT_EQ(sqlite3_exec(holder,
                                "PRAGMA journal_mode=DELETE; CREATE TABLE t(x);"
                                "BEGIN EXCLUSIVE; INSERT INTO t VALUES (1);",
                                nullptr, nullptr, nullptr),
                   SQLITE_OK);
       },
       [&] {
         sqlite3_close(holder);
         std::filesystem::remove(cache_);
       },
       "locked"},
      {"a folder in its place", [&] { std::filesystem::create_directories(cache_); },
       [&] { std::filesystem::remove_all(cache_); }, "cannot open"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    EXPECT_EQ(Run({"/V0", X("cache-lock-timeout=0.2"), "index.htm"}, "", {.threads = "1"}),
              expected);
    EXPECT_NE(stderr_.find("webtrawl: far-URL cache \"" + cache_ + "\": "), std::string::npos)
        << stderr_;
    EXPECT_NE(stderr_.find(c.warning), std::string::npos) << stderr_;
    EXPECT_NE(stderr_.find("; going on without it\n"), std::string::npos) << stderr_;
    EXPECT_EQ(exit_code_, 0);
    c.undo();
  }
}

// A cache that may be read but not written: as root no file is read-only, so the file system
// is made so by a mount, where the machine allows one.
TEST_F(FarLinks, AReadOnlyCacheLeavesTheRunWhole) {
  File("index.htm", "<a href=\"" + Url("a.test", "/gone404") + "\">");
  Run({"/V0", X(), "index.htm"}, "", {.threads = "1"});
  ASSERT_TRUE(std::filesystem::exists(cache_));
  const std::string folder = root_ + ".far-cache";
  if (::geteuid() == 0) {
    if (std::system(("mount --bind " + folder + " " + folder +
                     " 2>/dev/null && mount -o "
                     "remount,bind,ro " +
                     folder + " 2>/dev/null")
                        .c_str()) != 0) {
      std::system(("umount " + folder + " 2>/dev/null").c_str());
      GTEST_SKIP() << "no read-only mount here";
    }
  } else {
    ::chmod(cache_.c_str(), 0444);
    ::chmod(folder.c_str(), 0555);
  }
  File("index.htm", "<a href=\"" + Url("a.test", "/gone410") + "\">");
  const std::string report = Run({"/V0", X(), "index.htm"}, "", {.threads = "1"});
  if (::geteuid() == 0) {
    std::system(("umount " + folder).c_str());
  } else {
    ::chmod(folder.c_str(), 0755);
  }
  EXPECT_EQ(report,
            Crlf("@ index.htm    1 \"" + Url("a.test", "/gone410") + "\": HTTP status 410\n"));
  EXPECT_NE(stderr_.find("webtrawl: far-URL cache"), std::string::npos) << stderr_;
  EXPECT_EQ(exit_code_, 0);
}

// An --ignore pattern that matches a far URL as written leaves it unasked: no request, no line.
TEST_F(FarLinks, CiAsksNoFarUrlAnIgnorePatternMatches) {
  File("index.htm", "<a href=\"" + Url("a.test", "/gone404") + "\">\n<a href=\"" +
                        Url("a.test", "/gone410") + "\">");
  program_ = WEBTRAWL_CI_BINARY;
  const std::string report = Run(
      {"--classic", "--external", "--external-resolve=a.test:" + Port() + ":127.0.0.1",
       "--external-resolved-only", "--external-cache=" + cache_, "--ignore", "*/gone404", "/V0"},
      "", {.threads = "1"});
  EXPECT_EQ(report,
            Crlf("@ index.htm    2 \"" + Url("a.test", "/gone410") + "\": HTTP status 410\n"));
  EXPECT_EQ(exit_code_, 1);
  EXPECT_EQ(server_.Count("HEAD /gone404"), 0);
  EXPECT_EQ(server_.Count("HEAD /gone410"), 1);
}

// webtrawl-ci --external: the far problems fail the run by default, and the result lists each
// far URL with its answer, in a form the schema describes.
TEST_F(FarLinks, CiReportsFarProblemsAndAnswers) {
  File("index.htm", "<a href=\"" + Url("a.test", "/gone404") + "\">\n<a href=\"" +
                        Url("a.test", "/r301") + "\">");
  const std::string json = root_ + ".far-cache/result.json";
  std::filesystem::create_directories(root_ + ".far-cache");
  std::vector<std::string> args = {"--classic", "--json", json, "--external"};
  for (const char* host : {"a.test"}) {
    args.push_back("--external-resolve=" + std::string(host) + ":" + Port() + ":127.0.0.1");
  }
  for (const std::string& setting :
       {std::string("resolved-only"), "cache=" + cache_, std::string("redirects")}) {
    args.push_back("--external-" + setting);
  }
  args.push_back("/V0");
  program_ = WEBTRAWL_CI_BINARY;
  const std::string report = Run(args, "", {.threads = "1"});
  EXPECT_EQ(report, Crlf("@ index.htm    1 \"" + Url("a.test", "/gone404") +
                         "\": HTTP status 404\n@ index.htm    2 \"" + Url("a.test", "/r301") +
                         "\": permanently redirected to " + Url("a.test", "/ok") + "\n"));
  EXPECT_EQ(exit_code_, 1);
  std::ifstream in(json);
  const std::string result((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(result.find("{\"kind\": \"far-status\", \"selected\": true"), std::string::npos)
      << result;
  EXPECT_NE(result.find("{\"kind\": \"far-redirected\", \"selected\": false"), std::string::npos)
      << result;
  EXPECT_NE(
      result.find("  \"far_url_answers\": [\n    {\"url\": \"" + Url("a.test", "/gone404") +
                  "\", \"outcome\": \"status\", \"status\": 404, \"final_url\": \"" +
                  Url("a.test", "/gone404") +
                  "\", \"reason\": null, \"cached\": false},\n    {\"url\": \"" +
                  Url("a.test", "/r301") + "\", \"outcome\": \"redirected\", \"status\": 200"),
      std::string::npos)
      << result;
  const std::string validate = "python3 '" WEBTRAWL_SOURCE_DIR
                               "/tests/ci/validate.py' '" WEBTRAWL_SOURCE_DIR
                               "/docs/webtrawl-ci.schema.json' '" +
                               json + "'";
  const int status = std::system(validate.c_str());
  // 77: the schema module is missing here.
  EXPECT_TRUE(status == 0 || WEXITSTATUS(status) == 77) << status;
  // A setting webtrawl-ci cannot read is a usage error.
  Run({"--external-retries=x", "index.htm"}, "", {.threads = "1"});
  EXPECT_EQ(exit_code_, 2);
  EXPECT_NE(stderr_.find("option \"--external-retries=x\": bad value"), std::string::npos)
      << stderr_;
}

}  // namespace
}  // namespace webtrawl::e2e
