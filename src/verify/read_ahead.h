// Reading ahead of the walk. Worker threads probe, open, read and scan the HTML files that the
// walk is about to reach, and work out the targets of their links (LinkTargets), while the walk,
// still one thread and still depth first, takes each file's record in its own order and replays
// it into the run. The report, the list file, every count and every pause come out as with one
// thread, because:
//
// - Only the walk writes, counts, pauses and makes a node known. A worker reads through DOS
//   services and a file layer of its own, which answer as the walk's do (ForAnotherThread), and
//   makes the calls the walk would make of the name, in the walk's order (verify/probe.h): the
//   search, the open, the reads, the close. What they gave (ProbeFacts) comes with the record,
//   and the walk takes it in place of its own calls, for a file read, a name not found, a folder
//   or a file that does not open alike. Its scan reports to a ScanRecord, which keeps every call
//   of the scan in order; the walk replays the record into its own report, so the lines, counts
//   and pauses come in the order the scan made them. The links and anchors go only to the file's
//   node and to counters that only the summary shows: the walk takes them whole, as the worker
//   made them, before the rest. A file is probed and read once, by whichever thread comes to it.
//   No record is handed out of a file the run writes itself (Written): what it holds changes as
//   the run goes on.
// - The targets of a file's links are interned in the registry the threads share; the walk alone
//   makes them known, in its order. Under a limit of memory the workers intern nothing (a node
//   could not be given back when the walk runs short), and the walk works the targets out itself.
// - A scan depends on the options of the root pass (they change between roots) and on the link
//   prefix and CRD the file starts with. A root pass with other options than the last drops
//   everything of the last one; a record is handed out only for the link prefix and CRD it was
//   scanned with.
// - A scan that meets a tag too wide ends the run. In a worker it cannot: the record keeps the
//   point as its last entry and the scan is unwound, so the replay ends the run at the same point.
// - Which files: the links of every scanned file name its likely successors. They are resolved
//   as the walk resolves them and put on a stack, the first link on top, so the workers follow the
//   walk's depth-first order; a file's first link that was asked for before and that no worker
//   has begun on goes on top once more, since the walk goes down it next. Names that are not
//   HTML, that are beyond the depth limit, that climb out of the working directory or that were
//   asked for before are left out. The count limit is the walk's alone: a file read beyond it is
//   simply never taken, and costs no output. Once the walk has reached it, what is asked for is
//   only probed and opened, and the record of that (TakeOpened) serves the walk's look at the
//   names it reaches without reading them.
// - Memory: records waiting to be taken hold at most the cap given (kMaxWaitingBytes); a worker
//   waits before it starts on another file while they are full, and drops a record that would
//   grow beyond kMaxRecordBytes by itself. Memory that runs out in a worker drops that file's
//   record, or leaves names it would have asked for unasked: it reads less ahead. Memory that
//   runs out in the walk, once GiveWayWhenMemoryRunsOut is called, first stops the workers and
//   frees all that was read ahead, and the walk goes on alone. A finished record reaches the
//   walk through a hand-over of its own, held for a push or a swap, so that the walk does not
//   queue for the lock the workers share; the walk tells them what it took every few dozen
//   records, and the room those free comes back to them then.
// - What the process may have: workers run on stacks of their own size (read_ahead_thread.h);
//   under a limit of memory every thread allocates from the one heap; under a limit of
//   descriptors only as many workers start as may hold one open each beside what the walk keeps
//   for itself (none when that leaves none), so the walk's opens never fail for theirs.
// - The end: Stop (and the destructor) tell the workers to stop, at the latest at their next
//   block, and join them; the program's one end calls it before it exits, from wherever the walk
//   stands: in the middle of a call here too, with the lock held.
#ifndef WEBTRAWL_VERIFY_READ_AHEAD_H_
#define WEBTRAWL_VERIFY_READ_AHEAD_H_

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "common/file_node.h"
#include "common/open_table.h"
#include "common/options.h"
#include "common/ref_list.h"
#include "common/spin_lock.h"
#include "common/thread_annotations.h"
#include "lfn/file_layer.h"
#include "lfn/files.h"
#include "scan/block_source.h"
#include "scan/run_report.h"
#include "scan/scan_report.h"
#include "verify/link_targets.h"
#include "verify/probe.h"
#include "verify/read_ahead_thread.h"
#include "verify/registry.h"

