/*
 * Drives many HTTP requests at once on one thread through curl's multi interface and puts each
 * outcome at its request's own index. A request waits as an index in its host's queue, becomes a
 * heap-held Transfer once started, and then ends, is asked again with GET, or goes to a timed
 * queue for a retry. Curl's callbacks fill the Transfer while it runs, and Finish judges it when
 * curl reports its end. The loop in Run wakes due retries before it starts fresh URLs, and stops
 * when as many requests are done as were asked.
 */
#include "external/network/module.h"

#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <deque>
#include <memory>
#include <queue>
#include <thread>
#include <unordered_map>

#include "common/keyed_hash.h"
#include "common/open_table.h"

#ifndef WEBTRAWL_VERSION
// Must be a string literal, as UserAgent joins it to its neighbours at compile time.
#define WEBTRAWL_VERSION "0"
#endif

namespace webtrawl::external {
namespace {

using Clock = std::chrono::steady_clock;

// HEAD answers that say more of the server than of the page: the page is asked again with GET.
bool HeadRefused(int status) {
  // 404 and 410 are not among these, so a page reported gone by HEAD is not asked again.
  return status == 400 || status == 403 || status == 405 || status == 406 || status == 500 ||
         status == 501;
}

// Time-outs are retried as well, but Finish knows them by curl's code, and they do not pause the
// host.
bool Retriable(int status) {
  return status == 429 || status == 503;
}

std::string_view Trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
    text.remove_suffix(1);
  return text;
}

// `name` must be in lower case, since only the line's letters are lowered. "ETag: \"a1\"\r\n" with
// the name "etag" gives "\"a1\"". The value is a view into the line, so callers copy it.
bool NameIs(std::string_view line, std::string_view name, std::string_view& value) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const char c = line[i];
    const char lower = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    if (lower != name[i]) return false;
  }
  value = Trim(line.substr(name.size() + 1));
  return true;
}

// Parameters are dropped before comparing: "Text/HTML; charset=utf-8" becomes "text/html".
bool IsHtmlType(std::string_view type) {
  std::string lower;
  for (char c : type.substr(0, type.find(';'))) {
    lower += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  }
  lower = std::string(Trim(lower));
  return lower == "text/html" || lower == "application/xhtml+xml";
}

// One request of one URL, from its first try to its answer.
struct Transfer {
  // The place in the requests, and so in answers_ and host_of_ too.
  std::size_t index = 0;
  CURL* easy = nullptr;
  curl_slist* headers = nullptr;
  bool head = true;
  // Counts the waits in the retry queue; the change from HEAD to GET does not use one up.
  std::uint32_t retries = 0;
  bool want_body = false;
  // Whether the body the write callback saw was cut on purpose: not wanted, not HTML, or full.
  bool cut = false;
  // Of the answer at hand; a new status line starts a new answer (a redirect's, or the last).
  int status = 0;
  bool all_permanent = true;
  std::string etag;
  std::string last_modified;
  std::string content_type;
  std::string retry_after;
  std::string body;
  std::size_t max_body = 0;
  char error[CURL_ERROR_SIZE] = {};
};

// Curl hands over one complete header line a call, without a NUL at its end. Returning anything
// but the full size would abort the transfer.
size_t OnHeader(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::string_view line(data, size * count);
  std::string_view value;
  if (line.starts_with("HTTP/")) {
    const std::size_t blank = line.find(' ');
    const int status = blank == std::string_view::npos ? 0 : std::atoi(line.data() + blank + 1);
    // Interim answers such as 103 are passed over, so that they neither replace the status nor
    // clear the fields.
    if (status >= 100 && status < 200) return size * count;
    // The answer before this one was a redirect that was followed.
    if (t.status >= 300 && t.status < 400 && t.status != 301 && t.status != 308)
      t.all_permanent = false;
    t.status = status;
    // Without this, a redirect's ETag or content type would pass for that of the page it led to.
    t.etag.clear();
    t.last_modified.clear();
    t.content_type.clear();
    t.retry_after.clear();
  } else if (NameIs(line, "etag", value)) {
    t.etag = value;
  } else if (NameIs(line, "last-modified", value)) {
    t.last_modified = value;
  } else if (NameIs(line, "content-type", value)) {
    t.content_type = value;
  } else if (NameIs(line, "retry-after", value)) {
    t.retry_after = value;
  }
  return size * count;
}

