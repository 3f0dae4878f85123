/*
 * Runs an HTTP or HTTPS server on a local port, with one scripted path for each kind of answer a
 * link checker can meet, and beside it a bare socket that resets its connections. The constructor
 * registers the paths, binds, and starts a thread for each of the two listeners. Each scripted
 * handler first records its request in tables guarded by mutex_, which the tests read through the
 * counting methods while the server runs. The destructor raises stopping_, which the long-running
 * handlers and the reset thread poll, before it joins the threads.
 */
#include "tests/external/http_server.h"

#include <httplib.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>

namespace webtrawl::external::testing {
namespace {

// Two anchors, one by id and one by name, so a fragment check can find "here" and "there" and miss
// anything else.
constexpr char kPage[] =
    "<!DOCTYPE html><html><body><h1 id=\"here\">Here</h1><a name=\"there\">there</a>"
    "<a href=\"http://elsewhere.test/\">out</a></body></html>";

// The port is left 0 in the address, so the system picks a free one and getsockname reads it back.
// On failure the result is -1 and `port` is untouched.
int ListenResetter(int& port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
      ::listen(fd, 16) != 0 ||
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
    if (fd >= 0) ::close(fd);
    return -1;
  }
  port = ntohs(address.sin_port);
  return fd;
}

}  // namespace