namespace webtrawl::verify {

// Everything a scan reported, in order, with what it starts from and what it leaves.
class ScanRecord final : public scan::ScanReport {
 public:
  // The file `name`, scanned from the link prefix and CRD given.
  ScanRecord(std::string name, std::string link_prefix, std::string crd);
  ScanRecord(const ScanRecord&) = delete;
  ScanRecord& operator=(const ScanRecord&) = delete;

  void Link(RefEntry link) override;
  void Anchor(RefEntry anchor) override;
  void Problem(const webtrawl::Problem& problem) override;
  void Unwritten(ProblemKind kind) override;
  // Keeps the URL and its line only when the scan's options check far URLs (or for calls made
  // outside ScanInto); otherwise replays an empty URL on line 0, which the run only counts.
  void FarUrl(std::string_view url, std::uint32_t line) override;
  void Note(std::string_view text, bool stop) override;
  void Trace(std::string_view text) override;
  void FileRead() override;
  // Kept as the last entry; then unwinds the scan back to ScanInto, which returns.
  [[noreturn]] void TagTooWide(std::string_view name, std::uint32_t line) override;

  // Calls `report` as the scan called this record, in the same order (but for the links and
  // anchors between two other calls, which come links first); a tag too wide ends the run there,
  // as it did not in the worker.
  void Replay(scan::ScanReport& report) const;
  // The same for the run's report, which is given the links and anchors whole
  // (RunReport::Adopt) before the other calls, and counts them (RunReport::Seen) where the scan
  // met them: the walk copies none of them. Leaves the record without links and anchors.
  void ReplayInto(scan::RunReport& report);

  // Makes this an empty record of the file `name`, scanned from the link prefix and CRD given,
  // keeping the memory it has: records are used again, so that a file read ahead costs no
  // allocation once the workers have records enough.
  void Reset(std::string_view name, std::string_view link_prefix, std::string_view crd);

  // The scan of `file` into this record (through the one routine that scans for the checker),
  // starting from the link prefix and CRD given at construction; afterwards LinkPrefix and CRD
  // hold what its BASE tags left. False when the record grew beyond `max_bytes` (it is then of no
  // use). A tag too wide returns true.
  bool ScanInto(const Options& options, scan::BlockSource& file, std::size_t max_bytes);
  // Whether ScanInto was made: a record of a file only opened holds nothing else.
  bool scanned() const { return scanned_; }

  const std::string& name() const { return name_; }
  const std::string& start_prefix() const { return start_prefix_; }
  const std::string& start_crd() const { return start_crd_; }
  std::string LinkPrefix;
  std::string CRD;
  // The links recorded, in order, as the walk verifies them.
  const RefList& links() const { return lists_.links; }
  // About what the record holds on the heap.
  std::size_t bytes() const { return bytes_; }
  // What it has taken from the heap, used or not.
  std::size_t capacity() const {
    return entries_.capacity() * sizeof(Entry) + problems_.capacity() * sizeof(ProblemPart) +
           chars_.capacity() + name_.capacity();
  }
  // The file the worker read: compared with what the walk opens.
  lfn::FileIdentity identity;
  // The nodes its links reach.
  LinkTargets targets;
  // What the worker's calls found of the file, as the walk's own would have: when the file was
  // found, opened and read, the rest of the record holds its scan (scanned()).
  ProbeFacts facts;
  // Whether the record holds all that the walk reads of the file: its scan, or what made it no
  // file to read.
  bool Complete() const {
    return scanned_ || facts.find_error != 0 || facts.IsDirectory() || facts.open_error != 0;
  }

 private:
  enum class Kind : std::uint8_t {
    kProblem,
    kUnwritten,
    kFarUrl,
    kNote,
    kTrace,
    kFileRead,
    kTagTooWide
  };
  // A piece of chars_.
  struct Text {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
  };
  // Every call but for the links and anchors, which are in lists_; what only a
  // problem has lies in problems_, one for each kProblem entry, in the same order.
  struct Entry {
    Kind kind = Kind::kProblem;
    ProblemKind problem = ProblemKind::kNot83;
    bool stop = false;
    bool own_file = true;  // a problem's or a tag too wide's file is `name_`
    std::uint32_t line = 0;
    Text text;  // the value, note, trace, or the file of a tag too wide
    // The links and anchors recorded before it.
    std::uint32_t links_before = 0;
    std::uint32_t anchors_before = 0;
  };
  struct ProblemPart {
    std::uint32_t other_line = 0;
    int code = 0;
    Text file;  // when it is not `name_`
    Text operation;
  };
  // Null when the record has grown too big; then nothing more is kept.
  Entry* Add(Kind kind, std::size_t chars);
  // Whether `bytes` more keep the record within its bound.
  bool Room(std::size_t bytes);
  // The calls of entries_, each after `lists_up_to(l, a)` for the `l` links and `a` anchors of
  // the `links` and `anchors` recorded that came before it; at the end `lists_up_to(links,
  // anchors)`.
  template <typename ListsUpTo>
  void ReplayEntries(scan::ScanReport& report, ListsUpTo lists_up_to, std::size_t links,
                     std::size_t anchors) const;
  Text Keep(std::string_view text);
  std::string_view View(Text text) const {
    return std::string_view(chars_).substr(text.at, text.size);
  }

