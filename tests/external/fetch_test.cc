// The network side against a real server on loopback: every answer a far URL can get, the
// politeness rules, TLS with a certificate made here, and the guard that keeps the tests off
// the network.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "common/keyed_hash.h"
#include "external/network/module.h"
#include "tests/external/http_server.h"

namespace webtrawl::external {
namespace {

using testing::HttpServer;

// Short waits, so that retries and time-outs cost the tests little.
Settings TestSettings(const HttpServer& server, const std::vector<std::string>& hosts) {
  Settings s;
  s.resolved_only = true;
  s.connect_timeout_ms = 2000;
  s.timeout_ms = 3000;
  s.retry_wait_ms = 10;
  s.max_retry_wait_ms = 300;
  for (const std::string& host : hosts) {
    s.resolve.push_back(host + ":" + std::to_string(server.port()) + ":127.0.0.1");
  }
  return s;
}

FetchRequest Get(const std::string& url, bool body = false) {
  const std::size_t slash = url.find('/', url.find("//") + 2);
  return {url, url.substr(0, slash), body, "", ""};
}

std::string Base(const HttpServer& server, const std::string& host = "a.test") {
  return "http://" + host + ":" + std::to_string(server.port());
}

struct Case {
  std::string path;
  int status;
  std::string reason;  // empty: reachable
  std::uint32_t redirects;
  bool permanent;
  std::vector<std::string> requests;  // "METHOD /path" each asked once
};

TEST(Fetch, AnswersEachScriptedPath) {
  HttpServer server;
  ASSERT_TRUE(server.running());
  const Case cases[] = {
      {"/ok", 200, "", 0, false, {}},
      {"/gone404", 404, "", 0, false, {"HEAD /gone404"}},
      {"/gone410", 410, "", 0, false, {"HEAD /gone410"}},
      {"/r301", 200, "", 2, true, {"HEAD /r301", "HEAD /r308"}},
      {"/r302", 200, "", 1, false, {}},
      {"/r301to302", 200, "", 2, false, {"HEAD /r301to302"}},
      {"/loop", 302, "more than 10 redirects", 10, false, {}},
      {"/ftp", 301, "redirected to a scheme other than http and https", 0, false, {}},
      {"/nohead", 200, "", 0, false, {"HEAD /nohead", "GET /nohead"}},
      {"/flaky", 200, "", 0, false, {}},
      {"/down", 503, "", 0, false, {}},
  };
  std::vector<FetchRequest> requests;
  for (const Case& c : cases) requests.push_back(Get(Base(server) + c.path));
  Settings settings = TestSettings(server, {"a.test"});
  settings.retries = 2;
  const std::vector<FetchAnswer> answers = Fetch(requests, settings);
  ASSERT_EQ(answers.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    const FetchAnswer& a = answers[i];
    SCOPED_TRACE(c.path);
    EXPECT_EQ(a.unreachable, !c.reason.empty()) << a.reason;
    EXPECT_EQ(a.reason, c.reason);
    if (c.reason.empty()) {
      EXPECT_EQ(a.status, c.status);
      EXPECT_EQ(a.redirects, c.redirects);
    }
    EXPECT_EQ(a.permanent, c.permanent);
    for (const std::string& r : c.requests) EXPECT_EQ(server.Count(r), 1) << r;
  }
  EXPECT_EQ(answers[3].final_url, Base(server) + "/ok");
  EXPECT_EQ(server.Count("HEAD /ok"), 4);  // itself, and the end of three chains
  // 503 then 200: asked twice; always 503: the first try and both retries.
  EXPECT_EQ(server.Count("HEAD /flaky"), 2);
  EXPECT_EQ(server.Count("HEAD /down"), 3);
  EXPECT_EQ(answers[10].attempts, 3u);
  // A redirect loop stops at the tenth redirect.
  EXPECT_EQ(server.Count("HEAD /loop"), 11);
  EXPECT_EQ(server.LastHeader("HEAD /ok", "User-Agent"), UserAgent());
  EXPECT_EQ(UserAgent().rfind("webtrawl/", 0), 0u);
}

// 429 with Retry-After: the retry waits for it (up to the longest wait), not for the first
// wait of the settings.
TEST(Fetch, TooManyRequestsWaitsAsToldAndAsksAgain) {
  HttpServer server;
  ASSERT_TRUE(server.running());
  Settings settings = TestSettings(server, {"a.test"});
  settings.retry_wait_ms = 1;
  settings.max_retry_wait_ms = 400;
  const auto answers = Fetch({Get(Base(server) + "/busy")}, settings);
  ASSERT_EQ(answers.size(), 1u);
  EXPECT_EQ(answers[0].status, 200);
  const auto times = server.Times("HEAD /busy");
  ASSERT_EQ(times.size(), 2u);
  EXPECT_GE(times[1] - times[0], std::chrono::milliseconds(350));
}

// A host that answers 429 gets nothing more until its wait is over; another host goes on.
TEST(Fetch, ABusyHostIsLeftAloneForItsWait) {
  HttpServer server;
  ASSERT_TRUE(server.running());
  Settings settings = TestSettings(server, {"a.test", "b.test"});
  settings.retry_wait_ms = 1;
  settings.max_retry_wait_ms = 400;
  settings.per_host = 1;
  std::vector<FetchRequest> requests = {Get(Base(server) + "/busy")};
  for (int i = 0; i < 3; ++i) requests.push_back(Get(Base(server) + "/ok?" + std::to_string(i)));
  requests.push_back(Get(Base(server, "b.test") + "/gone404"));
  const auto answers = Fetch(requests, settings);
  for (std::size_t i = 0; i + 1 < answers.size(); ++i) EXPECT_EQ(answers[i].status, 200) << i;
  const auto busy = server.Times("HEAD /busy");
  const auto ok = server.Times("HEAD /ok");
  const auto other = server.Times("HEAD /gone404");
  ASSERT_EQ(busy.size(), 2u);
  ASSERT_EQ(ok.size(), 3u);
  ASSERT_EQ(other.size(), 1u);
  for (const auto& t : ok) EXPECT_GE(t - busy[0], std::chrono::milliseconds(350));
  EXPECT_LT(other[0], ok[0]);  // the other host was not kept waiting
}

TEST(Fetch, SlowResetAndUnknownHostsAreUnreachableWithTheirReason) {
  HttpServer server;
  ASSERT_TRUE(server.running());
  Settings settings = TestSettings(server, {"a.test"});
  settings.timeout_ms = 600;
  settings.retries = 1;
  settings.resolve.push_back("reset.test:" + std::to_string(server.reset_port()) + ":127.0.0.1");
  // Nothing listens on port 1 of this loopback address.
  settings.resolve.push_back("refused.test:1:127.0.0.2");
  const auto answers = Fetch({Get(Base(server) + "/slow"),
                              Get("http://reset.test:" + std::to_string(server.reset_port()) + "/"),
                              Get("http://example.com/"), Get("http://refused.test:1/")},
                             settings);
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_TRUE(answers[0].unreachable);
  EXPECT_EQ(answers[0].reason, "timed out");
  EXPECT_EQ(server.Count("HEAD /slow"), 2);  // a time-out is retried
  EXPECT_TRUE(answers[1].unreachable);
  EXPECT_TRUE(answers[1].reason == "connection reset" ||
              answers[1].reason == "the server answered nothing")
      << answers[1].reason;
  // Never looked up: the guard of the tests refuses a host that the list does not name.
  EXPECT_EQ(answers[2].reason, "host not in the resolve list");
  EXPECT_EQ(answers[3].reason, "connection refused");
}

// A body is read only when the anchors are wanted, only for HTML, and never past the bound.
TEST(Fetch, BodiesAreReadOnlyAsFarAsNeeded) {
  HttpServer server;
  ASSERT_TRUE(server.running());
  Settings settings = TestSettings(server, {"a.test"});
  settings.max_body = 10000;
  const auto answers =
      Fetch({Get(Base(server) + "/page.htm", true), Get(Base(server) + "/endless", true),
             Get(Base(server) + "/plain.txt", true), Get(Base(server) + "/page.htm", false)},
            settings);
  ASSERT_EQ(answers.size(), 4u);
  EXPECT_TRUE(answers[0].html);
  EXPECT_NE(answers[0].body.find("id=\"here\""), std::string::npos);
  EXPECT_EQ(server.Count("GET /page.htm"), 1);  // the body is asked for with GET at once
  EXPECT_EQ(answers[1].status, 200);
  EXPECT_FALSE(answers[1].unreachable) << answers[1].reason;
  EXPECT_EQ(answers[1].body.size(), 10000u);
  EXPECT_EQ(answers[1].body.rfind("<html><body><p id=\"first\">", 0), 0u);
  EXPECT_FALSE(answers[2].html);
  EXPECT_EQ(answers[2].body, "");
  EXPECT_EQ(answers[3].body, "");
  EXPECT_EQ(server.Count("HEAD /page.htm"), 1);
}

// Many hosts on one server, never more connections to one than the limit allows: the answers
// all come, each once.
TEST(Fetch, ManyHostsWithinTheLimits) {
  HttpServer server("", "", 50);
  ASSERT_TRUE(server.running());
  std::vector<std::string> hosts;
  std::vector<FetchRequest> requests;
  for (int h = 0; h < 8; ++h) {
    hosts.push_back("h" + std::to_string(h) + ".test");
    for (int i = 0; i < 5; ++i)
      requests.push_back(Get(Base(server, hosts.back()) + "/ok?" + std::to_string(i)));
  }
  Settings settings = TestSettings(server, hosts);
  settings.per_host = 2;
  settings.connections = 6;
  std::size_t last_done = 0;
  bool grew = true;
  const auto answers = Fetch(requests, settings, [&](const FetchProgress& p) {
    grew &= p.done >= last_done && p.total == requests.size();
    last_done = p.done;
  });
  for (const FetchAnswer& a : answers) EXPECT_EQ(a.status, 200) << a.reason;
  EXPECT_EQ(server.Count("HEAD /ok"), 40);
  for (const std::string& host : hosts) {
    EXPECT_LE(server.MostAtOnce(host + ":" + std::to_string(server.port())), 2) << host;
  }
  EXPECT_LE(server.MostAtOnce(), 6);
  EXPECT_GE(server.MostAtOnce(), 3);  // the hosts are asked side by side
  EXPECT_TRUE(grew);
  EXPECT_EQ(last_done, requests.size());
}

// Hosts whose names fall on one home slot of the index of hosts (under a key fixed here) are
// still told apart: each keeps its own limit, and they are asked side by side.
TEST(Fetch, HostsOnOneHomeSlotAreKeptApart) {
  const HashKey before = RunHashKey();
  SetRunHashKey({0x0123456789abcdef, 0xfedcba9876543210});
  HttpServer server("", "", 50);
  ASSERT_TRUE(server.running());
  std::vector<std::string> hosts;
  const std::uint64_t home = KeyedHash(Base(server, "c0.test")) & 63;
  for (int n = 0; hosts.size() < 10; ++n) {
    const std::string host = "c" + std::to_string(n) + ".test";
    if ((KeyedHash(Base(server, host)) & 63) == home) hosts.push_back(host);
  }
  std::vector<FetchRequest> requests;
  for (const std::string& host : hosts) {
    for (int i = 0; i < 3; ++i) {
      requests.push_back(Get(Base(server, host) + "/ok?" + std::to_string(i)));
    }
  }
  Settings settings = TestSettings(server, hosts);
  settings.per_host = 1;
  settings.connections = 10;
  const auto answers = Fetch(requests, settings, {});
  SetRunHashKey(before);
  for (const FetchAnswer& a : answers) EXPECT_EQ(a.status, 200) << a.reason;
  EXPECT_EQ(server.Count("HEAD /ok"), 30);
  for (const std::string& host : hosts) {
    EXPECT_EQ(server.MostAtOnce(host + ":" + std::to_string(server.port())), 1) << host;
  }
  EXPECT_GE(server.MostAtOnce(), 3);  // not taken for one host
}

// More hosts than connections: a place that a host's answer frees goes to that host's next URL,
// over the connection kept open, not to a new connection to another host.
TEST(Fetch, AHostKeepsItsConnectionWhileItHasMoreToAsk) {
  HttpServer server("", "", 20);
  ASSERT_TRUE(server.running());
  std::vector<std::string> hosts;
  std::vector<FetchRequest> requests;
  for (int h = 0; h < 4; ++h) {
    hosts.push_back("k" + std::to_string(h) + ".test");
    for (int i = 0; i < 5; ++i)
      requests.push_back(Get(Base(server, hosts.back()) + "/ok?" + std::to_string(i)));
  }
  Settings settings = TestSettings(server, hosts);
  settings.per_host = 1;
  settings.connections = 2;
  const auto answers = Fetch(requests, settings);
  for (const FetchAnswer& a : answers) EXPECT_EQ(a.status, 200) << a.reason;
  EXPECT_EQ(server.Count("HEAD /ok"), 20);
  // One connection a host (the server keeps one for five requests); taking turns among the
  // hosts would open one a request.
  EXPECT_LE(server.Connections(), 5);
}

TEST(Fetch, TlsIsVerifiedAndTheCaFileIsTrusted) {
  const std::string dir = ::testing::TempDir() + "/webtrawl_tls";
  std::filesystem::create_directories(dir);
  const auto [cert, key] = testing::MakeCertificate(dir, "secure.test");
  if (cert.empty()) GTEST_SKIP() << "openssl cannot make a certificate here";
  HttpServer server(cert, key);
  ASSERT_TRUE(server.running());
  Settings settings = TestSettings(server, {"secure.test"});
  const std::string url = "https://secure.test:" + std::to_string(server.port()) + "/ok";
  const auto untrusted = Fetch({Get(url)}, settings);
  EXPECT_TRUE(untrusted[0].unreachable);
  EXPECT_NE(untrusted[0].reason.find("TLS"), std::string::npos) << untrusted[0].reason;
  settings.ca_file = cert;
  const auto trusted = Fetch({Get(url)}, settings);
  EXPECT_FALSE(trusted[0].unreachable) << trusted[0].reason;
  EXPECT_EQ(trusted[0].status, 200);
}

TEST(Fetch, ReachesIpv6Loopback) {
  if (!testing::HasIpv6Loopback()) GTEST_SKIP() << "no IPv6 loopback here";
  HttpServer server("", "", 0, "::1");
  ASSERT_TRUE(server.running());
  Settings settings = TestSettings(server, {});
  settings.resolve.push_back("six.test:" + std::to_string(server.port()) + ":[::1]");
  const auto answers = Fetch({Get("http://six.test:" + std::to_string(server.port()) + "/ok"),
                              Get("http://six.test:" + std::to_string(server.port()) + "/gone404")},
                             settings);
  EXPECT_EQ(answers[0].status, 200) << answers[0].reason;
  EXPECT_EQ(answers[1].status, 404) << answers[1].reason;
}

}  // namespace
}  // namespace webtrawl::external