size_t OnBody(char* data, size_t size, size_t count, void* user) {
  auto& t = *static_cast<Transfer*>(user);
  const std::size_t n = size * count;
  // Only the body of the last answer reaches here; the status is all that is needed of most.
  if (!t.want_body || !IsHtmlType(t.content_type) || (t.status != 200 && t.status != 203)) {
    t.cut = true;
    return 0;
  }
  // With max_body 10 and 7 bytes held, room is 3: of 5 new bytes 3 are kept and the transfer is
  // cut. The inner min keeps the subtraction from wrapping below zero.
  const std::size_t room = t.max_body - std::min(t.max_body, t.body.size());
  t.body.append(data, std::min(n, room));
  if (n >= room) {
    // Returning 0 makes curl end with CURLE_WRITE_ERROR; this flag lets Finish tell that from a
    // real failure.
    t.cut = true;
    return 0;
  }
  return n;
}

// The guard of resolved-only: a name not in the resolve list is never looked up...
int RefuseLookUp(void*, void*, void*) {
  // Nonzero makes the look-up fail, which Finish reports as a host missing from the list. Names
  // given through CURLOPT_RESOLVE are already in curl's cache and need no look-up.
  return 1;
}

// ... and no socket is opened to an address outside the loopback network.
curl_socket_t OpenLoopbackOnly(void*, curlsocktype, curl_sockaddr* address) {
  bool loopback = false;
  if (address->family == AF_INET) {
    sockaddr_in in;
    // Copied out, since reading a sockaddr through a pointer to another type would break the
    // aliasing rules.
    std::memcpy(&in, &address->addr, sizeof in);
    loopback = (ntohl(in.sin_addr.s_addr) >> 24) == 127;
  } else if (address->family == AF_INET6) {
    sockaddr_in6 in6;
    std::memcpy(&in6, &address->addr, sizeof in6);
    loopback = IN6_IS_ADDR_LOOPBACK(&in6.sin6_addr);
  }
  // The resolve list may map a name to any address, so the address itself is checked here. Curl
  // treats the bad socket as a failed connect.
  if (!loopback) return CURL_SOCKET_BAD;
  return ::socket(address->family, address->socktype, address->protocol);
}

// The wait before retry number `retry` (from 0): Retry-After when the answer gave one, else
// the first wait doubled at each retry; never beyond the longest wait.
std::chrono::milliseconds RetryWait(const Settings& s, std::uint32_t retry,
                                    const std::string& retry_after) {
  std::uint64_t ms = s.retry_wait_ms;
  // With a first wait of 500 ms and a longest of 30000, retry 0 waits 500 and retry 2 waits 2000.
  // Stopping at the longest wait also keeps the doubling from overflowing.
  for (std::uint32_t i = 0; i < retry && ms < s.max_retry_wait_ms; ++i) ms *= 2;
  if (!retry_after.empty()) {
    const bool digits = std::all_of(retry_after.begin(), retry_after.end(),
                                    [](char c) { return c >= '0' && c <= '9'; });
    // Nine digits at most, so that stoull cannot throw and the product fits 64 bits. A longer
    // number leaves the doubled wait as it is.
    if (digits && retry_after.size() <= 9) {
      ms = std::stoull(retry_after) * 1000;
    } else if (!digits) {
      const time_t when = curl_getdate(retry_after.c_str(), nullptr);
      const time_t now = time(nullptr);
      // Otherwise the value is read as an HTTP date: one in the past gives no wait, and one curl
      // cannot read keeps the doubled wait.
      if (when != -1) ms = when > now ? static_cast<std::uint64_t>(when - now) * 1000 : 0;
    }
  }
  return std::chrono::milliseconds(std::min<std::uint64_t>(ms, s.max_retry_wait_ms));
}