  std::string name_;
  std::string start_prefix_;
  std::string start_crd_;
  std::vector<Entry> entries_;
  std::vector<ProblemPart> problems_;
  struct Lists {
    RefList links;
    RefList anchors;
  };
  // A scan (ScanInto) gathers into lists of its thread, which keep their storage from file to
  // file, and makes them here at their size, so that the walk takes them for the file's node as
  // they are; calls from elsewhere gather here.
  Lists lists_;
  Lists* into_ = &lists_;
  bool keep_far_urls_ = true;
  // Every text of the entries, one after the other: a record is a few blocks of memory, however
  // many links it holds.
  std::string chars_;
  std::size_t bytes_ = 0;
  std::size_t max_bytes_ = 0;
  bool too_big_ = false;
  bool scanned_ = false;
};

// The scan the checker makes of a file, in one place for the walk and the workers.
void ScanFile(scan::FileScan& scan, scan::BlockSource& file);

class ReadAhead {
 public:
  static constexpr std::size_t kMaxWaitingBytes = std::size_t{64} << 20;
  static constexpr std::size_t kMaxRecordBytes = std::size_t{16} << 20;
  static constexpr std::size_t kMaxRequests = std::size_t{1} << 18;

  // The descriptors the walk keeps for itself beside the workers': the list file, the file it
  // reads, a search, and room to spare.
  static constexpr unsigned kWalkDescriptors = 16;

  // Starts `workers` threads (at least 1; fewer when the system gives no more, or descriptors
  // for no more: perhaps none). Records waiting to be taken hold at most `max_waiting_bytes`.
  // Each worker reads through services of its own that the walk's make (ForAnotherThread), in a
  // file layer that calls them as `walk_files` does; where they make none, no worker starts.
  // `console` serves the workers' file layers, which write nothing.
  ReadAhead(unsigned workers, const lfn::FileLayer& walk_files, Console& console,
            std::size_t max_waiting_bytes = kMaxWaitingBytes);
  // Whether what the workers found is what `walk_files` would find: its layer calls the services
  // as it did when the workers' layers were made after it. A layer that fell back to a short-name
  // service since (a platform that failed a long-name one) would go another way.
  bool CallsAsTheWalk(const lfn::FileLayer& walk_files) const {
    return walk_files.ServiceChoice() == service_choice_;
  }
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  // The threads that did start.
  unsigned workers() const { return static_cast<unsigned>(threads_.size()); }

  // A root pass with `options` begins. When they are not those of the last pass, whatever it
  // asked for or left is dropped; when they are, what was read stands (the registry lives on
  // from one root to the next, and a name is reached for the first time only once).
  // With NamesTargets(), the workers work out the targets of the links of what they read in
  // `registry`, which must then be shared (Registry(true)) and outlive them.
  void Begin(const Options& options, Registry& registry);
  // Whether the workers name the files that links reach (LinkTargets). Not under a limit of
  // memory: a node they made could not be given back when the walk runs short, and the run would
  // end for want of memory sooner than on one thread.
  bool NamesTargets() const { return names_targets_; }

  // Asks for the file `name` (resolved; not a directory), reached through `depth` links, to be
  // scanned from `LinkPrefix` and `CRD`. Ignored when the name was asked for or taken before in
  // this pass, is not HTML or lies beyond the depth limit.
  void Want(std::string_view name, std::string_view LinkPrefix, std::string_view CRD,
            std::uint32_t depth);
  // Asks for the targets of `links`, the links of a file at `depth` (links followed to reach it)
  // whose scan left `LinkPrefix` and `CRD`, first link first.
  void WantLinks(const RefList& links, std::string_view LinkPrefix, std::string_view CRD,
                 std::uint32_t depth);