HttpServer::HttpServer(const std::string& cert, const std::string& key, int delay_ms,
                       const std::string& host) {
  if (cert.empty()) {
    server_ = std::make_unique<httplib::Server>();
  } else {
    server_ = std::make_unique<httplib::SSLServer>(cert.c_str(), key.c_str());
  }
  httplib::Server& s = *server_;
  // A kept-alive connection holds its worker between requests, and a sleeping handler blocks its
  // own, so the pool must exceed the connections a test opens at once.
  s.new_task_queue = [] { return new httplib::ThreadPool(80); };
  const auto note = [this, delay_ms](const httplib::Request& req) {
    std::map<std::string, std::string> headers;
    for (const auto& [name, value] : req.headers) headers[name] = value;
    Note(req.method, req.path, headers);
    {
      std::lock_guard lock(mutex_);
      // The client's port tells connections apart: five requests over one kept-alive connection
      // leave one entry.
      peers_.insert(req.remote_addr + " " + std::to_string(req.remote_port));
    }
    if (delay_ms > 0) {
      const std::string asked = req.get_header_value("Host");
      {
        std::lock_guard lock(mutex_);
        // The peak outlives the requests: two overlapping ones raise at_once_ to 1, then 2, and
        // the peak stays 2 when both have left. With delay_ms 0 no peak is recorded.
        most_at_once_[asked] = std::max(most_at_once_[asked], ++at_once_[asked]);
        most_all_at_once_ = std::max(most_all_at_once_, ++all_at_once_);
      }
      // Slept without the lock; holding it would let requests through one by one and no overlap
      // would be seen.
      std::this_thread::sleep_for(std::chrono::milliseconds(delay_ms));
      std::lock_guard lock(mutex_);
      --at_once_[asked];
      --all_at_once_;
    }
  };
  const auto html = [](httplib::Response& res, const std::string& body) {
    res.set_content(body, "text/html; charset=utf-8");
  };
  // Handlers capture by copy because they outlive the constructor's locals. httplib sends HEAD to
  // Get handlers too, so both methods arrive here and are counted under separate keys.
  s.Get("/ok", [=](const httplib::Request& req, httplib::Response& res) {
    note(req);
    html(res, "<p>ok</p>");
  });
  s.Get("/page.htm", [=](const httplib::Request& req, httplib::Response& res) {
    note(req);
    html(res, kPage);
  });
  s.Get("/plain.txt", [=](const httplib::Request& req, httplib::Response& res) {
    note(req);
    res.set_content("id=\"here\"", "text/plain");
  });
  s.Get("/gone404", [=](const httplib::Request& req, httplib::Response& res) {
    note(req);
    res.status = 404;
  });
  s.Get("/gone410", [=](const httplib::Request& req, httplib::Response& res) {
    note(req);
    res.status = 410;
  });
  // The handler keeps only the pointers `path` and `to`, so pass string literals or other storage
  // that outlives the server.
  const auto redirect = [&s, note](const char* path, int status, const char* to) {
    s.Get(path, [=](const httplib::Request& req, httplib::Response& res) {
      note(req);
      res.status = status;
      res.set_header("Location", to);
    });
  };
  redirect("/r301", 301, "/r308");
  redirect("/r308", 308, "/ok");
  redirect("/r302", 302, "/ok");
  // A permanent step followed by a temporary one: /r301to302, /r302, /ok is two redirects, and the
  // chain as a whole is not permanent.
  redirect("/r301to302", 301, "/r302");
  redirect("/loop", 302, "/loop");
  redirect("/ftp", 301, "ftp://127.0.0.1/file");
  redirect("/topage", 301, "/page.htm");
  s.Get("/nohead", [=](const httplib::Request& req, httplib::Response& res) {
    note(req);
    if (req.method == "HEAD") {
      res.status = 405;
    } else {
      html(res, "<p>got</p>");
    }
  });
  s.Get("/busy", [=, this](const httplib::Request& req, httplib::Response& res) {
    note(req);
    // The request has already been noted, so the first one sees 1. HEAD and GET are summed, so a
    // retry by either method gets the page.
    if (Count("HEAD /busy") + Count("GET /busy") == 1) {
      res.status = 429;
      res.set_header("Retry-After", "1");
    } else {
      html(res, "<p>now</p>");
    }
  });
  s.Get("/flaky", [=, this](const httplib::Request& req, httplib::Response& res) {
    note(req);
    if (Count("HEAD /flaky") + Count("GET /flaky") == 1) {
      res.status = 503;
    } else {
      html(res, "<p>up</p>");
    }
  });
  s.Get("/down", [=](const httplib::Request& req, httplib::Response& res) {
    note(req);
    res.status = 503;
  });
  s.Get("/slow", [=, this](const httplib::Request& req, httplib::Response& res) {
    note(req);
    // Up to 40 waits of 50 ms, about 2 seconds, taken in short steps so that shutdown need not
    // wait for the whole of it.
    for (int i = 0; i < 40; ++i) {
      {
        std::lock_guard lock(mutex_);
        if (stopping_) break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    html(res, "<p>late</p>");
  });
  s.Get("/endless", [=, this](const httplib::Request& req, httplib::Response& res) {
    note(req);
    // The provider never reports an end, so the body runs until the client hangs up or the server
    // stops. With a bound of 10000 bytes, the 26-byte opening and three runs of 4096 spaces make
    // 12314 and pass it.
    res.set_chunked_content_provider(
        "text/html", [this](std::size_t offset, httplib::DataSink& sink) {
          {
            std::lock_guard lock(mutex_);
            if (stopping_) return false;
          }
          const std::string chunk =
              offset == 0 ? "<html><body><p id=\"first\">" : std::string(4096, ' ');
          return sink.write(chunk.data(), chunk.size());
        });
  });
  s.Get("/tagged", [=](const httplib::Request& req, httplib::Response& res) {
    note(req);
    res.set_header("ETag", "\"v1\"");
    res.set_header("Last-Modified", "Mon, 04 Jan 2027 10:00:00 GMT");
    if (req.get_header_value("If-None-Match") == "\"v1\"") {
      res.status = 304;
      return;
    }
    html(res, kPage);
  });
  port_ = s.bind_to_any_port(host);
  if (port_ <= 0) {
    port_ = 0;
    return;
  }
  // Started only after the handlers are registered and the port is bound. The wait that follows
  // ensures that requests, and the destructor's stop, meet a running server.
  thread_ = std::thread([this] { server_->listen_after_bind(); });
  while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));

  reset_fd_ = ListenResetter(reset_port_);
  if (reset_fd_ >= 0) {
    reset_thread_ = std::thread([this] {
      for (;;) {
        {
          std::lock_guard lock(mutex_);
          if (stopping_) return;
        }
        pollfd p{reset_fd_, POLLIN, 0};
        // The 50 ms limit brings the loop back to look at stopping_ even when nobody connects.
        if (::poll(&p, 1, 50) <= 0) continue;
        const int client = ::accept4(reset_fd_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) continue;
        Note("ANY", "/reset", {});
        // The request is read, and the connection closed with nothing sent: the peer sees it
        // reset while it waits for the answer.
        pollfd in{client, POLLIN, 0};
        char buffer[4096];
        if (::poll(&in, 1, 1000) > 0) [[maybe_unused]]
          ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
        // Linger on with a time of zero makes close send a reset instead of the normal end of a
        // connection.
        linger hard{1, 0};
        ::setsockopt(client, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
        ::close(client);
      }
    });
  }
}

// stopping_ must be set before the joins, or /endless could keep a worker busy for as long as its
// client reads. reset_fd_ is closed last because its thread polls it until joined.
HttpServer::~HttpServer() {
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  if (server_) server_->stop();
  if (thread_.joinable()) thread_.join();
  if (reset_thread_.joinable()) reset_thread_.join();
  if (reset_fd_ >= 0) ::close(reset_fd_);
}

void HttpServer::Note(const std::string& method, const std::string& path,
                      const std::map<std::string, std::string>& headers) {
  std::lock_guard lock(mutex_);
  const std::string key = method + " " + path;
  ++counts_[key];
  headers_[key] = headers;
  times_[key].push_back(std::chrono::steady_clock::now());
}

int HttpServer::Connections() {
  std::lock_guard lock(mutex_);
  return static_cast<int>(peers_.size());
}

int HttpServer::Count(const std::string& method_path) {
  std::lock_guard lock(mutex_);
  const auto it = counts_.find(method_path);
  return it == counts_.end() ? 0 : it->second;
}

// `host` is the Host header as sent, port included, such as "h0.test:8080"; an unknown one gives
// 0.
int HttpServer::MostAtOnce(const std::string& host) {
  std::lock_guard lock(mutex_);
  return most_at_once_[host];
}

// The peak over all hosts together, not the sum of their peaks, which may fall at different
// moments.
int HttpServer::MostAtOnce() {
  std::lock_guard lock(mutex_);
  return most_all_at_once_;
}

int HttpServer::Total() {
  std::lock_guard lock(mutex_);
  int total = 0;
  for (const auto& [key, n] : counts_) total += n;
  return total;
}

// Gives "" both when the request never came and when its latest occurrence lacked the header. The
// name must match the case the client sent.
std::string HttpServer::LastHeader(const std::string& method_path, const std::string& name) {
  std::lock_guard lock(mutex_);
  const auto it = headers_.find(method_path);
  if (it == headers_.end()) return "";
  const auto h = it->second.find(name);
  return h == it->second.end() ? "" : h->second;
}

// Times are in ascending order, as Note reads the clock under the lock.
std::vector<std::chrono::steady_clock::time_point> HttpServer::Times(
    const std::string& method_path) {
  std::lock_guard lock(mutex_);
  return times_[method_path];
}

// The certificate is self-signed, so the same file can serve as the client's CA file, and the key
// has no passphrase. `dir` must exist. Check for the empty pair on failure: an empty cert would
// make HttpServer speak plain HTTP.
std::pair<std::string, std::string> MakeCertificate(const std::string& dir,
                                                    const std::string& host) {
  const std::string cert = dir + "/cert.pem";
  const std::string key = dir + "/key.pem";
  const std::string command =
      "openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=" + host +
      " -addext subjectAltName=DNS:" + host + " -keyout " + key + " -out " + cert +
      " >/dev/null 2>&1";
  if (std::system(command.c_str()) != 0) return {"", ""};
  return {cert, key};
}

bool HasIpv6Loopback() {
  const int fd = ::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in6 address{};
  address.sin6_family = AF_INET6;
  address.sin6_addr = in6addr_loopback;
  // Creating the socket is not proof enough: a system may support IPv6 and have no ::1 address,
  // which only the bind shows.
  const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
  ::close(fd);
  return ok;
}

}  // namespace webtrawl::external::testing
