#include "verify/read_ahead.h"

#include <chrono>
#include <thread>

#include <algorithm>
#include <bit>
#include <charconv>
#include <new>
#include <system_error>

#include "common/keyed_hash.h"
#include "platform/dos_path.h"
#include "platform/file_identity.h"
#include "platform/process_limits.h"
#include "scan/classify_url.h"
#include "scan/html5_scan.h"
#include "scan/tag_extractor.h"
#include "verify/file_blocks.h"
#include "verify/resolve.h"

namespace webtrawl::verify {
namespace {

// Thrown by a record's TagTooWide and caught by ScanInto alone: the scan's report may not return
// from a tag too wide, and a worker may not end the run.
struct TagTooWideUnwind {};

void Pause() {
  SpinPause();
}

// How often a thread tries for mutex_ before it sleeps on it (MutexLock::LockSoon): it is held for
// a few microseconds at a time, and a thread that sleeps on it costs the one that lets it go a
// wake.
constexpr int kTriesBeforeSleeping = 256;

// How long the walk looks at a worker's task before it sleeps until the worker is done.
constexpr std::chrono::microseconds kLookBeforeSleeping{50};

// How long a worker holds back from the lock while the walk is after it (in pauses): the walk
// then waits only for the one that holds it; a walk that sleeps on the lock is not waited for
// for ever.
constexpr int kYieldToWalk = 128;

// Whether the emulation makes a path to open of `name` (platform::ToPosix), without making it.
bool Openable(std::string_view name) {
  std::string_view rest = name;
  if (rest.size() >= 2 && rest[1] == ':') {
    if (rest[0] != 'C' && rest[0] != 'c') return false;
    rest.remove_prefix(2);
  }
  return !rest.empty() && !platform::IsNullDevice(name);
}

}  // namespace

void ScanFile(scan::FileScan& scan, scan::BlockSource& file) {
  if (scan.options.Html5Mode) {
    scan::IngestHtml5(scan, file);
  } else {
    scan::Ingest(scan, file);
  }
}

// --- ScanRecord ---

ScanRecord::ScanRecord(std::string name, std::string link_prefix, std::string crd)
    : LinkPrefix(link_prefix),
      CRD(crd),
      name_(std::move(name)),
      start_prefix_(std::move(link_prefix)),
      start_crd_(std::move(crd)) {}

void ScanRecord::Reset(std::string_view name, std::string_view link_prefix, std::string_view crd) {
  name_.assign(name);
  start_prefix_.assign(link_prefix);
  start_crd_.assign(crd);
  LinkPrefix.assign(link_prefix);
  CRD.assign(crd);
  entries_.clear();
  problems_.clear();
  chars_.clear();
  lists_ = Lists();
  targets.Clear();
  bytes_ = 0;
  max_bytes_ = 0;
  too_big_ = false;
  scanned_ = false;
  identity = {};
}

bool ScanRecord::Room(std::size_t bytes) {
  bytes_ += bytes;
  if (max_bytes_ != 0 && bytes_ > max_bytes_) too_big_ = true;
  return !too_big_;
}

ScanRecord::Entry* ScanRecord::Add(Kind kind, std::size_t chars) {
  if (!Room(sizeof(Entry) + chars)) return nullptr;
  Entry& entry = entries_.emplace_back();
  entry.kind = kind;
  entry.links_before = static_cast<std::uint32_t>(into_->links.size());
  entry.anchors_before = static_cast<std::uint32_t>(into_->anchors.size());
  return &entry;
}

ScanRecord::Text ScanRecord::Keep(std::string_view text) {
  Text kept{static_cast<std::uint32_t>(chars_.size()), static_cast<std::uint32_t>(text.size())};
  chars_.append(text);
  return kept;
}

void ScanRecord::Link(RefEntry link) {
  if (Room(sizeof(RefEntry) + link.text.size())) into_->links.push_back(link);
}

void ScanRecord::Anchor(RefEntry anchor) {
  if (Room(sizeof(RefEntry) + anchor.text.size())) into_->anchors.push_back(anchor);
}

void ScanRecord::Problem(const webtrawl::Problem& problem) {
  const bool own = problem.file == name_;
  Entry* e = Add(Kind::kProblem, sizeof(ProblemPart) + problem.value.size() +
                                     problem.operation.size() + (own ? 0 : problem.file.size()));
  if (e == nullptr) return;
  ProblemPart& part = problems_.emplace_back();
  e->problem = problem.kind;
  e->own_file = own;
  if (!own) part.file = Keep(problem.file);
  e->line = problem.line;
  e->text = Keep(problem.value);
  e->stop = problem.stop;
  part.operation = Keep(problem.operation);
  part.code = problem.code;
  part.other_line = problem.other_line;
}

void ScanRecord::Unwritten(ProblemKind kind) {
  if (Entry* e = Add(Kind::kUnwritten, 0)) e->problem = kind;
}

void ScanRecord::FarUrl(std::string_view url, std::uint32_t line) {
  if (!keep_far_urls_) {
    Add(Kind::kFarUrl, 0);
  } else if (Entry* e = Add(Kind::kFarUrl, url.size())) {
    e->text = Keep(url);
    e->line = line;
  }
}

void ScanRecord::Note(std::string_view text, bool stop) {
  if (Entry* e = Add(Kind::kNote, text.size())) {
    e->text = Keep(text);
    e->stop = stop;
  }
}

void ScanRecord::Trace(std::string_view text) {
  if (Entry* e = Add(Kind::kTrace, text.size())) e->text = Keep(text);
}

void ScanRecord::FileRead() {
  Add(Kind::kFileRead, 0);
}

void ScanRecord::TagTooWide(std::string_view name, std::uint32_t line) {
  if (Entry* e = Add(Kind::kTagTooWide, name.size())) {
    e->own_file = name == name_;
    if (!e->own_file) e->text = Keep(name);
    e->line = line;
  }
  throw TagTooWideUnwind{};
}

bool ScanRecord::ScanInto(const Options& options, scan::BlockSource& file, std::size_t max_bytes) {
  max_bytes_ = max_bytes;
  scanned_ = true;
  keep_far_urls_ = options.CheckFarUrls;
  scan::FileScan file_scan{options, *this, name_, LinkPrefix, CRD};
  thread_local Lists gathered;
  gathered.links.Clear();
  gathered.anchors.Clear();
  into_ = &gathered;
  // The record is dropped when memory runs out; the lists of the thread stay its own.
  struct Back {
    ScanRecord& record;
    ~Back() { record.into_ = &record.lists_; }
  } back{*this};
  try {
    ScanFile(file_scan, file);
  } catch (const TagTooWideUnwind&) {
  }
  if (!too_big_) {
    // A list made at its size is three blocks of the heap, whatever it holds.
    constexpr std::size_t kBlocksOfAList = 3 * 32;
    if (!gathered.links.empty()) Room(kBlocksOfAList);
    if (!gathered.anchors.empty()) Room(kBlocksOfAList);
    lists_.links.Append(gathered.links);
    lists_.anchors.Append(gathered.anchors);
  }
  return !too_big_;
}

void ScanRecord::Replay(scan::ScanReport& report) const {
  std::size_t link = 0;
  std::size_t anchor = 0;
  ReplayEntries(
      report,
      [&](std::size_t links, std::size_t anchors) {
        for (; link < links; ++link) report.Link(lists_.links[link]);
        for (; anchor < anchors; ++anchor) report.Anchor(lists_.anchors[anchor]);
      },
      lists_.links.size(), lists_.anchors.size());
}

void ScanRecord::ReplayInto(scan::RunReport& report) {
  const std::size_t links = lists_.links.size();
  const std::size_t anchors = lists_.anchors.size();
  report.Adopt(std::move(lists_.links), std::move(lists_.anchors));
  lists_ = Lists();
  // Counted as the scan met them: a run that ends at a problem line (its output fails, say)
  // counts what the scan had counted there.
  std::size_t link = 0;
  std::size_t anchor = 0;
  ReplayEntries(
      report,
      [&](std::size_t up_to_link, std::size_t up_to_anchor) {
        report.Seen(static_cast<std::uint32_t>(up_to_link - link),
                    static_cast<std::uint32_t>(up_to_anchor - anchor));
        link = up_to_link;
        anchor = up_to_anchor;
      },
      links, anchors);
}

template <typename ListsUpTo>
void ScanRecord::ReplayEntries(scan::ScanReport& report, ListsUpTo lists_up_to, std::size_t links,
                               std::size_t anchors) const {
  // Each entry's counts are at most the lists' sizes, and grow from one entry to the next.
  const auto up_to = [&](std::size_t l, std::size_t a) {
    lists_up_to(std::min(l, links), std::min(a, anchors));
  };
  auto part = problems_.begin();
  for (const Entry& e : entries_) {
    up_to(e.links_before, e.anchors_before);
    switch (e.kind) {
      case Kind::kProblem: {
        const ProblemPart& p = *part++;
        report.Problem({.kind = e.problem,
                        .file = e.own_file ? std::string_view(name_) : View(p.file),
                        .line = e.line,
                        .value = View(e.text),
                        .stop = e.stop,
                        .operation = View(p.operation),
                        .code = p.code,
                        .other_line = p.other_line});
        break;
      }
      case Kind::kUnwritten:
        report.Unwritten(e.problem);
        break;
      case Kind::kFarUrl:
        report.FarUrl(View(e.text), e.line);
        break;
      case Kind::kNote:
        report.Note(View(e.text), e.stop);
        break;
      case Kind::kTrace:
        report.Trace(View(e.text));
        break;
      case Kind::kFileRead:
        report.FileRead();
        break;
      case Kind::kTagTooWide:
        report.TagTooWide(e.own_file ? std::string_view(name_) : View(e.text), e.line);
    }
  }
  up_to(links, anchors);
}

// --- ReadAhead ---

ReadAhead::Task::Task(std::string_view name, std::string_view LinkPrefix, std::string_view CRD)
    : name_size(static_cast<std::uint32_t>(name.size())),
      prefix_size(static_cast<std::uint32_t>(LinkPrefix.size())),
      crd_size(static_cast<std::uint32_t>(CRD.size())),
      crd_in_name(name.starts_with(CRD)) {
  const std::size_t size = name.size() + LinkPrefix.size() + (crd_in_name ? 0 : CRD.size());
  text = std::make_unique_for_overwrite<char[]>(size);
  char* at = std::copy(name.begin(), name.end(), text.get());
  at = std::copy(LinkPrefix.begin(), LinkPrefix.end(), at);
  if (!crd_in_name) std::copy(CRD.begin(), CRD.end(), at);
}

ReadAhead::ReadAhead(unsigned workers, const lfn::FileLayer& walk_files, Console& console,
                     std::size_t max_waiting_bytes)
    : max_waiting_bytes_(max_waiting_bytes), service_choice_(walk_files.ServiceChoice()) {
  options_ = std::make_shared<const Options>();
  ShareOneHeapUnderALimit();
  // Each worker holds one descriptor at most; those the walk needs are never theirs.
  const unsigned wanted =
      WorkersInMemory(WorkerDescriptors(std::max(workers, 1u), kWalkDescriptors));
  threads_.reserve(wanted);
  // Each worker reads through services and a file layer of its own, set as the walk's are.
  for (unsigned i = 0; i < wanted; ++i) {
    std::unique_ptr<platform::DosServices> own = walk_files.services().ForAnotherThread();
    if (own == nullptr) break;
    auto files = std::make_unique<lfn::FileLayer>(*own, console);
    files->ChooseServicesAs(walk_files);
    layers_.push_back({std::move(own), std::move(files)});
  }
  for (unsigned i = 0; i < layers_.size(); ++i) {
    // A system that gives no more threads (a limit on processes or on the address space) leaves
    // the work to those that started, or to the walk alone.
    auto thread = std::make_unique<WorkerThread>();
    if (!thread->Start(&ReadAhead::WorkOn, this)) break;
    threads_.push_back(std::move(thread));
  }
}

ReadAhead::~ReadAhead() {
  Stop();
}

ReadAhead::WalkLock::WalkLock(ReadAhead& a) : ahead_(a), lock_(a.mutex_, std::defer_lock) {
  Lock();
  ahead_.walk_lock_ = this;
}

void ReadAhead::WalkLock::Lock() {
  ahead_.walk_locking_.store(true, std::memory_order_relaxed);
  lock_.LockSoon(kTriesBeforeSleeping, Pause);
  ahead_.walk_locking_.store(false, std::memory_order_relaxed);
}

// The analysis knows the lock as held only in the calls that took it; this one lets it go from
// Stop, which the end of the program calls from the middle of such a call.
void ReadAhead::WalkLock::UnlockAtTheEnd() NO_THREAD_SAFETY_ANALYSIS {
  lock_.unlock();
}

namespace {
// The read-ahead that gives way when memory runs out on the walk, the walk's thread and the
// new-handler that was set before: the new-handler is one for the process.
// Workers read them too, when memory runs out on them.
std::atomic<ReadAhead*> giving_way{nullptr};
std::atomic<std::thread::id> giving_way_thread;
std::atomic<std::new_handler> before_giving_way{nullptr};
}  // namespace

void ReadAhead::GiveWayWhenMemoryRunsOut() {
  if (threads_.empty()) return;
  giving_way_thread = std::this_thread::get_id();
  before_giving_way = std::get_new_handler();
  giving_way = this;
  std::set_new_handler(&ReadAhead::OnShortage);
}

void ReadAhead::OnShortage() {
  ReadAhead* ahead = giving_way.load();
  if (ahead != nullptr && std::this_thread::get_id() == giving_way_thread && ahead->inside_ == 0) {
    // Stop frees what the workers read and puts the handler back; the allocation is then tried
    // again, with the memory the walk alone would have had.
    ahead->Stop();
    return;
  }
  if (ahead != nullptr && std::this_thread::get_id() == giving_way_thread) {
    // In a call of this class, which gives up and stops the workers (Guarded).
    throw std::bad_alloc();
  }
  if (const std::new_handler before = before_giving_way.load(); before != nullptr) {
    before();
  } else {
    throw std::bad_alloc();
  }
}

void ReadAhead::Stop() {
  if (giving_way.load() == this) {
    giving_way = nullptr;
    if (std::get_new_handler() == &ReadAhead::OnShortage) std::set_new_handler(before_giving_way);
  }
  if (walk_lock_ != nullptr && walk_lock_->owns_lock()) {
    // The end of the program has come while the walk holds the lock (memory ran out there): the
    // walk never goes on from that point, and the workers need the lock to stop.
    stopping_ = true;
    walk_lock_->UnlockAtTheEnd();
    walk_lock_ = nullptr;
  } else {
    MutexLock lock(mutex_);
    stopping_ = true;
  }
  work_.notify_all();
  for (std::unique_ptr<WorkerThread>& t : threads_) t->Join();
  // Freeing takes no memory: the workers' part of it may be what the walk is short of.
  std::vector<std::unique_ptr<WorkerThread>>().swap(threads_);
  MutexLock lock(mutex_);
  stack_.clear();
  asked_.Free();
  waiting_bytes_ = 0;
  DropArrivedLocked();
  ready_.Free();
  {
    LockGuard arrived(arrived_lock_);
    std::vector<Ready::Slot>().swap(arrived_);
  }
  std::vector<Ready::Slot>().swap(arrivals_);
  std::vector<TaskPtr>().swap(taken_);
  std::vector<std::unique_ptr<ScanRecord>>().swap(spares_);
  std::vector<std::unique_ptr<ScanRecord>>().swap(returned_);
  spares_bytes_ = 0;
}

void ReadAhead::Written(std::string_view name) {
  return Guarded([&]() -> void {
    if (threads_.empty()) return;
    platform::FileIdentity id;
    if (!platform::IdentifyName(name, id)) return;
    const std::pair<std::uint32_t, std::uint64_t> file{id.volume, id.index};
    if (std::find(written_.begin(), written_.end(), file) == written_.end()) {
      written_.push_back(file);
    }
  });
}

bool ReadAhead::IsWritten(const lfn::FileIdentity& identity) const {
  for (const auto& [volume, index] : written_) {
    if (identity.volume == volume && identity.index == index) return true;
  }
  return false;
}

void ReadAhead::Begin(const Options& options, Registry& registry) {
  return Guarded([&]() -> void {
    WalkLock lock(*this);
    registry_ = &registry;
    // With the same options the count limit, once reached, stays reached: the count is the run's.
    if (options == *options_) return;
    ++pass_;
    options_ = std::make_shared<const Options>(options);
    enough_ = false;
    CancelLocked();
  });
}

bool ReadAhead::EnoughForWalk() const NO_THREAD_SAFETY_ANALYSIS {
  // Only the walk writes it, so the walk sees its own last write without the lock.
  return enough_;
}

void ReadAhead::Enough() {
  if (threads_.empty() || EnoughForWalk()) return;
  Inside inside(*this);
  WalkLock lock(*this);
  // What is asked for already is still opened, for the walk's look at the names it reaches
  // without reading them; nothing more is asked for.
  enough_ = true;
}

void ReadAhead::CancelLocked() {
  for (TaskPtr& task : stack_) task->state = State::kCancelled;
  stack_.clear();
  asked_.ForEachTask([](Task& task) {
    if (task.state == State::kRunning) task.state = State::kCancelled;
  });
  asked_.Clear();
  waiting_bytes_ = 0;
  DropArrivedLocked();
  work_.notify_all();
}

void ReadAhead::DropArrivedLocked() {
  {
    LockGuard arrived(arrived_lock_);
    arrived_.clear();
  }
  ready_.Clear();
  taken_.clear();
  taken_bytes_ = 0;
}

bool ReadAhead::Askable(std::string_view name) {
  if (name.empty() || name.ends_with('/')) return false;
  const std::size_t slash = name.rfind('/');
  return IsHtmlName(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

bool ReadAhead::Candidate(std::string_view name, std::string_view CRD, Wanted& wanted) {
  if (!Askable(name)) return false;
  wanted.name.assign(name);
  wanted.CRD.assign(CRD);
  wanted.hash = HashOf(name);
  return true;
}

std::uint64_t ReadAhead::HashOf(std::string_view name) {
  return KeyedHash(name);
}

ReadAhead::Asked::Slot& ReadAhead::Asked::Insert(std::uint64_t hash, bool& before) {
  if (hash == 0) hash = 1;
  bool added = false;
  Slot& slot = slots_.FindOrAdd(
      Home(hash), [&](const Slot& s) { return s.hash == hash; }, added);
  before = !added;
  if (added) slot.hash = hash;
  return slot;
}

ReadAhead::Asked::Slot* ReadAhead::Asked::Find(std::uint64_t hash) {
  if (hash == 0) hash = 1;
  return slots_.Find(Home(hash), [&](const Slot& s) { return s.hash == hash; });
}

std::size_t ReadAhead::Successors(const RefList& links, std::string_view CRD,
                                  std::vector<Wanted>& wanted) {
  thread_local Resolution resolved;
  // A file part met before in the file names what it named then, which was asked for then: a
  // page of thousands of links to a few pages resolves each of those once.
  // The table stays small enough for the cache; once it is half full, the file parts not in it
  // are resolved as they come.
  constexpr std::size_t kMaxSlots = 4096;
  thread_local std::vector<std::string_view> seen;
  const std::size_t slots = std::min(kMaxSlots, std::bit_ceil(2 * links.size() + 2));
  seen.assign(slots, std::string_view());
  std::size_t kept = 0;
  std::size_t count = 0;
  for (const RefEntry& link : links) {
    const std::string_view text = link.text;
    // A NUL in a link is the /M reading's (a classic one from "%00" names no file): what is read
    // ahead is only a hint either way.
    const std::string_view filePart =
        scan::SplitLink(text, text.find('\0') != std::string_view::npos).filePart;
    if (filePart.empty()) continue;
    bool before = false;
    for (std::size_t i = KeyedHash(filePart) & (slots - 1);; i = (i + 1) & (slots - 1)) {
      if (seen[i].empty()) {
        if (2 * kept < slots) {
          seen[i] = filePart;
          ++kept;
        }
        break;
      }
      if (seen[i] == filePart) {
        before = true;
        break;
      }
    }
    if (before) continue;
    ResolveName(CRD, filePart, resolved);
    // A climb out and back in is folded by the walk against the working directory, which only
    // the walk may ask for: such a name is left to it.
    if (ClimbsOut(resolved)) continue;
    if (count == wanted.size()) wanted.emplace_back();
    if (Candidate(resolved.name, resolved.crd, wanted[count])) ++count;
  }
  return count;
}

void ReadAhead::Want(std::string_view name, std::string_view LinkPrefix, std::string_view CRD,
                     std::uint32_t depth) {
  std::vector<Wanted> wanted(1);
  if (!Candidate(name, CRD, wanted[0])) return;
  Guarded([&] {
    WalkLock lock(*this);
    QueueLocked(wanted, 1, LinkPrefix, depth, false);
  });
}

void ReadAhead::WantLinks(const RefList& links, std::string_view LinkPrefix, std::string_view CRD,
                          std::uint32_t depth) {
  if (threads_.empty() || links.empty() || lean_.load(std::memory_order_relaxed)) return;
  // Only the walk's own memory is taken until the lock: memory that runs out there may still be
  // given back by the workers.
  std::vector<Wanted> wanted;
  const std::size_t count = Successors(links, CRD, wanted);
  Guarded([&] {
    WalkLock lock(*this);
    QueueLocked(wanted, count, LinkPrefix, depth + 1, false);
  });
}

void ReadAhead::QueueLocked(std::vector<Wanted>& wanted, std::size_t count,
                            std::string_view LinkPrefix, std::uint32_t depth, bool worker) {
  if (stopping_ || enough_ || threads_.empty() || depth >= options_->SeekDepth) return;
  std::size_t queued = 0;
  // The table is far bigger than the cache, and the lock is held while it is looked in: the
  // looks of all the names miss the cache at once rather than one after the other.
  for (std::size_t i = 0; i < count; ++i) asked_.Warm(wanted[i].hash);
  // The first on top: the walk goes down the first link first. Most links name what was asked
  // for before, so the path to open is made only for a name that is new.
  for (std::size_t i = count; i-- > 0;) {
    Wanted& one = wanted[i];
    bool before;
    Asked::Slot& slot = asked_.Insert(one.hash, before);
    one.queued = slot.task.get();
    one.fresh = false;
    if (before) continue;
    if (!Openable(one.name)) continue;
    one.fresh = true;
    auto task = std::make_shared<Task>(one.name, LinkPrefix, one.CRD);
    task->depth = depth;
    task->pass = pass_;
    task->hash = one.hash;
    slot.task = task;
    ++task->stacked;
    stack_.push_back(std::move(task));
    ++queued;
  }
  // The walk goes down the first link it has not followed before, most often the first of the
  // file's that no worker has begun on. Asked for before, from wherever it was first seen, it
  // lies buried under what was asked for since; it goes on top once more, so that the workers
  // follow the chain of first links as the walk will.
  for (std::size_t i = 0; i < count; ++i) {
    if (wanted[i].fresh) break;
    Task* task = wanted[i].queued;
    if (task == nullptr || task->state != State::kQueued) continue;
    const Asked::Slot* slot = asked_.Find(task->hash);
    if (slot == nullptr || slot->task.get() != task) break;
    ++task->stacked;
    stack_.push_back(slot->task);
    ++queued;
    break;
  }
  while (stack_.size() > kMaxRequests) {
    // A task on the stack twice stays where it was put last.
    const TaskPtr bottom = std::move(stack_.front());
    stack_.pop_front();
    if (--bottom->stacked > 0) continue;
    if (bottom->state == State::kQueued) bottom->state = State::kCancelled;
    if (Asked::Slot* slot = asked_.Find(bottom->hash); slot && slot->task == bottom) {
      slot->task.reset();
    }
  }
  // As many wake as there is new work for; a wake with nothing to do costs two switches. A worker
  // that queues takes the top task itself, at once: on a chain of pages, where each file names
  // the next, it goes down the chain alone, and no file waits for a worker to wake.
  const std::size_t others = worker && queued > 0 ? queued - 1 : queued;
  for (unsigned i = 0; i < std::min<std::size_t>(others, idle_); ++i) work_.notify_one();
}

std::unique_ptr<ScanRecord> ReadAhead::Take(std::string_view name, std::string_view LinkPrefix,
                                            std::string_view CRD) {
  return Guarded([&]() -> std::unique_ptr<ScanRecord> {
    if (threads_.empty() || EnoughForWalk() || Lean()) return nullptr;
    std::unique_ptr<ScanRecord> record = TakeAny(name);
    if (record != nullptr && (!record->Complete() || record->start_prefix() != LinkPrefix ||
                              record->start_crd() != CRD)) {
      Recycle(std::move(record));
    }
    return record;
  });
}

std::unique_ptr<ScanRecord> ReadAhead::TakeOpened(std::string_view name) {
  return Guarded([&]() -> std::unique_ptr<ScanRecord> {
    if (threads_.empty() || !Askable(name)) return nullptr;
    return TakeAny(name);
  });
}

std::unique_ptr<ScanRecord> ReadAhead::TakeAny(std::string_view name) {
  std::unique_ptr<ScanRecord> record = TakeAnyOfAnyFile(name);
  // What the run writes changes as it goes on: the walk reads it itself.
  if (record != nullptr && IsWritten(record->identity)) Recycle(std::move(record));
  return record;
}

std::unique_ptr<ScanRecord> ReadAhead::TakeAnyOfAnyFile(std::string_view name) {
  const std::uint64_t hash = HashOf(name);
  std::unique_ptr<ScanRecord> ready;
  if (TakeReady(name, hash, ready)) return ready;
  // Freed, if at all, once the lock is let go.
  std::vector<std::unique_ptr<ScanRecord>> unused;
  std::vector<TaskPtr> forgotten;
  WalkLock walk(*this);
  ReturnSparesLocked(unused);
  ForgetTakenLocked(forgotten);
  bool before;
  Asked::Slot& slot = asked_.Insert(hash, before);
  if (slot.task == nullptr || slot.task->name() != name) return nullptr;  // or another of its hash
  const TaskPtr task = std::move(slot.task);
  if (task->state == State::kQueued) {
    // Not begun: the walk is as quick reading it itself as waiting for a worker to start.
    task->state = State::kCancelled;
    return nullptr;
  }
  if (task->state == State::kRunning) {
    ++waits_;
    // A worker on it is most often near its end: looking for a while costs less than sleeping
    // and being woken, which on a site of a link a page would be most of what a file takes.
    walk.Unlock();
    const auto until = std::chrono::steady_clock::now() + kLookBeforeSleeping;
    while (task->state.load(std::memory_order_relaxed) == State::kRunning &&
           std::chrono::steady_clock::now() < until) {
      for (int i = 0; i < 32; ++i) Pause();
    }
    walk.Lock();
  }
  walk_waiting_ = true;
  done_.wait(walk.native(), [&] { return task->state != State::kRunning; });
  walk_waiting_ = false;
  if (task->state == State::kDone) {
    // Done since the walk last looked: what arrived of it is no longer of use.
    TakeArrivals();
    ready_.Take(hash);
  }
  if (task->state != State::kDone || task->record == nullptr) return nullptr;
  std::unique_ptr<ScanRecord> record = std::move(task->record);
  Release(record->bytes());
  task->state = State::kCancelled;
  return record;
}

bool ReadAhead::TakeReady(std::string_view name, std::uint64_t hash,
                          std::unique_ptr<ScanRecord>& record) {
  TakeArrivals();
  TaskPtr task = ready_.Take(hash);
  if (task == nullptr) return false;
  if (task->name() != name) {
    // Another name of the hash, which the lock's side turns away as it should.
    ready_.Put({hash, std::move(task)});
    return false;
  }
  // Only the walk changes a task done, and what it takes or drops leaves ready_ then.
  if (task->state.load(std::memory_order_relaxed) != State::kDone) return false;
  // Done, and only the walk touches a task done: the lock's side learns of it later.
  task->state = State::kCancelled;
  record = std::move(task->record);
  if (record != nullptr) taken_bytes_ += record->bytes();
  taken_.push_back(std::move(task));
  if (taken_.size() >= kTakenBeforeTelling) {
    std::vector<TaskPtr> forgotten;
    WalkLock lock(*this);
    ForgetTakenLocked(forgotten);
  }
  return true;
}

void ReadAhead::TakeArrivals() {
  {
    LockGuard arrived(arrived_lock_);
    arrivals_.swap(arrived_);
  }
  for (Ready::Slot& slot : arrivals_) ready_.Put(std::move(slot));
  arrivals_.clear();
}

void ReadAhead::ForgetTakenLocked(std::vector<TaskPtr>& forgotten) {
  for (const TaskPtr& task : taken_) {
    if (Asked::Slot* slot = asked_.Find(task->hash); slot && slot->task == task) {
      slot->task.reset();
    }
  }
  Release(taken_bytes_);
  taken_bytes_ = 0;
  forgotten.swap(taken_);
}

void ReadAhead::Ready::Put(Slot put) {
  bool added = false;
  Slot& slot = slots_.FindOrAdd(
      Home(put.hash), [&](const Slot& s) { return s.hash == put.hash; }, added);
  slot = std::move(put);
}

ReadAhead::TaskPtr ReadAhead::Ready::Take(std::uint64_t hash) {
  Slot* slot = slots_.Find(Home(hash), [&](const Slot& s) { return s.hash == hash; });
  if (slot == nullptr) return nullptr;
  TaskPtr task = std::move(slot->task);
  // Those after it that it kept from their home move back, so that no look stops short of them.
  slots_.Erase(*slot);
  return task;
}

bool ReadAhead::Lean() {
  if (lean_left_ > 0) {
    if (--lean_left_ == 0) lean_.store(false, std::memory_order_relaxed);
    return true;
  }
  if (++takes_ < kTakesMeasured) return false;
  if (waits_ >= kWaitsForLean) {
    lean_left_ = kLeanFiles;
    lean_.store(true, std::memory_order_relaxed);
  }
  takes_ = waits_ = 0;
  return false;
}

void ReadAhead::Recycle(std::unique_ptr<ScanRecord> record) {
  return Guarded([&]() -> void {
    if (record == nullptr || threads_.empty() || record->capacity() > kMaxSpareBytes) return;
    // Handed over at the next Take, under the lock it takes anyway.
    returned_.push_back(std::move(record));
  });
}

void ReadAhead::ReturnSparesLocked(std::vector<std::unique_ptr<ScanRecord>>& unused) {
  for (std::unique_ptr<ScanRecord>& record : returned_) {
    const std::size_t bytes = record->capacity();
    if (spares_bytes_ + bytes > kMaxSparesBytes) {
      unused.push_back(std::move(record));
      continue;
    }
    spares_bytes_ += bytes;
    spares_.push_back(std::move(record));
  }
  returned_.clear();
}

void ReadAhead::Drop(std::string_view name) {
  return Guarded([&]() -> void {
    // Most names the walk reaches and does not read are no pages: never asked for, nothing to drop.
    if (threads_.empty() || !Askable(name)) return;
    const std::uint64_t hash = HashOf(name);
    std::unique_ptr<ScanRecord> record;
    if (TakeReady(name, hash, record)) {
      Recycle(std::move(record));
      return;
    }
    {
      std::vector<TaskPtr> forgotten;
      WalkLock lock(*this);
      ForgetTakenLocked(forgotten);
      bool before;
      Asked::Slot& slot = asked_.Insert(hash, before);
      if (slot.task == nullptr || slot.task->name() != name) return;
      const TaskPtr task = std::move(slot.task);
      if (task->state == State::kDone) {
        TakeArrivals();
        ready_.Take(hash);
        if (task->record != nullptr) Release(task->record->bytes());
      }
      // A worker still on it sees the state and keeps nothing.
      task->state = State::kCancelled;
      record = std::move(task->record);
    }
    Recycle(std::move(record));
  });
}

void ReadAhead::Settle() {
  Inside inside(*this);
  std::vector<TaskPtr> forgotten;
  WalkLock walk(*this);
  ForgetTakenLocked(forgotten);
  walk_waiting_ = true;
  done_.wait(walk.native(), [&]() REQUIRES(mutex_) {
    return threads_.empty() ||
           ((stack_.empty() || waiting_bytes_ >= max_waiting_bytes_) && running_ == 0);
  });
  walk_waiting_ = false;
}

void ReadAhead::Release(std::size_t bytes) {
  const bool full = waiting_bytes_ >= max_waiting_bytes_;
  waiting_bytes_ -= std::min(waiting_bytes_, bytes);
  // One worker starts on the room; it wakes the next when there is room and work left for it.
  if (full && waiting_bytes_ < max_waiting_bytes_ && idle_ > 0) {
    room_wake_ = true;
    work_.notify_one();
  }
}

void ReadAhead::Work() {
  lfn::FileLayer& files = *layers_[next_layer_.fetch_add(1)].files;
  // Kept from one file to the next, so that finding the successors takes no allocation once
  // they have grown.
  std::vector<Wanted> next;
  std::string prefix;
  MutexLock lock(mutex_);
  for (;;) {
    // The walk may be waiting for the workers to be done (Settle), or for this one.
    if (walk_waiting_) done_.notify_one();
    ++idle_;
    work_.wait(lock.native(), [&]() REQUIRES(mutex_) {
      return stopping_ || (!stack_.empty() && waiting_bytes_ < max_waiting_bytes_);
    });
    --idle_;
    if (stopping_) return;
    TaskPtr task = std::move(stack_.back());
    stack_.pop_back();
    --task->stacked;
    if (room_wake_) {
      // Woken for room that the walk made: the next one is woken while there is room and work.
      room_wake_ = false;
      if (!stack_.empty() && waiting_bytes_ < max_waiting_bytes_ && idle_ > 0) {
        room_wake_ = true;
        work_.notify_one();
      }
    }
    if (task->state != State::kQueued) continue;
    task->state = State::kRunning;
    ++running_;
    const std::shared_ptr<const Options> options = options_;
    Registry* const registry = registry_;
    const bool scan = !enough_;
    std::unique_ptr<ScanRecord> spare;
    if (!spares_.empty()) {
      spare = std::move(spares_.back());
      spares_.pop_back();
      spares_bytes_ -= std::min(spares_bytes_, spare->capacity());
    }
    lock.unlock();
    // What a page of very many links needed is not kept for the rest of the run.
    if (next.size() > kKeptSuccessors) {
      std::vector<Wanted>().swap(next);
    }
    std::unique_ptr<ScanRecord> record;
    std::size_t next_count = 0;
    try {
      record = Read(*task, *options, std::move(spare), scan, files);
      // Each link comes to the walk with its target's node (unless the file's links resolve
      // from somewhere the walk alone knows).
      if (record != nullptr && record->scanned() && names_targets_) {
        record->targets.Fill(record->links(), record->LinkPrefix, record->CRD, *options, *registry);
      }
      // The successors are found before the record is handed over: once it is, the walk may take
      // and free it at any time.
      if (record != nullptr && scan && task->depth + 1 < options->SeekDepth &&
          !lean_.load(std::memory_order_relaxed)) {
        next_count = Successors(record->links(), record->CRD, next);
        prefix.assign(record->LinkPrefix);
      }
    } catch (const std::bad_alloc&) {
      // The walk reads the file itself, and meets the shortage where the run would have.
      record.reset();
      next_count = 0;
    }
    // The walk is what every worker waits for in the end: it goes first.
    for (int i = 0; i < kYieldToWalk && walk_locking_.load(std::memory_order_relaxed); ++i) {
      Pause();
    }
    lock.LockSoon(kTriesBeforeSleeping, Pause);
    --running_;
    if (task->state == State::kRunning && task->pass == pass_) {
      task->state = State::kDone;
      if (record != nullptr) waiting_bytes_ += record->bytes();
      task->record = std::move(record);
      // Memory that runs out here costs what is read ahead, never the task's state: a task done
      // that has not arrived the walk finds under the lock, and a name asked for whose task
      // could not be made the walk reads itself.
      try {
        {
          LockGuard arrived(arrived_lock_);
          arrived_.push_back({task->hash, task});
        }
        QueueLocked(next, next_count, prefix, task->depth + 1, true);
      } catch (const std::bad_alloc&) {
      }
    } else if (task->state == State::kRunning) {
      // Of a pass gone by.
      task->state = State::kCancelled;
    }
  }
}

std::unique_ptr<ScanRecord> ReadAhead::Read(const Task& task, const Options& options,
                                            std::unique_ptr<ScanRecord> spare, bool scan,
                                            lfn::FileLayer& files) {
  std::unique_ptr<ScanRecord> record;
  if (spare != nullptr) {
    record = std::move(spare);
    record->Reset(task.name(), task.LinkPrefix(), task.CRD());
  } else {
    record = std::make_unique<ScanRecord>(std::string(task.name()), std::string(task.LinkPrefix()),
                                          std::string(task.CRD()));
  }
  // The calls the walk would make, in its order, through services of this thread's own.
  ProbeFacts& facts = record->facts;
  std::string device_free;
  const std::string_view probe_name = PlatformFileName(task.name(), device_free);
  thread_local lfn::FindRecord find;
  ProbeName(files, probe_name, find, facts);
  if (facts.find_error != 0 || facts.IsDirectory()) return record;
  thread_local lfn::BinaryFile file;
  files.AssignBinary(file, probe_name);
  files.OpenBinary(file, 1);
  facts.open_error = files.IoResult();
  if (facts.open_error != 0) return record;
  struct Closing {
    lfn::FileLayer& files;
    lfn::BinaryFile& file;
    ~Closing() {
      files.CloseBinary(file);
      files.IoResult();
    }
  } closing{files, file};
  if (!files.Identify(file, record->identity)) return nullptr;
  if (!scan) return record;
  FileBlocks blocks(files, file, &stopping_);
  // A record too big is of no use; nor is a read that a stop cut short.
  if (!record->ScanInto(options, blocks, kMaxRecordBytes) || blocks.stopped()) return nullptr;
  facts.read_error = blocks.error();
  return record;
}

// --- The setting ---

unsigned ThreadsFromSetting(std::string_view value, unsigned cores) {
  unsigned n = 0;
  const char* end = value.data() + value.size();
  auto [at, error] = std::from_chars(value.data(), end, n);
  if (!value.empty() && error == std::errc() && at == end && n >= 1) return std::min(n, 64u);
  return std::clamp(cores, 1u, kMostThreadsByDefault);
}

unsigned AvailableCores() {
  return platform::AvailableCores();
}

}  // namespace webtrawl::verify