  // The walk reaches the new name `name` and reads it from `LinkPrefix` and `CRD`: the record of
  // its scan when a worker made one from that same start (waiting for a worker that is on it),
  // else null, and the walk reads it itself. Either way the name is not asked for again.
  std::unique_ptr<ScanRecord> Take(std::string_view name, std::string_view LinkPrefix,
                                   std::string_view CRD);
  // Gives back a record the walk has replayed, to be used again. Takes no lock: only the thread
  // that calls Take may call it.
  void Recycle(std::unique_ptr<ScanRecord> record);

  // The walk reaches the new name `name` and does not read it: its record, if any, is dropped,
  // and it is not asked for again. Never waits.
  void Drop(std::string_view name);
  // The walk reaches the new name `name` and opens it without reading it: the record of a
  // worker's open of it (scanned or not, from whatever start: only its identity and stat serve),
  // waiting for a worker that is on it; else null. Either way it is not asked for again.
  std::unique_ptr<ScanRecord> TakeOpened(std::string_view name);

  // The walk reads no more files in this pass (the count limit is reached): nothing more is
  // asked for or scanned until a pass with other options; what was asked for is only opened,
  // for TakeOpened, and what was read stays for it.
  void Enough();

  // Waits until the workers have done all they can: nothing is queued (or there is no room for
  // more) and none is reading. For tests, which must know what has been read.
  void Settle();

  // Stops and joins the workers and frees what they read; afterwards every call answers as if
  // nothing were read ahead. Safe from the program's end wherever the walk stands (in a call of
  // this class that holds its lock, say, where memory ran out); so it is not marked
  // EXCLUDES(mutex_), though every other caller calls it without the lock.
  void Stop();

  // The file `name` (a name of the run, as the walk opens it) is one the run writes, such as the
  // list file: no record of it, or of a file it is a link to, is handed out from now on.
  void Written(std::string_view name);

  // From here on, memory that runs out on this thread (the walk's) stops the workers and frees
  // all that was read ahead: outside a call of this class the allocation is then tried again;
  // in one, the call gives up and answers as if nothing were read ahead. Once nothing is left to
  // free, the new-handler set before (which ends the run) is called. One ReadAhead of the
  // process at a time; Stop puts the handler back.
  void GiveWayWhenMemoryRunsOut();

 private:
  enum class State : std::uint8_t { kQueued, kRunning, kDone, kCancelled };
  // A name asked for. Its texts are one block of memory, the CRD none when it begins the name
  // (as it does for every name resolved from a link): at the most there are kMaxRequests of
  // them, so each is kept small. The path to open is made by the worker that reads it.
  struct Task {
    Task(std::string_view name, std::string_view LinkPrefix, std::string_view CRD);
    std::string_view name() const { return {text.get(), name_size}; }
    std::string_view LinkPrefix() const { return {text.get() + name_size, prefix_size}; }
    std::string_view CRD() const {
      return crd_in_name ? std::string_view(text.get(), crd_size)
                         : std::string_view(text.get() + name_size + prefix_size, crd_size);
    }

    std::unique_ptr<char[]> text;
    std::uint32_t name_size = 0;
    std::uint32_t prefix_size = 0;
    std::uint32_t crd_size = 0;
    std::uint32_t depth = 0;
    std::uint64_t hash = 0;
    std::uint64_t pass = 0;
    std::uint32_t stacked = 0;  // how many times it stands on stack_
    // Changed under the lock; read without it only by the walk looking whether a worker is done.
    std::atomic<State> state = State::kQueued;
    bool crd_in_name = false;
    std::unique_ptr<ScanRecord> record;  // kDone: the scan, or null when the file was not read
  };
  using TaskPtr = std::shared_ptr<Task>;