// Serves a single run: Run moves the answers out, and the counters are not set back. The requests,
// settings and progress function are held by reference and must outlive it.
class Fetcher {
 public:
  Fetcher(const std::vector<FetchRequest>& requests, const Settings& settings,
          const FetchProgressFn& progress)
      : requests_(requests), s_(settings), progress_(progress), answers_(requests.size()) {
    multi_ = curl_multi_init();
    // StartNextOf counts a transfer under the host it was asked for. A redirect can lead to
    // another host, where these limits of curl's still hold.
    curl_multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, static_cast<long>(s_.per_host));
    curl_multi_setopt(multi_, CURLMOPT_MAX_TOTAL_CONNECTIONS, static_cast<long>(s_.connections));
    curl_multi_setopt(multi_, CURLMOPT_MAXCONNECTS, static_cast<long>(s_.connections));
    curl_multi_setopt(multi_, CURLMOPT_PIPELINING, CURLPIPE_MULTIPLEX);
    // Look-ups and TLS sessions are kept across the easy handles, which are made afresh for each
    // try. One thread drives them all, so the share has no lock functions.
    share_ = curl_share_init();
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_DNS);
    curl_share_setopt(share_, CURLSHOPT_SHARE, CURL_LOCK_DATA_SSL_SESSION);
    for (const std::string& entry : s_.resolve)
      resolve_ = curl_slist_append(resolve_, entry.c_str());
    for (std::size_t i = 0; i < requests_.size(); ++i) {
      const std::string& host = requests_[i].host;
      const std::uint64_t hash = KeyedHash(host);
      bool added = false;
      // The hash is compared first and the name settles it, so two hosts with equal hashes stay
      // apart.
      HostSlot& slot = host_index_.FindOrAdd(
          hash, [&](const HostSlot& s) { return s.hash == hash && hosts_[s.at - 1].name == host; },
          added);
      if (added) {
        hosts_.emplace_back().name = host;
        // The size after the insertion is the index plus one: the first host is stored as 1,
        // leaving 0 to mark an empty slot.
        slot = {hash, hosts_.size()};
      }
      hosts_[slot.at - 1].queue.push_back(i);
      host_of_.push_back(slot.at - 1);
    }
    progress_state_.total = requests_.size();
  }

  // Only running transfers still hold curl handles; those waiting gave theirs up before they were
  // queued. The easy handles go before the multi handle and the share they use.
  ~Fetcher() {
    for (auto& [easy, t] : running_) {
      curl_multi_remove_handle(multi_, easy);
      Release(*t);
    }
    curl_multi_cleanup(multi_);
    curl_share_cleanup(share_);
    curl_slist_free_all(resolve_);
  }

  std::vector<FetchAnswer> Run() {
    Report(true);
    while (done_ < requests_.size()) {
      Report(false);
      // Retries come before new URLs, so they get the first free places.
      WakeRetries();
      StartWhatFits();
      int still = 0;
      curl_multi_perform(multi_, &still);
      int left = 0;
      bool finished = false;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg == CURLMSG_DONE) {
          // Finish removes the handle, after which `msg` is no longer valid; both values are
          // passed on before that.
          Finish(msg->easy_handle, msg->data.result);
          finished = true;
        }
      }
      if (done_ == requests_.size()) break;
      // The places freed are taken at once, not after the next wait.
      if (finished) continue;
      // At most 200 ms, so that progress and paused hosts are looked at regularly. A retry due in
      // 35 ms shortens the wait to 35, and one overdue gives 0.
      int wait_ms = 200;
      if (!retry_queue_.empty()) {
        const auto due = std::chrono::duration_cast<std::chrono::milliseconds>(
            retry_queue_.top().first - Clock::now());
        wait_ms = static_cast<int>(std::clamp<long long>(due.count(), 0, 200));
      }
      if (!running_.empty()) {
        curl_multi_poll(multi_, nullptr, 0, wait_ms, nullptr);
      } else if (wait_ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(wait_ms));
      }
    }
    Report(true);
    return std::move(answers_);
  }

 private:
  struct Host {
    std::string name;
    std::deque<std::size_t> queue;
    std::uint32_t running = 0;
    std::uint32_t waiting = 0;
    // A host that said it is busy (429, 503) gets no new request before this.
    Clock::time_point paused_until{};
  };
  using Due = std::pair<Clock::time_point, std::unique_ptr<Transfer>>;
  // priority_queue puts its largest element on top; the reversed comparison makes that the
  // earliest due.
  struct Later {
    bool operator()(const Due& a, const Due& b) const { return a.first > b.first; }
  };

  // The easy handle goes first, as curl uses the header list without copying it. The nulls make a
  // second call harmless.
  void Release(Transfer& t) {
    if (t.easy != nullptr) curl_easy_cleanup(t.easy);
    curl_slist_free_all(t.headers);
    t.easy = nullptr;
    t.headers = nullptr;
  }

  // Starts the next URL of `host` when its limits and the limit in all leave room.
  bool StartNextOf(Host& host, Clock::time_point now) {
    // host.running and running_ are both updated by Start and Finish, so a slot counts as taken
    // from the start of a try to its end.
    if (host.paused_until > now || host.queue.empty() || host.running >= s_.per_host ||
        running_.size() >= s_.connections) {
      return false;
    }
    const std::size_t i = host.queue.front();
    host.queue.pop_front();
    auto t = std::make_unique<Transfer>();
    t->index = i;
    t->want_body = requests_[i].want_body;
    t->head = !t->want_body;
    Start(std::move(t));
    return true;
  }

  void StartWhatFits() {
    if (hosts_.empty()) return;
    const auto now = Clock::now();
    // A place freed by a host with more to ask goes to that host first: its connection, kept
    // open, is used again, where one to another host would cost a new connection (and, over TLS,
    // a handshake) for every URL once there are more hosts than connections.
    for (std::size_t h : freed_) StartNextOf(hosts_[h], now);
    freed_.clear();
    // Then round the hosts, so that one host of many URLs does not hold up the others.
    for (std::size_t turn = 0; turn < hosts_.size() && running_.size() < s_.connections; ++turn) {
      Host& host = hosts_[(cursor_ + turn) % hosts_.size()];
      // Takes as many of this host's URLs as its own limit allows before moving on.
      while (StartNextOf(host, now)) {
      }
    }
    // The next call begins one host further: with three hosts and the cursor at 1, the order is 1,
    // 2, 0, and then 2, 0, 1.
    cursor_ = (cursor_ + 1) % hosts_.size();
  }

  // Begins a try, be it the first, the GET after HEAD or a retry, with a new easy handle. What the
  // last try left in the status, body and error text is cleared, while `head` and `retries` carry
  // over.
  void Start(std::unique_ptr<Transfer> t) {
    const FetchRequest& r = requests_[t->index];
    ++answers_[t->index].attempts;
    t->status = 0;
    t->all_permanent = true;
    t->cut = false;
    t->body.clear();
    t->error[0] = '\0';
    t->max_body = s_.max_body;
    CURL* e = curl_easy_init();
    t->easy = e;
    curl_easy_setopt(e, CURLOPT_URL, r.url.c_str());
    curl_easy_setopt(e, CURLOPT_SHARE, share_);
    curl_easy_setopt(e, CURLOPT_NOBODY, t->head ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    // The text for CURLE_TOO_MANY_REDIRECTS in Reason names this number; change them together.
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 10L);
#if LIBCURL_VERSION_NUM >= 0x075500
    // The second list covers redirects, so a page cannot send the check on to a file: or ftp: URL.
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
#else
    curl_easy_setopt(e, CURLOPT_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS, CURLPROTO_HTTP | CURLPROTO_HTTPS);
#endif
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_2TLS));
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(s_.connect_timeout_ms));
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, static_cast<long>(s_.timeout_ms));
    curl_easy_setopt(e, CURLOPT_USERAGENT, agent_.c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!s_.ca_file.empty()) curl_easy_setopt(e, CURLOPT_CAINFO, s_.ca_file.c_str());
    if (resolve_ != nullptr) curl_easy_setopt(e, CURLOPT_RESOLVE, resolve_);
    if (s_.resolved_only) {
      // A proxy set in the environment would look names up itself, out of reach of the two guards
      // below.
      curl_easy_setopt(e, CURLOPT_NOPROXY, "*");
      curl_easy_setopt(e, CURLOPT_RESOLVER_START_FUNCTION, RefuseLookUp);
      curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, OpenLoopbackOnly);
    }
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, OnHeader);
    // Curl keeps this pointer, and that of the error buffer, for the whole transfer. The Transfer
    // lives on the heap, so moving its unique_ptr between containers does not move it.
    curl_easy_setopt(e, CURLOPT_HEADERDATA, t.get());
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->error);
    t->headers = curl_slist_append(nullptr, "Accept: text/html, */*;q=0.8");
    if (!r.etag.empty())
      t->headers = curl_slist_append(t->headers, ("If-None-Match: " + r.etag).c_str());
    if (!r.last_modified.empty())
      t->headers = curl_slist_append(t->headers, ("If-Modified-Since: " + r.last_modified).c_str());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    ++hosts_[host_of_[t->index]].running;
    curl_multi_add_handle(multi_, e);
    running_.emplace(e, std::move(t));
  }

  // Decides what becomes of an ended try. Each path either hands the Transfer on for another try
  // or fills in the answer and counts it in done_, without which Run would not end.
  void Finish(CURL* easy, CURLcode code) {
    auto it = running_.find(easy);
    if (it == running_.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    running_.erase(it);
    curl_multi_remove_handle(multi_, easy);
    --hosts_[host_of_[t->index]].running;
    FetchAnswer& a = answers_[t->index];
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    long redirects = 0;
    curl_easy_getinfo(easy, CURLINFO_REDIRECT_COUNT, &redirects);
    char* final_url = nullptr;
    curl_easy_getinfo(easy, CURLINFO_EFFECTIVE_URL, &final_url);
    // A write error alone could be genuine; together with the flag it means that OnBody had
    // enough, and the answer is good.
    const bool cut_on_purpose = code == CURLE_WRITE_ERROR && t->cut;
    const bool timed_out = code == CURLE_OPERATION_TIMEDOUT;
    if (code == CURLE_OK || cut_on_purpose) {
      if (t->head && HeadRefused(static_cast<int>(status))) {
        Release(*t);
        // Set before asking again, so the same refusal to GET is taken as the answer and not asked
        // a third time.
        t->head = false;
        Restart(std::move(t));
        return;
      }
      // Once the retries are used up, the 429 or 503 itself becomes the answer.
      if (Retriable(static_cast<int>(status)) && t->retries < s_.retries) {
        Wait(std::move(t), true);
        return;
      }
      a.unreachable = false;
      a.reason.clear();
      a.status = static_cast<int>(status);
      // The string belongs to the easy handle, so it is copied before Release.
      a.final_url = final_url != nullptr ? final_url : "";
      a.redirects = static_cast<std::uint32_t>(redirects);
      // 301, 308, 200 counts as permanent; 301, 302, 200 does not, because the status line of the
      // 200 finds the 302 before it. Without a redirect it is false.
      a.permanent = redirects > 0 && t->all_permanent;
      a.etag = t->etag;
      a.last_modified = t->last_modified;
      a.html = IsHtmlType(t->content_type);
      a.body = std::move(t->body);
    } else {
      // Of the failures without a usable answer, only time-outs are tried again.
      if (timed_out && t->retries < s_.retries) {
        Wait(std::move(t), false);
        return;
      }
      a.unreachable = true;
      a.status = static_cast<int>(status);
      a.final_url = final_url != nullptr ? final_url : "";
      a.redirects = static_cast<std::uint32_t>(redirects);
      a.reason = code == CURLE_COULDNT_RESOLVE_HOST && s_.resolved_only
                     ? "host not in the resolve list"
                     : Reason(code, t->error);
    }
    // Only a transfer that ran to its end leaves its connection ready for use again; a cut or
    // failed one gives its host no precedence.
    if (code == CURLE_OK) freed_.push_back(host_of_[t->index]);
    Release(*t);
    ++done_;
    if (a.unreachable || a.status >= 400) ++progress_state_.broken;
  }

  static std::string Reason(CURLcode code, const char* detail) {
    switch (code) {
      case CURLE_COULDNT_RESOLVE_HOST:
        return "host not found";
      case CURLE_COULDNT_RESOLVE_PROXY:
        return "proxy not found";
      case CURLE_COULDNT_CONNECT:
        return "connection refused";
      case CURLE_OPERATION_TIMEDOUT:
        return "timed out";
      case CURLE_TOO_MANY_REDIRECTS:
        return "more than 10 redirects";
      case CURLE_UNSUPPORTED_PROTOCOL:
        return "redirected to a scheme other than http and https";
      case CURLE_PEER_FAILED_VERIFICATION:
        return std::string("TLS certificate not trusted: ") + detail;
      case CURLE_SSL_CONNECT_ERROR:
        return std::string("TLS failed: ") + detail;
      case CURLE_GOT_NOTHING:
        return "the server answered nothing";
      case CURLE_RECV_ERROR:
      case CURLE_SEND_ERROR:
        return "connection reset";
      default:
        break;
    }
    std::string text = curl_easy_strerror(code);
    if (detail != nullptr && *detail != '\0') text += std::string(": ") + detail;
    return text;
  }

  // Asks again with GET at once if the limits leave room. The slot of the HEAD is already given
  // back, so it can usually be taken here.
  void Restart(std::unique_ptr<Transfer> t) {
    Host& host = hosts_[host_of_[t->index]];
    if (host.running < s_.per_host && running_.size() < s_.connections) {
      Start(std::move(t));
    } else {
      // Its turn comes with the others' of its host; the first try was HEAD.
      restart_later_.push_back(std::move(t));
    }
  }

  // Retries `t` after its wait; with `pause_host`, the host's other URLs wait as long.
  void Wait(std::unique_ptr<Transfer> t, bool pause_host) {
    const auto wait = RetryWait(s_, t->retries, t->retry_after);
    // Raised after RetryWait has used it, so the first retry waits the undoubled time.
    ++t->retries;
    // No connection slot or curl handle is held during the wait; Start makes a new handle.
    Release(*t);
    Host& host = hosts_[host_of_[t->index]];
    ++host.waiting;
    ++progress_state_.waiting;
    const auto due = Clock::now() + wait;
    // The later time wins, so a short wait cannot cut a longer pause: paused for 30 s, a wait of 1
    // s changes nothing.
    if (pause_host) host.paused_until = std::max(host.paused_until, due);
    retry_queue_.emplace(due, std::move(t));
  }

  void WakeRetries() {
    const auto now = Clock::now();
    while (!retry_queue_.empty() && retry_queue_.top().first <= now) {
      // top() is const and a unique_ptr cannot be copied, hence the cast. Only the pointer is
      // moved out; the time, by which pop() orders the heap, stays intact.
      std::unique_ptr<Transfer> t = std::move(const_cast<Due&>(retry_queue_.top()).second);
      retry_queue_.pop();
      --hosts_[host_of_[t->index]].waiting;
      --progress_state_.waiting;
      restart_later_.push_back(std::move(t));
    }
    for (auto it = restart_later_.begin(); it != restart_later_.end();) {
      Host& host = hosts_[host_of_[(*it)->index]];
      if (host.running < s_.per_host && running_.size() < s_.connections) {
        Start(std::move(*it));
        it = restart_later_.erase(it);
      } else {
        // A transfer whose host is full is stepped over, so it does not hold up those of other
        // hosts.
        ++it;
      }
    }
  }

  void Report(bool always) {
    if (!progress_) return;
    const auto now = Clock::now();
    // At most one call each 100 ms, however fast the loop turns; the first and last reports of Run
    // pass `always`.
    if (!always && now - last_report_ < std::chrono::milliseconds(100)) return;
    last_report_ = now;
    progress_state_.done = done_;
    std::size_t busy = 0;
    for (const Host& h : hosts_) busy += h.running > 0 || h.waiting > 0 || !h.queue.empty();
    progress_state_.hosts = busy;
    progress_(progress_state_);
  }

  const std::vector<FetchRequest>& requests_;
  const Settings& s_;
  const FetchProgressFn& progress_;
  std::vector<FetchAnswer> answers_;
  CURLM* multi_ = nullptr;
  CURLSH* share_ = nullptr;
  curl_slist* resolve_ = nullptr;
  std::string agent_ = UserAgent();
  std::vector<Host> hosts_;
  // The hosts by their name's keyed hash (the pages name them): a slot gives a host's index + 1.
  struct HostSlot {
    std::uint64_t hash = 0;
    std::size_t at = 0;  // 0: an empty slot
    bool Used() const { return at != 0; }
    std::uint64_t Hash() const { return hash; }
  };
  OpenTable<HostSlot> host_index_;
  // For each request, the index of its host in hosts_. Filled in the constructor only, as is
  // hosts_, so indices and references to hosts stay valid.
  std::vector<std::size_t> host_of_;
  std::size_t cursor_ = 0;
  // Keyed by easy handle, which is what curl gives back when a transfer ends. Its size is the
  // number of transfers running in all.
  std::unordered_map<CURL*, std::unique_ptr<Transfer>> running_;
  std::priority_queue<Due, std::vector<Due>, Later> retry_queue_;
  // The hosts whose transfers ended since the last start, in the order they ended.
  std::vector<std::size_t> freed_;
  std::deque<std::unique_ptr<Transfer>> restart_later_;
  std::size_t done_ = 0;
  FetchProgress progress_state_;
  Clock::time_point last_report_{};
};

}  // namespace

std::string UserAgent() {
  return "webtrawl/" WEBTRAWL_VERSION " (+https://webtrawl.example.org/)";
}

std::vector<FetchAnswer> Fetch(const std::vector<FetchRequest>& requests, const Settings& settings,
                               const FetchProgressFn& progress) {
  if (requests.empty()) return {};
  // Curl's global set-up runs once in the process, at the first call that has requests, and its
  // result is kept for later calls.
  static const bool ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  if (!ready) {
    // One answer for each request even here, so callers can go on matching the two by index.
    std::vector<FetchAnswer> answers(requests.size());
    for (FetchAnswer& a : answers) {
      a.unreachable = true;
      a.reason = "the HTTP library cannot start";
    }
    return answers;
  }
  Fetcher fetcher(requests, settings, progress);
  return fetcher.Run();
}

}  // namespace webtrawl::external

extern "C" const webtrawl::external::NetworkApi* WebtrawlNetworkApi() {
  // The values follow the order of NetworkApi's members. The table is static, so the pointer stays
  // good for as long as the module is loaded.
  static const webtrawl::external::NetworkApi api{&webtrawl::external::Fetch,
                                                  &webtrawl::external::OpenAnswerCache};
  return &api;
}
