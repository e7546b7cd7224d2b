#include "engine/prefs/preference_store.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>
#include <utility>

#include <unistd.h>
#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

#include <SDL.h>
#include <fmt/format.h>
#include <sqlite3.h>

namespace engine {

namespace {

namespace fs = std::filesystem;

// "CHMP": marks a database as ours, so a foreign SQLite file is recognised.
constexpr int kApplicationId = 0x43484D50;
constexpr int kSchemaVersion = 1;
constexpr int kBusyTimeoutMs = 2000;

constexpr const char* kCreateSchema =
    "CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, value NOT NULL) WITHOUT ROWID";

// Finalises its statement; the store keeps one of each kind for the run.
class Statement {
 public:
  Statement() = default;
  Statement(sqlite3* db, const char* sql) {
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(Statement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
  Statement& operator=(Statement&& other) noexcept {
    std::swap(stmt_, other.stmt_);
    return *this;
  }
  sqlite3_stmt* get() const { return stmt_; }
  explicit operator bool() const { return stmt_ != nullptr; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

// One use of a prepared statement: binds, steps, and resets it when it goes
// out of scope, so a statement never stays half-run (which would keep a read
// transaction open and block checkpoints).
class StatementUse {
 public:
  explicit StatementUse(const Statement& statement) : stmt_(statement.get()) {}
  ~StatementUse() {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;

  int BindText(int index, std::string_view text) {
    // A null pointer would bind SQL NULL; an empty view still means "".
    const char* data = text.data() ? text.data() : "";
    return sqlite3_bind_text64(stmt_, index, data, text.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
  }
  int BindInt(int index, std::int64_t value) { return sqlite3_bind_int64(stmt_, index, value); }
  int Step() { return sqlite3_step(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_;
};

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  const int bytes = sqlite3_column_bytes(stmt, column);
  return text ? std::string(text, static_cast<std::size_t>(bytes)) : std::string();
}

// Runs one statement that returns a single value (a pragma) and gives its text.
std::optional<std::string> QueryText(sqlite3* db, const char* sql, int* rcOut) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  std::optional<std::string> out;
  if (rc == SQLITE_OK) {
    rc = sqlite3_step(stmt);
    if (rc == SQLITE_ROW) {
      out = ColumnText(stmt, 0);
      rc = SQLITE_OK;
    } else if (rc == SQLITE_DONE) {
      rc = SQLITE_OK;
    }
  }
  sqlite3_finalize(stmt);
  if (rcOut) *rcOut = rc;
  return out;
}

// The number in a pragma's answer; 0 when there is none.
long long ParseNumber(const std::optional<std::string>& text) {
  long long value = 0;
  if (text) std::from_chars(text->data(), text->data() + text->size(), value);
  return value;
}

int Exec(sqlite3* db, const char* sql) {
  return sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

bool IsDamageCode(int rc) {
  const int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT || primary == SQLITE_FORMAT;
}

std::string DescribeError(sqlite3* db, int rc) {
  const char* message = db ? sqlite3_errmsg(db) : nullptr;
  if (message && *message && std::string_view(message) != "not an error") return message;
  return sqlite3_errstr(rc);
}

std::string TimeStamp(const LocalDateTime& t) {
  return fmt::format("{:04}{:02}{:02}-{:02}{:02}{:02}", t.year, t.month, t.day, t.hour, t.minute,
                     t.second);
}

std::string_view KindName(PreferenceKind kind) {
  switch (kind) {
    case PreferenceKind::Int:
      return "an integer";
    case PreferenceKind::String:
      return "a string";
    case PreferenceKind::Unknown:
      return "a value of another kind";
    case PreferenceKind::None:
      break;
  }
  return "nothing";
}

PreferenceKind KindOfColumn(sqlite3_stmt* stmt, int column) {
  switch (sqlite3_column_type(stmt, column)) {
    case SQLITE_INTEGER: {
      const std::int64_t v = sqlite3_column_int64(stmt, column);
      return (v >= INT_MIN && v <= INT_MAX) ? PreferenceKind::Int : PreferenceKind::Unknown;
    }
    case SQLITE_TEXT:
      return PreferenceKind::String;
    default:
      return PreferenceKind::Unknown;
  }
}

enum class OpenOutcome { Ok, Damaged, Unavailable };

struct OpenResult {
  OpenOutcome outcome = OpenOutcome::Ok;
  std::string reason;
  // The file is ours and can be read but not written (a read-only file or
  // folder): the run goes on in memory from a copy of it.
  bool readableCopy = false;
  // Nothing there yet (no file, or an empty one): a fresh install, not a fault.
  bool nothingStored = false;
};

// Where a value of one kind overwritten by the other kind is kept, with the
// time it was replaced, so that no write loses what was stored before.
constexpr const char* kCreateReplaced =
    "CREATE TABLE IF NOT EXISTS prefs_replaced "
    "(key TEXT NOT NULL, value, replaced_at TEXT NOT NULL)";
constexpr const char* kKeepReplaced =
    "INSERT INTO prefs_replaced (key, value, replaced_at) "
    "SELECT key, value, datetime('now') FROM prefs WHERE key = ?1";

// One accepted write waiting for the disk. kind None is a deletion.
struct PendingWrite {
  PreferenceKind kind = PreferenceKind::None;
  std::int64_t intValue = 0;
  std::string text;
  std::uint64_t serial = 0;  // order of acceptance; the newest write to a key wins
};
using WriteList = std::vector<std::pair<std::string, PendingWrite>>;

// Puts write into list, replacing an earlier write to the same key.
void Coalesce(WriteList& list, std::string key, PendingWrite write) {
  for (auto& entry : list) {
    if (entry.first == key) {
      entry.second = std::move(write);
      return;
    }
  }
  list.emplace_back(std::move(key), std::move(write));
}

std::string PathSuffix(const std::string& path) {
  return path.empty() ? std::string() : " (" + path + ")";
}

int StepDone(StatementUse& use) {
  const int rc = use.Step();
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

// Stores one write on db under a savepoint, so that a failure undoes this key
// only (inside a batch's transaction, or as its own transaction outside one).
// A value of the other kind under the key is copied to prefs_replaced first,
// in the same savepoint, so that nothing stored is lost. Returns the SQLite
// code; notes gets the lines to log.
int ApplyWrite(sqlite3* db, const Statement& get, const Statement& upsert, const Statement& remove,
               std::string_view key, const PendingWrite& write, const std::string& path,
               std::vector<LogMessage>& notes) {
  int rc = Exec(db, "SAVEPOINT one_write");
  if (rc != SQLITE_OK) return rc;
  PreferenceKind stored = PreferenceKind::None;
  std::string oldText;
  if (write.kind == PreferenceKind::None) {
    StatementUse use(remove);
    use.BindText(1, key);
    rc = StepDone(use);
  } else {
    {
      StatementUse use(get);
      use.BindText(1, key);
      const int found = use.Step();
      if (found == SQLITE_ROW) stored = KindOfColumn(use.get(), 0);
      if (found != SQLITE_ROW && found != SQLITE_DONE) rc = found;
    }
    if (rc == SQLITE_OK && stored != PreferenceKind::None && stored != write.kind) {
      sqlite3_stmt* quote = nullptr;
      if (sqlite3_prepare_v2(db, "SELECT quote(value) FROM prefs WHERE key = ?1", -1, &quote,
                             nullptr) == SQLITE_OK) {
        sqlite3_bind_text64(quote, 1, key.data() ? key.data() : "", key.size(), SQLITE_TRANSIENT,
                            SQLITE_UTF8);
        if (sqlite3_step(quote) == SQLITE_ROW) oldText = ColumnText(quote, 0);
      }
      sqlite3_finalize(quote);
      if (oldText.size() > 80) oldText = oldText.substr(0, 77) + "...";
      rc = Exec(db, kCreateReplaced);
      if (rc == SQLITE_OK) {
        sqlite3_stmt* keep = nullptr;
        rc = sqlite3_prepare_v2(db, kKeepReplaced, -1, &keep, nullptr);
        if (rc == SQLITE_OK) {
          sqlite3_bind_text64(keep, 1, key.data() ? key.data() : "", key.size(), SQLITE_TRANSIENT,
                              SQLITE_UTF8);
          rc = sqlite3_step(keep);
          if (rc == SQLITE_DONE) rc = SQLITE_OK;
        }
        sqlite3_finalize(keep);
      }
    }
    if (rc == SQLITE_OK) {
      StatementUse use(upsert);
      use.BindText(1, key);
      if (write.kind == PreferenceKind::Int)
        use.BindInt(2, write.intValue);
      else
        use.BindText(2, write.text);
      rc = StepDone(use);
    }
  }
  if (rc != SQLITE_OK) {
    Exec(db, "ROLLBACK TO one_write");
    Exec(db, "RELEASE one_write");
    return rc;
  }
  rc = Exec(db, "RELEASE one_write");
  if (rc == SQLITE_OK && stored != PreferenceKind::None && stored != write.kind) {
    // The read of the wrong kind was the error; this says where the value went.
    notes.push_back(
        {LogLevel::Warning,
         fmt::format("prefs: \"{}\" held {} ({}), now {}; the old value is kept in "
                     "prefs_replaced{}",
                     key, KindName(stored), oldText, KindName(write.kind), PathSuffix(path))});
  }
  return rc;
}

// The writer thread and its own connection to the file. The main thread puts
// writes into the open batch (and into the overlay that reads consult);
// EndFrame seals the batch; the thread stores each sealed batch as one
// transaction and takes its writes out of the overlay once they are on disk.
// The log is not the thread's: its lines wait in notes_ for the main thread.
class WriteBehind {
 public:
  WriteBehind(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {
    get_ = Statement(db_, "SELECT value FROM prefs WHERE key = ?1");
    upsert_ = Statement(db_,
                        "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                        "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
    remove_ = Statement(db_, "DELETE FROM prefs WHERE key = ?1");
    thread_ = std::thread([this] { Run(); });
  }
  ~WriteBehind() {
    {
      std::lock_guard lock(mutex_);
      stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
    get_ = Statement();
    upsert_ = Statement();
    remove_ = Statement();
    sqlite3_close_v2(db_);
  }
  bool Ready() const { return get_ && upsert_ && remove_; }

  void Put(std::string_view key, PendingWrite write) {
    write.serial = ++nextSerial_;
    {
      std::lock_guard lock(mutex_);
      overlay_.insert_or_assign(std::string(key), write);
    }
    Coalesce(open_, std::string(key), std::move(write));
  }

  std::optional<PendingWrite> Find(std::string_view key) const {
    std::lock_guard lock(mutex_);
    auto it = overlay_.find(key);
    if (it == overlay_.end()) return std::nullopt;
    return it->second;
  }

  // Applies the writes not yet on disk to a sorted list of stored keys.
  void Overlay(std::vector<std::string>& keys) const {
    std::lock_guard lock(mutex_);
    std::set<std::string> all(keys.begin(), keys.end());
    for (const auto& [key, write] : overlay_) {
      if (write.kind == PreferenceKind::None)
        all.erase(key);
      else
        all.insert(key);
    }
    keys.assign(all.begin(), all.end());
  }

  void EndFrame(Log& log) {
    std::vector<LogMessage> notes;
    bool sealed = false;
    {
      // One short hold of the lock; the thread is woken after it is let go.
      std::unique_lock lock(mutex_);
      if (!open_.empty()) {
        done_.wait(lock, [&] { return finished_ == sealed_; });
        Seal();
        sealed = true;
      }
      notes.swap(notes_);
    }
    // Only a frame that saved wakes the writer: most frames save nothing.
    if (sealed) wake_.notify_one();
    for (const auto& note : notes) log.Write(note.level, note.text);
  }

  bool Flush(Log& log) {
    bool stored;
    {
      std::unique_lock lock(mutex_);
      if (!open_.empty() || unstored_ > 0) {
        Seal();
        wake_.notify_one();
      }
      done_.wait(lock, [&] { return finished_ == sealed_; });
      stored = unstored_ == 0;
    }
    DrainNotes(log);
    return stored;
  }

 private:
  // The writer is background work: woken by a frame's end, it must not take
  // the processor from the frame that woke it (it would run its transaction
  // before the frame goes on). A batch thread keeps its fair share of time but
  // never preempts on waking.
  static void KeepOffTheFrame() {
#if defined(__linux__)
    sched_param param{};
    param.sched_priority = 0;
    pthread_setschedparam(pthread_self(), SCHED_BATCH, &param);
#endif
  }

  // With the lock held: the open batch goes to the thread.
  void Seal() {
    batches_.push_back(std::move(open_));
    open_.clear();
    ++sealed_;
  }

  void DrainNotes(Log& log) {
    std::vector<LogMessage> notes;
    {
      std::lock_guard lock(mutex_);
      notes.swap(notes_);
    }
    for (const auto& note : notes) log.Write(note.level, note.text);
  }

  void Run() {
    KeepOffTheFrame();
    std::unique_lock lock(mutex_);
    for (;;) {
      wake_.wait(lock, [&] { return stop_ || !batches_.empty(); });
      if (batches_.empty()) return;
      std::deque<WriteList> batches;
      batches.swap(batches_);
      lock.unlock();
      // Writes that failed before go first, so that newer ones win.
      WriteList writes = std::move(retry_);
      retry_.clear();
      for (auto& batch : batches)
        for (auto& [key, write] : batch) Coalesce(writes, std::move(key), std::move(write));
      std::vector<LogMessage> notes;
      WriteList stored = Store(writes, notes);
      lock.lock();
      for (const auto& [key, write] : stored) {
        auto it = overlay_.find(key);
        if (it != overlay_.end() && it->second.serial == write.serial) overlay_.erase(it);
      }
      unstored_ = retry_.size();
      finished_ += batches.size();
      for (auto& note : notes) notes_.push_back(std::move(note));
      done_.notify_all();
    }
  }

  // One transaction for the writes; returns those that are on disk now and
  // keeps the others in retry_. A write that fails is left out; when its
  // failure took the whole transaction with it (a full disk may), the others
  // are stored again without it.
  WriteList Store(WriteList& writes, std::vector<LogMessage>& notes) {
    std::vector<std::pair<std::string, int>> failures;
    std::vector<bool> failed(writes.size(), false);
    std::vector<LogMessage> attemptNotes;
    int rc = SQLITE_OK;
    for (bool again = true; again;) {
      again = false;
      attemptNotes.clear();
      rc = Exec(db_, "BEGIN IMMEDIATE");
      for (std::size_t i = 0; rc == SQLITE_OK && i < writes.size(); ++i) {
        if (failed[i]) continue;
        const int one = ApplyWrite(db_, get_, upsert_, remove_, writes[i].first, writes[i].second,
                                   path_, attemptNotes);
        if (one == SQLITE_OK) continue;
        failed[i] = true;
        failures.emplace_back(writes[i].first, one);
        if (sqlite3_get_autocommit(db_)) {  // the transaction is gone
          again = true;
          break;
        }
      }
      if (again) continue;
      if (rc == SQLITE_OK) rc = Exec(db_, "COMMIT");
    }
    WriteList stored;
    if (rc != SQLITE_OK) {
      const int code = rc;
      if (!sqlite3_get_autocommit(db_)) Exec(db_, "ROLLBACK");
      for (std::size_t i = 0; i < writes.size(); ++i)
        if (!failed[i]) failures.emplace_back(writes[i].first, code);
      std::fill(failed.begin(), failed.end(), true);
    } else {
      for (auto& note : attemptNotes) notes.push_back(std::move(note));
    }
    for (std::size_t i = 0; i < writes.size(); ++i)
      (failed[i] ? retry_ : stored).push_back(std::move(writes[i]));
    for (const auto& [key, code] : failures) {
      if (!failing_.insert(key).second) continue;  // reported already
      notes.push_back({LogLevel::Error,
                       fmt::format("prefs: cannot write \"{}\": {}{}; the value is kept for this "
                                   "run and written again with the next save",
                                   key, sqlite3_errstr(code), PathSuffix(path_))});
    }
    for (const auto& entry : stored) {
      if (failing_.erase(entry.first) > 0)
        notes.push_back({LogLevel::Info, fmt::format("prefs: \"{}\" is stored now{}", entry.first,
                                                     PathSuffix(path_))});
    }
    return stored;
  }

  sqlite3* db_;
  std::string path_;
  Statement get_, upsert_, remove_;
  std::uint64_t nextSerial_ = 0;   // main thread
  WriteList open_;                 // main thread: this frame's writes
  WriteList retry_;                // writer thread: failed writes to try again
  std::set<std::string> failing_;  // writer thread: keys whose failure was logged

  mutable std::mutex mutex_;
  std::condition_variable wake_, done_;
  std::map<std::string, PendingWrite, std::less<>> overlay_;
  std::deque<WriteList> batches_;
  std::uint64_t sealed_ = 0, finished_ = 0;
  std::size_t unstored_ = 0;
  std::vector<LogMessage> notes_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace

struct PreferenceStore::Impl {
  Impl(Log& l) : log(l) {}
  ~Impl() { Close(); }

  Log& log;
  std::string path;
  std::string movedAside;
  bool readOnly = false;
  bool inMemory = false;
  sqlite3* db = nullptr;
  Statement get, upsert, remove, keys;
  // Writes to a file go through the writer thread; null for an in-memory or
  // read-only store, whose writes are done at once.
  std::unique_ptr<WriteBehind> writer;
  // Keys whose wrong-kind value was already reported; cleared when written,
  // so the log carries one error per bad key rather than one per frame.
  mutable std::set<std::string, std::less<>> reportedKeys;

  void Close() {
    if (writer) {
      writer->Flush(log);
      writer.reset();
    }
    get = Statement();
    upsert = Statement();
    remove = Statement();
    keys = Statement();
    if (db) sqlite3_close_v2(db);
    db = nullptr;
  }

  OpenResult OpenFile(const PreferenceStoreDef& def);
  OpenResult CheckAndPrepare(const PreferenceStoreDef& def);
  bool OpenMemory();
  bool CopyFrom(const std::string& file);
  // What a read through a recovered copy found.
  enum class Recovered { Copied, NothingStored, Failed };
  Recovered CopyThroughScratch(const std::string& file);
  bool Write(std::string_view key, PendingWrite write);
  void StartWriter(const PreferenceStoreDef& def);
  bool PrepareStatements();
  std::optional<std::string> MoveAside(const std::string& file, const LocalDateTime& now);

  void ReportKind(std::string_view key, PreferenceKind found, PreferenceKind wanted,
                  std::string_view defaultText) const;
  void ReportFailure(std::string_view what, std::string_view key, int rc) const;
  bool RefuseWrite(std::string_view key) const;
};

OpenResult PreferenceStore::Impl::OpenFile(const PreferenceStoreDef& def) {
  Close();
  std::error_code ec;
  const bool existed = fs::exists(def.path, ec);
  if (readOnly && !existed)
    return {OpenOutcome::Unavailable, "the file does not exist", false, true};

  const int flags = (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) |
                    SQLITE_OPEN_NOMUTEX;
  int rc = sqlite3_open_v2(def.path.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    OpenResult result{IsDamageCode(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable,
                      DescribeError(db, rc)};
    Close();
    return result;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kBusyTimeoutMs);
  OpenResult result = CheckAndPrepare(def);
  if (result.outcome != OpenOutcome::Ok) Close();
  return result;
}

OpenResult PreferenceStore::Impl::CheckAndPrepare(const PreferenceStoreDef& def) {
  // The first read of the file: random bytes fail here as "not a database".
  int rc = SQLITE_OK;
  auto appId = QueryText(db, "PRAGMA application_id", &rc);
  if (rc != SQLITE_OK) {
    return {IsDamageCode(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable,
            DescribeError(db, rc)};
  }
  // Catches truncation and overwritten pages; cheap for a store this size.
  auto check = QueryText(db, "PRAGMA quick_check", &rc);
  if (rc != SQLITE_OK) {
    return {IsDamageCode(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable,
            DescribeError(db, rc)};
  }
  if (check.value_or("") != "ok") {
    return {OpenOutcome::Damaged, "integrity check failed: " + check.value_or("no answer")};
  }
  auto tableCount =
      QueryText(db, "SELECT count(*) FROM sqlite_schema WHERE name NOT LIKE 'sqlite_%'", &rc);
  if (rc != SQLITE_OK) {
    return {IsDamageCode(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable,
            DescribeError(db, rc)};
  }
  const bool empty = tableCount.value_or("0") == "0";
  const bool ours = appId.value_or("0") == std::to_string(kApplicationId);

  if (empty && appId.value_or("0") == "0") {
    if (readOnly) return {OpenOutcome::Unavailable, "the file holds no store yet", false, true};
    // A new file (or an empty database): lay out our schema in one transaction.
    const std::string setup = fmt::format(
        "BEGIN IMMEDIATE; PRAGMA application_id = {}; PRAGMA user_version = {}; {}; COMMIT;",
        kApplicationId, kSchemaVersion, kCreateSchema);
    rc = Exec(db, setup.c_str());
    if (rc != SQLITE_OK) {
      std::string reason = "cannot create the store: " + DescribeError(db, rc);
      Exec(db, "ROLLBACK");
      return {IsDamageCode(rc) ? OpenOutcome::Damaged : OpenOutcome::Unavailable, reason};
    }
  } else if (!ours) {
    return {OpenOutcome::Damaged, "another program's database (foreign schema)"};
  } else {
    auto version = QueryText(db, "PRAGMA user_version", &rc);
    if (rc != SQLITE_OK) return {OpenOutcome::Damaged, DescribeError(db, rc)};
    if (ParseNumber(version) > kSchemaVersion) {
      // Written by a newer game: not damaged, just not ours to change.
      return {OpenOutcome::Unavailable,
              fmt::format("written by a newer version (schema {})", version.value_or("?"))};
    }
  }

  // The schema is checked before any pragma that could write to the file, so
  // a file that is not ours is moved aside exactly as it was found.
  if (!PrepareStatements()) {
    return {OpenOutcome::Damaged,
            "another program's database (foreign schema): " + std::string(sqlite3_errmsg(db))};
  }
  if (!readOnly && sqlite3_db_readonly(db, "main") == 1) {
    return {OpenOutcome::Unavailable, "the file is read-only", true};
  }
  if (!readOnly) {
    auto mode = QueryText(db, "PRAGMA journal_mode = WAL", &rc);
    if (rc != SQLITE_OK) return {OpenOutcome::Unavailable, DescribeError(db, rc), true};
    if (mode.value_or("") != "wal") {
      log.Warningf("prefs: {}: the WAL journal is not available here (journal mode {})", def.path,
                   mode.value_or("?"));
    }
    Exec(db, "PRAGMA synchronous = FULL");
    if (def.maxBytes > 0) {
      const long long pageSize =
          std::max(512LL, ParseNumber(QueryText(db, "PRAGMA page_size", nullptr)));
      const std::string sql =
          fmt::format("PRAGMA max_page_count = {}", std::max(1LL, def.maxBytes / pageSize));
      QueryText(db, sql.c_str(), nullptr);
    }
    // A write that changes nothing, to learn now (not at the first save) that
    // the file or its folder refuses writes.
    rc = Exec(db,
              "BEGIN IMMEDIATE; CREATE TABLE IF NOT EXISTS prefs_probe (x); "
              "DROP TABLE prefs_probe; COMMIT");
    if (rc != SQLITE_OK) {
      std::string reason = DescribeError(db, rc);
      Exec(db, "ROLLBACK");
      return {OpenOutcome::Unavailable, reason, true};
    }
  }
  return {};
}

bool PreferenceStore::Impl::PrepareStatements() {
  get = Statement(db, "SELECT value FROM prefs WHERE key = ?1");
  upsert = Statement(db,
                     "INSERT INTO prefs (key, value) VALUES (?1, ?2) "
                     "ON CONFLICT (key) DO UPDATE SET value = excluded.value");
  remove = Statement(db, "DELETE FROM prefs WHERE key = ?1");
  keys = Statement(db, "SELECT key FROM prefs ORDER BY key");
  return get && upsert && remove && keys;
}

bool PreferenceStore::Impl::OpenMemory() {
  Close();
  inMemory = true;
  int rc = sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc == SQLITE_OK) rc = Exec(db, kCreateSchema);
  return rc == SQLITE_OK && PrepareStatements();
}

bool PreferenceStore::Impl::CopyFrom(const std::string& file) {
  sqlite3* source = nullptr;
  bool copied = false;
  // In a read-only folder SQLite cannot make the shared-memory file a WAL
  // store needs; the file itself is then read as it stands (nothing can
  // change it, since nobody can write there).
  auto openSource = [&](const std::string& name, int extra) {
    sqlite3_close_v2(source);
    source = nullptr;
    if (sqlite3_open_v2(name.c_str(), &source, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX | extra,
                        nullptr) != SQLITE_OK)
      return false;
    return sqlite3_exec(source, "SELECT count(*) FROM prefs", nullptr, nullptr, nullptr) ==
           SQLITE_OK;
  };
  bool opened = openSource(file, 0);
  if (!opened) {
    char* uri = sqlite3_mprintf("file:%s?immutable=1", file.c_str());
    opened = uri && openSource(uri, SQLITE_OPEN_URI);
    sqlite3_free(uri);
  }
  if (opened) {
    sqlite3_stmt* rows = nullptr;
    if (sqlite3_prepare_v2(source, "SELECT key, value FROM prefs", -1, &rows, nullptr) ==
        SQLITE_OK) {
      sqlite3_stmt* insert = nullptr;
      sqlite3_prepare_v2(db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1,
                         &insert, nullptr);
      int rc = SQLITE_ROW;
      while (insert && (rc = sqlite3_step(rows)) == SQLITE_ROW) {
        sqlite3_bind_value(insert, 1, sqlite3_column_value(rows, 0));
        sqlite3_bind_value(insert, 2, sqlite3_column_value(rows, 1));
        sqlite3_step(insert);
        sqlite3_reset(insert);
      }
      copied = insert && rc == SQLITE_DONE;
      sqlite3_finalize(insert);
    }
    sqlite3_finalize(rows);
  }
  sqlite3_close_v2(source);
  return copied;
}

bool PreferenceStore::Impl::Write(std::string_view key, PendingWrite write) {
  if (RefuseWrite(key)) return false;
  if (writer) {
    writer->Put(key, std::move(write));
  } else {
    std::vector<LogMessage> notes;
    const int rc = ApplyWrite(db, get, upsert, remove, key, write, path, notes);
    for (const auto& note : notes) log.Write(note.level, note.text);
    if (rc != SQLITE_OK) {
      ReportFailure(write.kind == PreferenceKind::None ? "delete" : "write", key, rc);
      return false;
    }
  }
  if (auto it = reportedKeys.find(key); it != reportedKeys.end()) reportedKeys.erase(it);
  return true;
}

void PreferenceStore::Impl::StartWriter(const PreferenceStoreDef& def) {
  // The writer's own connection, set up as the checks above left the file:
  // full sync on every commit, the same size bound.
  sqlite3* writerDb = nullptr;
  int rc = sqlite3_open_v2(def.path.c_str(), &writerDb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                           nullptr);
  if (rc == SQLITE_OK) {
    sqlite3_extended_result_codes(writerDb, 1);
    sqlite3_busy_timeout(writerDb, kBusyTimeoutMs);
    rc = Exec(writerDb, "PRAGMA synchronous = FULL");
  }
  if (rc == SQLITE_OK && def.maxBytes > 0) {
    const long long pageSize =
        std::max(512LL, ParseNumber(QueryText(writerDb, "PRAGMA page_size", nullptr)));
    const std::string sql =
        fmt::format("PRAGMA max_page_count = {}", std::max(1LL, def.maxBytes / pageSize));
    QueryText(writerDb, sql.c_str(), &rc);
  }
  if (rc != SQLITE_OK) {
    log.Warningf("prefs: {}: no writer thread ({}); saves are written during the frame", path,
                 DescribeError(writerDb, rc));
    sqlite3_close_v2(writerDb);
    return;
  }
  writer = std::make_unique<WriteBehind>(writerDb, path);
  if (!writer->Ready()) {
    log.Warningf("prefs: {}: no writer thread; saves are written during the frame", path);
    writer.reset();
  }
}

PreferenceStore::Impl::Recovered PreferenceStore::Impl::CopyThroughScratch(
    const std::string& file) {
  // A store killed mid-write needs its journal replayed, which a read-only
  // reader may not do. The file and its journals are copied to a scratch
  // folder, the copy is recovered and read, and the original stays untouched.
  static int counter = 0;
  std::error_code ec;
  const fs::path scratch =
      fs::temp_directory_path(ec) / fmt::format("chompion-prefs-read-{}-{}", ::getpid(), ++counter);
  fs::remove_all(scratch, ec);
  if (!fs::create_directories(scratch, ec)) return Recovered::Failed;
  const fs::path copy = scratch / "prefs.db";
  bool ok = fs::copy_file(file, copy, ec);
  for (const char* suffix : {"-wal", "-journal"}) {
    if (ok && fs::exists(file + suffix, ec))
      ok = fs::copy_file(file + suffix, copy.string() + suffix, ec);
  }
  Recovered outcome = Recovered::Failed;
  if (ok) {
    sqlite3* source = nullptr;
    if (sqlite3_open_v2(copy.c_str(), &source, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) == SQLITE_OK) {
      // The first read replays the journal. When the write cut short was the
      // file's very first one, nothing is left once it is rolled back: a
      // fresh install that never saved, not a fault.
      int rc = SQLITE_OK;
      const auto tables = QueryText(source, "SELECT count(*) FROM sqlite_schema", &rc);
      if (rc == SQLITE_OK && tables.value_or("") == "0") {
        outcome = Recovered::NothingStored;
      } else if (rc == SQLITE_OK && sqlite3_exec(source, "SELECT count(*) FROM prefs", nullptr,
                                                 nullptr, nullptr) == SQLITE_OK) {
        outcome = Recovered::Copied;
      }
    }
    sqlite3_close_v2(source);
    if (outcome == Recovered::Copied && !CopyFrom(copy.string())) outcome = Recovered::Failed;
  }
  fs::remove_all(scratch, ec);
  return outcome;
}

std::optional<std::string> PreferenceStore::Impl::MoveAside(const std::string& file,
                                                            const LocalDateTime& now) {
  const std::string base = file + ".damaged-" + TimeStamp(now);
  std::string target = base;
  std::error_code ec;
  for (int n = 2; fs::exists(target, ec) || fs::exists(target + "-wal", ec); ++n) {
    target = fmt::format("{}-{}", base, n);
  }
  fs::rename(file, target, ec);
  if (ec) return std::nullopt;
  // The journal files belong to the damaged file; they must not be replayed
  // into the fresh store, and they go with it for anyone who looks later.
  for (const char* suffix : {"-wal", "-shm"}) {
    if (fs::exists(file + suffix, ec)) fs::rename(file + suffix, target + suffix, ec);
  }
  return target;
}

void PreferenceStore::Impl::ReportKind(std::string_view key, PreferenceKind found,
                                       PreferenceKind wanted, std::string_view defaultText) const {
  if (reportedKeys.contains(key)) return;
  reportedKeys.emplace(key);
  log.Errorf("prefs: \"{}\" holds {}, not {}; reading the default {}{}", key, KindName(found),
             KindName(wanted), defaultText, path.empty() ? "" : " (" + path + ")");
}

void PreferenceStore::Impl::ReportFailure(std::string_view what, std::string_view key,
                                          int rc) const {
  log.Errorf("prefs: cannot {} \"{}\": {}{}", what, key, DescribeError(db, rc),
             path.empty() ? "" : " (" + path + ")");
}

bool PreferenceStore::Impl::RefuseWrite(std::string_view key) const {
  if (!readOnly) return false;
  log.Errorf("prefs: the store is open read-only; not writing \"{}\"", key);
  return true;
}

// ---------------------------------------------------------------------------

PreferenceStore::PreferenceStore(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
PreferenceStore::~PreferenceStore() = default;

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const std::string& path, Log& log) {
  PreferenceStoreDef def;
  def.path = path;
  return Open(def, log);
}

std::unique_ptr<PreferenceStore> PreferenceStore::OpenInMemory(Log& log) {
  return Open(PreferenceStoreDef{}, log);
}

std::unique_ptr<PreferenceStore> PreferenceStore::Open(const PreferenceStoreDef& defIn, Log& log) {
  auto impl = std::make_unique<Impl>(log);
  PreferenceStoreDef def = defIn;
  impl->readOnly = def.access == PreferenceAccess::ReadOnly;
  auto inMemory = [&](std::unique_ptr<Impl> i) {
    i->path.clear();
    if (!i->OpenMemory()) log.Error("prefs: cannot even start an in-memory store");
    return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(i)));
  };
  if (def.path.empty()) return inMemory(std::move(impl));

  // SQLite reads ":memory:" as "no file"; the caller meant a file of that name.
  if (def.path == ":memory:") def.path = "./:memory:";
  impl->path = def.path;

  std::error_code ec;
  const fs::path parent = fs::path(def.path).parent_path();
  if (!impl->readOnly && !parent.empty()) {
    fs::create_directories(parent, ec);
    if (ec) {
      log.Errorf("prefs: cannot create the folder {}: {}; progress is kept only until quit",
                 parent.string(), ec.message());
      return inMemory(std::move(impl));
    }
  }

  OpenResult result = impl->OpenFile(def);
  if (result.outcome == OpenOutcome::Damaged && impl->readOnly) {
    log.Errorf("prefs: the store {} is damaged ({}); reading it as empty and leaving it as it is",
               def.path, result.reason);
    return inMemory(std::move(impl));
  }
  if (result.outcome == OpenOutcome::Damaged) {
    const LocalDateTime now = def.now ? def.now() : SystemLocalNow();
    auto aside = impl->MoveAside(def.path, now);
    if (!aside) {
      log.Errorf(
          "prefs: the store {} is damaged ({}) and cannot be moved aside; "
          "progress is kept only until quit",
          def.path, result.reason);
      return inMemory(std::move(impl));
    }
    log.Errorf("prefs: the store {} is damaged ({}); moved it to {} and started a fresh store",
               def.path, result.reason, *aside);
    impl->movedAside = *aside;
    result = impl->OpenFile(def);
  }
  if (result.outcome != OpenOutcome::Ok && !impl->readOnly && fs::is_regular_file(def.path, ec)) {
    // The player's progress may be there and readable, only not writable (a
    // read-only file or folder): the game plays on from a copy of it, and the
    // file stays as it is.
    impl->path.clear();
    if (impl->OpenMemory() && impl->CopyFrom(def.path)) {
      log.Errorf(
          "prefs: cannot write the store {} ({}); playing on from a copy in memory, "
          "progress is kept only until quit",
          def.path, result.reason);
      return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
    }
    log.Errorf("prefs: cannot open the store {} ({}); progress is kept only until quit", def.path,
               result.reason);
    return inMemory(std::move(impl));
  }
  if (result.outcome != OpenOutcome::Ok) {
    if (impl->readOnly && result.nothingStored) {
      log.Infof("prefs: {}: {}; reading it as empty", def.path, result.reason);
    } else if (impl->readOnly && fs::is_regular_file(def.path, ec)) {
      impl->path.clear();
      const auto recovered =
          impl->OpenMemory() ? impl->CopyThroughScratch(def.path) : Impl::Recovered::Failed;
      if (recovered == Impl::Recovered::Copied) {
        impl->path = def.path;  // what it shows is that file's contents
        log.Infof("prefs: {}: {}; read through a recovered copy", def.path, result.reason);
        return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
      }
      if (recovered == Impl::Recovered::NothingStored) {
        log.Infof(
            "prefs: {}: the first save was cut short, nothing is stored yet; reading it as "
            "empty",
            def.path);
        return inMemory(std::move(impl));
      }
      log.Errorf("prefs: cannot read the store {} ({}); reading it as empty", def.path,
                 result.reason);
      return inMemory(std::move(impl));
    } else if (impl->readOnly) {
      log.Errorf("prefs: cannot read the store {} ({}); reading it as empty", def.path,
                 result.reason);
    } else {
      log.Errorf("prefs: cannot open the store {} ({}); progress is kept only until quit", def.path,
                 result.reason);
    }
    return inMemory(std::move(impl));
  }
  if (!impl->readOnly) impl->StartWriter(def);
  return std::unique_ptr<PreferenceStore>(new PreferenceStore(std::move(impl)));
}

int PreferenceStore::GetInt(std::string_view key, int defaultValue) const {
  if (impl_->writer) {
    if (auto pending = impl_->writer->Find(key)) {
      if (pending->kind == PreferenceKind::Int) return static_cast<int>(pending->intValue);
      if (pending->kind != PreferenceKind::None)
        impl_->ReportKind(key, pending->kind, PreferenceKind::Int, std::to_string(defaultValue));
      return defaultValue;
    }
  }
  StatementUse use(impl_->get);
  use.BindText(1, key);
  const int rc = use.Step();
  if (rc == SQLITE_DONE) return defaultValue;
  if (rc != SQLITE_ROW) {
    impl_->ReportFailure("read", key, rc);
    return defaultValue;
  }
  const PreferenceKind kind = KindOfColumn(use.get(), 0);
  if (kind != PreferenceKind::Int) {
    impl_->ReportKind(key, kind, PreferenceKind::Int, std::to_string(defaultValue));
    return defaultValue;
  }
  return static_cast<int>(sqlite3_column_int64(use.get(), 0));
}

std::string PreferenceStore::GetString(std::string_view key, std::string_view defaultValue) const {
  if (impl_->writer) {
    if (auto pending = impl_->writer->Find(key)) {
      if (pending->kind == PreferenceKind::String) return std::move(pending->text);
      if (pending->kind != PreferenceKind::None)
        impl_->ReportKind(key, pending->kind, PreferenceKind::String,
                          fmt::format("\"{}\"", defaultValue));
      return std::string(defaultValue);
    }
  }
  StatementUse use(impl_->get);
  use.BindText(1, key);
  const int rc = use.Step();
  if (rc == SQLITE_DONE) return std::string(defaultValue);
  if (rc != SQLITE_ROW) {
    impl_->ReportFailure("read", key, rc);
    return std::string(defaultValue);
  }
  const PreferenceKind kind = KindOfColumn(use.get(), 0);
  if (kind != PreferenceKind::String) {
    impl_->ReportKind(key, kind, PreferenceKind::String, fmt::format("\"{}\"", defaultValue));
    return std::string(defaultValue);
  }
  return ColumnText(use.get(), 0);
}

bool PreferenceStore::SetInt(std::string_view key, int value) {
  return impl_->Write(key, PendingWrite{PreferenceKind::Int, value, {}, 0});
}

bool PreferenceStore::SetString(std::string_view key, std::string_view value) {
  return impl_->Write(key, PendingWrite{PreferenceKind::String, 0, std::string(value), 0});
}

bool PreferenceStore::HasKey(std::string_view key) const {
  return KindOf(key) != PreferenceKind::None;
}

PreferenceKind PreferenceStore::KindOf(std::string_view key) const {
  if (impl_->writer) {
    if (auto pending = impl_->writer->Find(key)) return pending->kind;
  }
  StatementUse use(impl_->get);
  use.BindText(1, key);
  const int rc = use.Step();
  if (rc == SQLITE_DONE) return PreferenceKind::None;
  if (rc != SQLITE_ROW) {
    impl_->ReportFailure("read", key, rc);
    return PreferenceKind::None;
  }
  return KindOfColumn(use.get(), 0);
}

bool PreferenceStore::DeleteKey(std::string_view key) {
  return impl_->Write(key, PendingWrite{});
}

std::vector<std::string> PreferenceStore::Keys() const {
  std::vector<std::string> out;
  StatementUse use(impl_->keys);
  int rc;
  while ((rc = use.Step()) == SQLITE_ROW) out.push_back(ColumnText(use.get(), 0));
  if (rc != SQLITE_DONE) impl_->ReportFailure("list", "keys", rc);
  if (impl_->writer) impl_->writer->Overlay(out);
  return out;
}

void PreferenceStore::EndFrame() {
  if (impl_->writer) impl_->writer->EndFrame(impl_->log);
}

bool PreferenceStore::Flush() {
  return impl_->writer ? impl_->writer->Flush(impl_->log) : true;
}

const std::string& PreferenceStore::Path() const {
  return impl_->path;
}
bool PreferenceStore::IsInMemory() const {
  return impl_->inMemory;
}
const std::string& PreferenceStore::MovedAsidePath() const {
  return impl_->movedAside;
}

std::string DefaultDataDir(Log* log) {
  char* raw = SDL_GetPrefPath("Chompion", "Chompion");
  if (!raw) {
    if (log) log->Errorf("prefs: the platform gives no data folder: {}", SDL_GetError());
    return {};
  }
  std::string dir(raw);
  SDL_free(raw);
  while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
  return dir;
}

}  // namespace engine