  // A name worth reading ahead, with the name's hash.
  struct Wanted {
    std::string name;
    std::string CRD;
    std::uint64_t hash = 0;
    // Set by QueueLocked: queued there, or the task it had before (null: none).
    bool fresh = false;
    Task* queued = nullptr;
  };
  // The names asked for, by their hashes, each with its task from when it is queued until the walk
  // takes or drops it: open addressing in a table of a power of two slots, at most half full, so
  // that the many links to a name already asked for are turned away under the lock in a probe or
  // two, and the walk finds its task in the same probe, with no allocation. Two names of one hash
  // are taken for one, and the second is not read ahead: the walk then reads it itself.
  class Asked {
   public:
    struct Slot {
      std::uint64_t hash = 0;  // 0 is an empty slot; a hash of 0 is kept as 1
      TaskPtr task;
      bool Used() const { return hash != 0; }
      std::uint64_t Hash() const { return Home(hash); }
    };
    // The slot of `hash`, with `before` telling whether it was there; valid until the next
    // Insert.
    Slot& Insert(std::uint64_t hash, bool& before);
    // The slot of `hash`, or null.
    Slot* Find(std::uint64_t hash);
    // Asks for the home slot of `hash` to be brought into the cache ahead of an Insert or Find.
    void Warm(std::uint64_t hash) const { slots_.Warm(Home(hash == 0 ? 1 : hash)); }
    void Clear() { slots_.Clear(); }
    // Clears and gives back the memory.
    void Free() { slots_.Free(); }
    template <typename F>
    void ForEachTask(F f) {
      slots_.ForEach([&](Slot& slot) {
        if (slot.task != nullptr) f(*slot.task);
      });
    }

   private:
    // The low bits of a string hash may be weak; the high ones are folded in.
    static std::uint64_t Home(std::uint64_t hash) { return hash ^ (hash >> 29); }
    OpenTable<Slot, 1024> slots_;
  };
  // The tasks done and not yet taken, as the walk has seen them arrive: only the walk looks in
  // it, so it takes no lock. Open addressing by the name's hash, at most half full; a task taken
  // leaves no mark (those after it move back), so the table stays the size of what waits.
  class Ready {
   public:
    // The hash is kept beside the task, so that neither the walk's taking in of what arrived nor
    // a look passing other slots touches their tasks, which the workers wrote from other cores.
    struct Slot {
      std::uint64_t hash = 0;
      TaskPtr task;  // null: empty
      bool Used() const { return task != nullptr; }
      std::uint64_t Hash() const { return Home(hash); }
    };
    void Put(Slot slot);
    // The task of `hash`, taken out; null when there is none.
    TaskPtr Take(std::uint64_t hash);
    void Clear() { slots_.Clear(); }
    void Free() { slots_.Free(); }

   private:
    // The low bits of a string hash may be weak; the high ones are folded in.
    static std::uint64_t Home(std::uint64_t hash) { return hash ^ (hash >> 29); }
    OpenTable<Slot, 256> slots_;
  };
  static std::uint64_t HashOf(std::string_view name);
  // Whether `name` is one that may be read ahead at all: a file, not a directory, named as HTML.
  static bool Askable(std::string_view name);
  // What of `name` is worth reading ahead (HTML, not a directory), or false. Needs no lock.
  static bool Candidate(std::string_view name, std::string_view CRD, Wanted& wanted);
  // The candidates among the targets of `links`, resolved from `CRD`, in order: the first of
  // `wanted`, whose other elements are left as they were (their memory is used again), and
  // their number. Needs no lock.
  static std::size_t Successors(const RefList& links, std::string_view CRD,
                                std::vector<Wanted>& wanted);

  static void WorkOn(void* self) { static_cast<ReadAhead*>(self)->Work(); }
  void Work();
  // The new-handler of GiveWayWhenMemoryRunsOut.
  static void OnShortage();
  // The walk's hold on mutex_, which Stop knows of: the end may come while the walk holds it.
  class SCOPED_CAPABILITY WalkLock {
   public:
    explicit WalkLock(ReadAhead& ahead) ACQUIRE(ahead.mutex_);
    ~WalkLock() RELEASE() { ahead_.walk_lock_ = nullptr; }
    // The walk's way to take the lock again: workers about to take it let the walk go first.
    void Lock() ACQUIRE();
    void Unlock() RELEASE() { lock_.unlock(); }
    // What the walk waits on done_ with.
    std::unique_lock<std::mutex>& native() { return lock_.native(); }
    // Stop's, at the end of the program: whether the walk holds the lock, and letting it go.
    bool owns_lock() const { return lock_.owns_lock(); }
    void UnlockAtTheEnd();

