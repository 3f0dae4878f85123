/*
 * Keeps earlier answers in one SQLite table keyed by URL. Opening makes the folders and the file,
 * sets the lock wait, asks for WAL mode and the table, and prepares the one lookup statement that
 * later finds use again. A lookup may leave that statement open on its row, so writing resets it
 * before it begins a transaction. Failures come back as a warning text with false or null, and a
 * failed write is rolled back whole.
 */
#include "external/network/module.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace webtrawl::external {
namespace {

// Store fills this table by position, so the order of the columns here must match its bind
// numbers. Only anchors may be NULL among the columns after the key.
constexpr char kSchema[] =
    "CREATE TABLE IF NOT EXISTS far_answers ("
    " url TEXT PRIMARY KEY, status INTEGER NOT NULL, final_url TEXT NOT NULL,"
    " redirects INTEGER NOT NULL, permanent INTEGER NOT NULL, html INTEGER NOT NULL,"
    " checked_at INTEGER NOT NULL, etag TEXT NOT NULL, last_modified TEXT NOT NULL,"
    " anchors TEXT)";

// Call this before anything else uses the connection, since SQLite keeps only the latest error.
// The handle is null when SQLite could not allocate one.
std::string Failure(sqlite3* db, const std::string& what) {
  return what + ": " + (db != nullptr ? sqlite3_errmsg(db) : "out of memory");
}

// Makes the folders above the file, as far as they are missing, for the user alone.
void MakeFolders(const std::string& path) {
  // For "/a/b/f.sqlite" this makes "/a", then "/a/b"; starting at 1 skips the root's slash.
  // Results are ignored because an existing folder fails too, and a folder that is really missing
  // makes the open fail next.
  for (std::size_t slash = path.find('/', 1); slash != std::string::npos;
       slash = path.find('/', slash + 1)) {
    ::mkdir(path.substr(0, slash).c_str(), 0700);
  }
}

// Copies the text, as SQLite's pointer lasts only until the statement is stepped or reset. NULL
// becomes an empty string.
std::string Column(sqlite3_stmt* st, int i) {
  const unsigned char* text = sqlite3_column_text(st, i);
  return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

// Owns the connection and the lookup statement; a copy would release both twice, so copying is
// deleted.
class SqliteCache final : public AnswerCache {
 public:
  explicit SqliteCache(sqlite3* db) : db_(db) {}
  ~SqliteCache() override;
  SqliteCache(const SqliteCache&) = delete;
  SqliteCache& operator=(const SqliteCache&) = delete;
  bool Find(const std::string& url, std::optional<CachedAnswer>& answer,
            std::string& warning) override;
  bool Store(const std::vector<std::pair<std::string, CachedAnswer>>& answers,
             std::string& warning) override;

  sqlite3* db_;
  sqlite3_stmt* find_ = nullptr;
};

}  // namespace

std::unique_ptr<AnswerCache> OpenAnswerCache(const std::string& path, std::uint32_t lock_ms,
                                             std::string& warning) {
  MakeFolders(path);
  sqlite3* db = nullptr;
  // NOMUTEX leaves out SQLite's own locking of the connection, so one cache must not be used by
  // two threads at once.
  const int opened = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (opened != SQLITE_OK) {
    warning = Failure(db, "cannot open");
    // A failed open can still leave a handle to close; closing null does nothing.
    sqlite3_close(db);
    return nullptr;
  }
  // Set before the first statement, so that the ones below also wait for another run's lock.
  sqlite3_busy_timeout(db, static_cast<int>(lock_ms));
  // A read-only file stays useful for reading: WAL mode and the table are only asked for where
  // they can be had, and the first failure to write is the warning.
  char* message = nullptr;
  // SQLite reads the file lazily, so one that is no database is found out here and not at the
  // open. The second statement is skipped when the first fails, which leaves a single message to
  // free.
  if (sqlite3_exec(db, "PRAGMA journal_mode=WAL", nullptr, nullptr, &message) != SQLITE_OK ||
      sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
    warning = std::string("cannot use it: ") + (message != nullptr ? message : "unknown error");
    sqlite3_free(message);
    sqlite3_close(db);
    return nullptr;
  }
  auto cache = std::make_unique<SqliteCache>(db);
  if (sqlite3_prepare_v2(db,
                         "SELECT status, final_url, redirects, permanent, html, checked_at, etag,"
                         " last_modified, anchors FROM far_answers WHERE url = ?",
                         -1, &cache->find_, nullptr) != SQLITE_OK) {
    warning = Failure(db, "cannot read it");
    // The cache already owns the connection, so its destructor closes it.
    return nullptr;
  }
  return cache;
}

SqliteCache::~SqliteCache() {
  // The statement goes first: sqlite3_close refuses a connection that still has one.
  sqlite3_finalize(find_);
  sqlite3_close(db_);
}

bool SqliteCache::Find(const std::string& url, std::optional<CachedAnswer>& answer,
                       std::string& warning) {
  answer.reset();
  // After a row was found the statement is still active, and binding to it would fail.
  sqlite3_reset(find_);
  sqlite3_bind_text(find_, 1, url.data(), static_cast<int>(url.size()), SQLITE_TRANSIENT);
  const int step = sqlite3_step(find_);
  // No row is a success with an empty answer; false is kept for a failed read.
  if (step == SQLITE_DONE) return true;
  if (step != SQLITE_ROW) {
    warning = Failure(db_, "cannot read it");
    return false;
  }
  CachedAnswer a;
  a.status = sqlite3_column_int(find_, 0);
  a.final_url = Column(find_, 1);
  a.redirects = static_cast<std::uint32_t>(sqlite3_column_int(find_, 2));
  a.permanent = sqlite3_column_int(find_, 3) != 0;
  a.html = sqlite3_column_int(find_, 4) != 0;
  a.checked_at = sqlite3_column_int64(find_, 5);
  a.etag = Column(find_, 6);
  a.last_modified = Column(find_, 7);
  // NULL means the page was not read for its anchors, an empty text that it was read and had none.
  if (sqlite3_column_type(find_, 8) != SQLITE_NULL) a.anchors = Column(find_, 8);
  answer = std::move(a);
  return true;
}

bool SqliteCache::Store(const std::vector<std::pair<std::string, CachedAnswer>>& answers,
                        std::string& warning) {
  if (answers.empty()) return true;
  // A lookup left on its row holds an old read snapshot, from which SQLite may refuse to start
  // writing.
  sqlite3_reset(find_);
  // IMMEDIATE takes the write lock now, so the wait for another run happens before any row is
  // written.
  if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) != SQLITE_OK) {
    warning = Failure(db_, "cannot write it");
    return false;
  }
  sqlite3_stmt* put = nullptr;
  bool ok =
      sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO far_answers VALUES (?,?,?,?,?,?,?,?,?,?)", -1,
                         &put, nullptr) == SQLITE_OK;
  for (std::size_t i = 0; ok && i < answers.size(); ++i) {
    const auto& [url, a] = answers[i];
    sqlite3_reset(put);
    // STATIC spares a copy: the answers outlive the statement, which is finalized before this
    // returns.
    sqlite3_bind_text(put, 1, url.data(), static_cast<int>(url.size()), SQLITE_STATIC);
    sqlite3_bind_int(put, 2, a.status);
    sqlite3_bind_text(put, 3, a.final_url.data(), static_cast<int>(a.final_url.size()),
                      SQLITE_STATIC);
    sqlite3_bind_int(put, 4, static_cast<int>(a.redirects));
    sqlite3_bind_int(put, 5, a.permanent ? 1 : 0);
    sqlite3_bind_int(put, 6, a.html ? 1 : 0);
    sqlite3_bind_int64(put, 7, a.checked_at);
    sqlite3_bind_text(put, 8, a.etag.data(), static_cast<int>(a.etag.size()), SQLITE_STATIC);
    sqlite3_bind_text(put, 9, a.last_modified.data(), static_cast<int>(a.last_modified.size()),
                      SQLITE_STATIC);
    if (a.anchors) {
      sqlite3_bind_text(put, 10, a.anchors->data(), static_cast<int>(a.anchors->size()),
                        SQLITE_STATIC);
    } else {
      sqlite3_bind_null(put, 10);
    }
    ok = sqlite3_step(put) == SQLITE_DONE;
  }
  sqlite3_finalize(put);
  if (ok) ok = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
  if (!ok) {
    // The message is taken before ROLLBACK, which would replace it. The rollback also ends a
    // transaction whose COMMIT failed.
    warning = Failure(db_, "cannot write it");
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  return ok;
}

}  // namespace webtrawl::external
