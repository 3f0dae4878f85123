// A real HTTP server for the tests of far URLs, on a free port of 127.0.0.1 (and of ::1 where
// the machine has it), scripted per path, counting the requests it gets. It stops with the test.
//
//   /ok /page.htm (HTML with the anchors "here" and "there") /gone404 /gone410
//   /r301 -> /r308 -> /ok (permanent)   /r302 -> /ok   /loop -> /loop   /ftp -> ftp://...
//   /nohead (405 to HEAD)   /busy (429, Retry-After: 1, then 200)   /flaky (503 then 200)
//   /slow (answers after 2 s)   /endless (an HTML body without end)   /tagged (ETag "v1", 304)
// A second listener resets every connection it takes (reset_port()).
#ifndef WEBTRAWL_TESTS_EXTERNAL_HTTP_SERVER_H_
#define WEBTRAWL_TESTS_EXTERNAL_HTTP_SERVER_H_

#include <chrono>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace webtrawl::external::testing {

class HttpServer {
 public:
  // With `cert` and `key` (PEM files), the server speaks TLS. `delay_ms` is added to every
  // answer. `host` is the address to listen on.
  explicit HttpServer(const std::string& cert = "", const std::string& key = "", int delay_ms = 0,
                      const std::string& host = "127.0.0.1");
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  bool running() const { return port_ > 0; }
  int port() const { return port_; }
  int reset_port() const { return reset_port_; }
  // Requests seen, by "METHOD /path" ("HEAD /ok").
  int Count(const std::string& method_path);
  int Total();
  // The connections that carried requests (each client address and port counts once).
  int Connections();
  // The request headers seen last for "METHOD /path".
  std::string LastHeader(const std::string& method_path, const std::string& name);
  // The most requests answered at one time, for the Host header `host` ("a.test:PORT"), and in
  // all (counted while the delay of each answer runs).
  int MostAtOnce(const std::string& host);
  int MostAtOnce();
  // When the requests of "METHOD /path" came.
  std::vector<std::chrono::steady_clock::time_point> Times(const std::string& method_path);

 private:
  void Note(const std::string& method, const std::string& path,
            const std::map<std::string, std::string>& headers);
  std::unique_ptr<httplib::Server> server_;
  std::thread thread_;
  int port_ = 0;
  int reset_fd_ = -1;
  int reset_port_ = 0;
  std::thread reset_thread_;
  std::mutex mutex_;
  std::map<std::string, int> counts_;
  std::set<std::string> peers_;
  std::map<std::string, std::map<std::string, std::string>> headers_;
  std::map<std::string, std::vector<std::chrono::steady_clock::time_point>> times_;
  std::map<std::string, int> at_once_;
  std::map<std::string, int> most_at_once_;
  int all_at_once_ = 0;
  int most_all_at_once_ = 0;
  bool stopping_ = false;
};

// A self-signed certificate for `host`, made with openssl in `dir`: the paths of the
// certificate and the key, or empty strings when openssl cannot make them.
std::pair<std::string, std::string> MakeCertificate(const std::string& dir,
                                                    const std::string& host);

// Whether a socket can listen on ::1 here.
bool HasIpv6Loopback();

}  // namespace webtrawl::external::testing

#endif  // WEBTRAWL_TESTS_EXTERNAL_HTTP_SERVER_H_