   private:
    ReadAhead& ahead_;
    MutexLock lock_;
  };
  // The walk is in a call of this class while one of these lives: memory that runs out then is
  // not given back by stopping the workers, since the call goes on with what they share.
  struct Inside {
    explicit Inside(ReadAhead& a) : ahead(a) { ++ahead.inside_; }
    ~Inside() { --ahead.inside_; }
    ReadAhead& ahead;
  };
  // Runs `body`, a call of the walk's, Inside. Memory that runs out in it (which the new-handler
  // of GiveWayWhenMemoryRunsOut turns into std::bad_alloc there) stops the read-ahead, which
  // frees all that was read, and the call answers as if nothing were read ahead: whatever the
  // body left half done is dropped whole.
  template <typename F>
  auto Guarded(F body) -> decltype(body()) {
    using Result = decltype(body());
    {
      Inside inside(*this);
      try {
        return body();
      } catch (const std::bad_alloc&) {
      }
    }
    Stop();
    if constexpr (!std::is_void_v<Result>) return Result{};
  }
  // Whether `identity` is of a file the run writes.
  bool IsWritten(const lfn::FileIdentity& identity) const;
  // Probes, opens, reads and scans `task`'s file through `files` into `spare` (or a new record
  // when null), or, unless `scan`, only probes and opens it, as the walk would; null when the
  // record would be of no use (too big, cut short by a stop).
  std::unique_ptr<ScanRecord> Read(const Task& task, const Options& options,
                                   std::unique_ptr<ScanRecord> spare, bool scan,
                                   lfn::FileLayer& files);
  // Take's and TakeOpened's: the record of `name`, whatever its start, waiting for a worker
  // that is on it; null when there is none or it is not begun. The name is not asked for again.
  // Never a record of a file the run writes.
  std::unique_ptr<ScanRecord> TakeAny(std::string_view name);
  // TakeAny's, of whatever file.
  std::unique_ptr<ScanRecord> TakeAnyOfAnyFile(std::string_view name) EXCLUDES(mutex_);
  // With mutex_ held: queues those of the first `count` of `wanted` not asked for before and
  // with a path to open, the first on top; `worker` when the caller is a worker, which goes on
  // to the top task itself.
  void QueueLocked(std::vector<Wanted>& wanted, std::size_t count, std::string_view LinkPrefix,
                   std::uint32_t depth, bool worker) REQUIRES(mutex_);
  // With mutex_ held: the records given back since the last call become spares, as far as there
  // is room; those beyond it go to `unused`, to be freed without the lock.
  void ReturnSparesLocked(std::vector<std::unique_ptr<ScanRecord>>& unused) REQUIRES(mutex_);
  // With mutex_ held: every task of the pass is dropped.
  void CancelLocked() REQUIRES(mutex_);
  // The walk's, with mutex_ held: what has arrived or was taken is dropped with the pass.
  void DropArrivedLocked() REQUIRES(mutex_) EXCLUDES(arrived_lock_);
  // The walk's: the record of `name` (hash `hash`) when a worker is done with it and it has
  // arrived, taken without mutex_; false when it has not, and the walk asks under mutex_.
  bool TakeReady(std::string_view name, std::uint64_t hash, std::unique_ptr<ScanRecord>& record)
      EXCLUDES(mutex_);
  // The walk's: what has arrived goes to ready_.
  void TakeArrivals() EXCLUDES(arrived_lock_);
  // The walk's, with mutex_ held: what it took without the lock leaves the names asked for and
  // the waiting records; the tasks go to `forgotten`, to be freed without the lock.
  void ForgetTakenLocked(std::vector<TaskPtr>& forgotten) REQUIRES(mutex_);
  // With mutex_ held: records of `bytes` leave the waiting ones.
  void Release(std::size_t bytes) REQUIRES(mutex_);

