/*
 * Settles each distinct far URL once, then spreads the result over the places that link it. A
 * first pass over the targets takes fresh answers from the cache and gathers requests for the
 * others; the fetched answers are merged in and stored, and only then are the observer told and
 * the problem lines written. The vectors known, earlier and broken run parallel to the targets,
 * whereas requests and answers are shorter and find their target through asked.
 */
#include "external/far_check.h"

#include <unistd.h>

#include <ctime>
#include <memory>
#include <optional>

#include "common/problem.h"
#include "external/network.h"
#include "external/page_anchors.h"
#include "external/progress_line.h"

namespace webtrawl::external {
namespace {

// Writes straight to the descriptor and drops the result: a warning that cannot be written must
// not stop the check.
void Warn(int fd, const std::string& path, const std::string& why) {
  const std::string line =
      "webtrawl: far-URL cache \"" + path + "\": " + why + "; going on without it\n";
  [[maybe_unused]] const ssize_t n = ::write(fd, line.data(), line.size());
}

// What is known of one URL at the end.
struct Known {
  bool unreachable = false;
  std::string reason;
  CachedAnswer answer;
  bool cached = false;  // no request was needed, or a 304 confirmed the cache
};

// Answers that say more of the moment than of the page are not kept for a later run.
bool Keepable(const FetchAnswer& a) {
  // A 304 gets this far only when there was no earlier answer for it to confirm, so it has nothing
  // worth storing. Lasting errors such as 404 are kept.
  return !a.unreachable && a.status != 429 && a.status != 503 && a.status != 304 && a.status != 0;
}

// The order of the tests decides: a permanent redirect that ends in a 404 is "status", not
// "redirected". The problem lines below choose their kind in the same order, so keep the two in
// step.
std::string_view Outcome(const Known& k, const Settings& s) {
  if (k.unreachable) return "unreachable";
  if (k.answer.status >= 400) return "status";
  if (k.answer.permanent && s.report_redirects) return "redirected";
  return "ok";
}

}  // namespace

FarCheckCounts CheckFarUrls(RunContext& run, const FarLinks& links, const Settings& settings,
                            int stderr_fd) {
  FarCheckCounts counts;
  const auto& targets = links.targets();
  counts.urls = targets.size();
  // Taken once, so that the age of every cached answer is measured against the same moment.
  const std::int64_t now = static_cast<std::int64_t>(std::time(nullptr));

  std::string warning;
  const NetworkApi* network = targets.empty() ? nullptr : LoadNetwork(warning);
  if (network == nullptr && !targets.empty()) {
    // Checked when /X was taken; a module that went away since leaves every URL unanswered.
    const std::string line = "webtrawl: " + warning + "\n";
    [[maybe_unused]] const ssize_t n = ::write(stderr_fd, line.data(), line.size());
    return counts;
  }
  std::unique_ptr<AnswerCache> cache;
  // The path can still be empty after the default is tried; the run then goes on without a cache
  // and without a warning.
  std::string cache_path = settings.cache_file.empty() ? DefaultCachePath() : settings.cache_file;
  if (!settings.no_cache && !cache_path.empty() && !targets.empty()) {
    cache = network->open_cache(cache_path, settings.cache_lock_ms, warning);
    if (!cache) Warn(stderr_fd, cache_path, warning);
  }

  std::vector<Known> known(targets.size());
  std::vector<std::optional<CachedAnswer>> earlier(targets.size());
  std::vector<FetchRequest> requests;
  std::vector<std::size_t> asked;  // the target of each request
  for (std::size_t i = 0; i < targets.size(); ++i) {
    const auto& target = targets[i];
    const bool wants_anchors = settings.fragments && target.wants_anchors;
    // A failed lookup drops the cache for the rest of the run: one warning is written, the later
    // targets are asked over the network, and nothing is stored at the end.
    if (cache && !cache->Find(target.url.url, earlier[i], warning)) {
      Warn(stderr_fd, cache_path, warning);
      cache.reset();
    }
    const std::optional<CachedAnswer>& old = earlier[i];
    // A page read for its anchors is of use only with them.
    const bool complete = old && (!wants_anchors || !old->html || old->anchors);
    // The age must be below the limit, so a max_age_s of 0 asks for every URL again. An answer
    // dated later than now, as after the clock was set back, does not count as fresh.
    if (complete && now - old->checked_at < static_cast<std::int64_t>(settings.max_age_s) &&
        old->checked_at <= now) {
      known[i].answer = *old;
      known[i].cached = true;
      continue;
    }
    FetchRequest request{target.url.url, target.url.host, wants_anchors, "", ""};
    // The validators go out only with a complete answer. If an HTML page was stored without the
    // anchors now wanted, a 304 would bring no body to read them from, so that page is asked for
    // unconditionally.
    if (complete) {
      request.etag = old->etag;
      request.last_modified = old->last_modified;
    }
    requests.push_back(std::move(request));
    asked.push_back(i);
  }
  counts.asked = requests.size();

  std::vector<FetchAnswer> answers;
  {
    // The block ends the progress line's life before any warning or problem line is written, so on
    // a terminal it is wiped first.
    ProgressLine line(stderr_fd);
    if (!requests.empty()) {
      answers =
          network->fetch(requests, settings, [&line](const FetchProgress& p) { line.Show(p); });
    }
  }

  std::vector<std::pair<std::string, CachedAnswer>> to_store;
  for (std::size_t r = 0; r < answers.size(); ++r) {
    const std::size_t i = asked[r];
    FetchAnswer& a = answers[r];
    Known& k = known[i];
    // The stored answer stands in for the page, with its date moved to now. Storing it again lets
    // the next run count its age from this confirmation.
    if (a.status == 304 && !a.unreachable && earlier[i]) {
      k.answer = *earlier[i];
      k.answer.checked_at = now;
      k.cached = true;
      to_store.emplace_back(targets[i].url.url, k.answer);
      continue;
    }
    k.unreachable = a.unreachable;
    k.reason = a.reason;
    k.answer.status = a.status;
    k.answer.final_url = a.final_url;
    k.answer.redirects = a.redirects;
    k.answer.permanent = a.permanent;
    k.answer.html = a.html;
    k.answer.checked_at = now;
    k.answer.etag = a.etag;
    k.answer.last_modified = a.last_modified;
    // Left empty when the body was not asked for. That differs from a page without anchors, and it
    // is what makes a later run that wants them fetch the page again.
    if (requests[r].want_body && a.html) k.answer.anchors = PageAnchors(a.body);
    if (Keepable(a)) to_store.emplace_back(targets[i].url.url, k.answer);
  }
  if (cache && !cache->Store(to_store, warning)) Warn(stderr_fd, cache_path, warning);

  for (std::size_t i = 0; i < targets.size(); ++i) {
    const Known& k = known[i];
    // A URL confirmed by a 304 counts here and in asked, so the two counts can add up to more than
    // urls.
    counts.from_cache += k.cached;
    if (run.observer != nullptr) {
      FarUrlAnswer answer{targets[i].url.url, Outcome(k, settings),
                          k.answer.status,    k.answer.final_url,
                          k.reason,           k.cached};
      run.observer->OnFarUrl(answer);
    }
  }

  std::vector<bool> broken(targets.size(), false);
  for (const FarLinks::Place& place : links.places()) {
    const Known& k = known[place.target];
    const std::string& page = links.pages()[place.page];
    // Starts out as a status problem; the branches below change the kind or find that there is no
    // problem.
    Problem p{.kind = ProblemKind::kFarStatus,
              .file = page,
              .line = place.line,
              .value = place.written,
              .stop = false};
    bool problem = true;
    if (k.unreachable) {
      p.kind = ProblemKind::kFarUnreachable;
      p.detail = k.reason;
    } else if (k.answer.status >= 400) {
      p.code = k.answer.status;
    } else if (k.answer.permanent && settings.report_redirects) {
      p.kind = ProblemKind::kFarRedirected;
      p.detail = k.answer.final_url;
    } else {
      problem = false;
    }
    if (problem) {
      WriteProblem(run, p);
      broken[place.target] = true;
    }
    // The fragment is looked for in a page that was read, whatever its redirect.
    const std::optional<FarUrl> far = ParseFarUrl(place.written);
    // The fragment comes from this place's own link, since the target holds only that of the first
    // place. A page that was redirected permanently can therefore get two lines here, one for the
    // redirect and one for the missing name.
    if (settings.fragments && far && !far->fragment.empty() && !k.unreachable &&
        k.answer.status < 400 && k.answer.html && k.answer.anchors &&
        !HasAnchor(*k.answer.anchors, far->fragment)) {
      WriteProblem(run, {.kind = ProblemKind::kFarNameNotFound,
                         .file = page,
                         .line = place.line,
                         .value = place.written,
                         .stop = false});
      broken[place.target] = true;
    }
  }
  // Counted by target: a broken URL linked from ten places adds 1.
  for (bool b : broken) counts.broken += b;
  return counts;
}

}  // namespace webtrawl::external