  Mutex mutex_;
  // Set while the walk holds mutex_ through a WalkLock.
  WalkLock* walk_lock_ = nullptr;
  // The walk's: how deep it is in calls of this class.
  int inside_ = 0;
  // The walk's: the volume and index of each file the run writes.
  std::vector<std::pair<std::uint32_t, std::uint64_t>> written_;
  const std::size_t max_waiting_bytes_;
  std::condition_variable work_;  // a task is queued, room is free, or the workers are to stop
  std::condition_variable done_;  // a task is done
  std::atomic<bool> stopping_ = false;
  std::atomic<bool> walk_locking_ = false;  // the walk is taking the lock
  std::uint64_t pass_ GUARDED_BY(mutex_) = 0;
  // Set by Enough, cleared by a pass with other options; written only by the walk, under the
  // lock, so the walk reads it without (EnoughForWalk).
  bool enough_ GUARDED_BY(mutex_) = false;
  bool EnoughForWalk() const;
  std::shared_ptr<const Options> options_ GUARDED_BY(mutex_);
  Registry* registry_ GUARDED_BY(mutex_) = nullptr;
  // Where nothing can be read ahead (a chain of pages, each linking to the next), the walk would
  // only wait for each file in turn, which costs more than reading it: when the walk waited for
  // nearly every file of the last kTakesMeasured, it reads the next kLeanFiles itself, with no
  // worker reading or asking for anything (lean_), then looks again. The walk's alone but for
  // lean_, which the workers read.
  static constexpr std::uint32_t kTakesMeasured = 64;
  static constexpr std::uint32_t kWaitsForLean = 56;
  static constexpr std::uint32_t kLeanFiles = 4096;
  bool Lean();
  std::atomic<bool> lean_{false};
  std::uint32_t takes_ = 0;
  std::uint32_t waits_ = 0;
  std::uint32_t lean_left_ = 0;
  // The workers' services and file layers, one each, taken in turn as they start; made before
  // any worker starts and not changed after.
  struct Layer {
    std::unique_ptr<platform::DosServices> services;
    std::unique_ptr<lfn::FileLayer> files;
  };
  std::vector<Layer> layers_;
  std::uint64_t service_choice_ = 0;
  std::atomic<std::size_t> next_layer_{0};
  const bool names_targets_ = !MemoryIsLimited();
  std::deque<TaskPtr> stack_ GUARDED_BY(mutex_);  // the back is the top
  Asked asked_ GUARDED_BY(mutex_);
  std::size_t waiting_bytes_ GUARDED_BY(mutex_) = 0;
  // Records given back, to be used again: none that grew big, and at most kMaxSparesBytes of
  // them, enough for the records that wait to be taken in the usual run.
  std::vector<std::unique_ptr<ScanRecord>> spares_ GUARDED_BY(mutex_);
  std::vector<std::unique_ptr<ScanRecord>> returned_;  // by Recycle, not yet spares; the walk's
  std::size_t spares_bytes_ GUARDED_BY(mutex_) = 0;
  static constexpr std::size_t kMaxSpareBytes = std::size_t{1} << 20;
  // The successors a worker keeps room for from one file to the next.
  static constexpr std::size_t kKeptSuccessors = 4096;
  static constexpr std::size_t kMaxSparesBytes = std::size_t{16} << 20;
  unsigned idle_ GUARDED_BY(mutex_) = 0;          // workers waiting on work_
  unsigned running_ GUARDED_BY(mutex_) = 0;       // workers reading
  bool walk_waiting_ GUARDED_BY(mutex_) = false;  // the walk waits on done_
  // A worker is woken for room the walk made, and passes it on.
  bool room_wake_ GUARDED_BY(mutex_) = false;
  // Tasks done since the walk last looked, each once, under arrived_lock_, which is held for a
  // push or a swap only: a worker hands over a task done, the walk takes what has come, and
  // neither ever sleeps on it nor wakes the other.
  SpinLock arrived_lock_;
  std::vector<Ready::Slot> arrived_ GUARDED_BY(arrived_lock_);
  // The walk's alone: what has arrived, the vector it swaps with arrived_, and what it took
  // without mutex_ (with the bytes of their records) that mutex_'s side has still to forget.
  Ready ready_;
  std::vector<Ready::Slot> arrivals_;
  std::vector<TaskPtr> taken_;
  std::size_t taken_bytes_ = 0;
  // How many the walk takes without mutex_ before it tells: the room the records free is given
  // back to the workers at the latest then.
  static constexpr std::size_t kTakenBeforeTelling = 64;
  // Made by the constructor and emptied by Stop once the workers are joined: it never changes
  // while a worker runs, so it needs no lock.
  std::vector<std::unique_ptr<WorkerThread>> threads_;
};

// The number of threads the setting `value` of WEBTRAWL_THREADS asks for: a whole number from 1
// up (at most 64); empty or anything else gives `cores`, at most kMostThreadsByDefault, at least 1.
inline constexpr unsigned kMostThreadsByDefault = 16;
unsigned ThreadsFromSetting(std::string_view value, unsigned cores);
// The cores this process may run on.
unsigned AvailableCores();

}  // namespace webtrawl::verify

#endif  // WEBTRAWL_VERIFY_READ_AHEAD_H_
