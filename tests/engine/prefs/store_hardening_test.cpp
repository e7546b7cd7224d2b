// The store under hostile conditions: files it may read but not write, files
// that are not its own, and values of the wrong kind about to be replaced.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "engine/prefs/preference_store.h"
#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::OpenOnFixedClock;
using testing_support::RawExec;
using testing_support::RawQuery;
using testing_support::ReadBytes;
using testing_support::TempDir;

constexpr uid_t kNobody = 65534;

// Runs `body` in a child process that cannot write what it does not own: as
// the user "nobody" when the tests run as root (root writes read-only files),
// as the current user otherwise. Returns the child's exit code.
int RunWithoutWriteAccess(const std::function<int()>& body) {
  const pid_t pid = fork();
  if (pid == 0) {
    if (geteuid() == 0 && (setgid(kNobody) != 0 || setuid(kNobody) != 0)) _exit(100);
    _exit(body());
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : 101;
}

TEST(StoreHardeningTest, ReadOnlyFileOrFolderPlaysOnFromACopyInMemory) {
  struct Case {
    const char* name;
    fs::perms folder;
    fs::perms file;
  };
  const fs::perms all = fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all;
  const fs::perms readable = fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read;
  const fs::perms everyoneWrites =
      readable | fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  const fs::perms folderReadOnly =
      readable | fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  const Case cases[] = {
      {"read-only file", all, readable},
      {"read-only folder", folderReadOnly, everyoneWrites},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    {
      Log log;
      log.SetConsoleEnabled(false);
      auto store = PreferenceStore::Open(path, log);
      store->SetInt("NumberOfPlayerCoins", 23);
      store->SetInt("CurrentLevel", 3);
    }
    const std::string before = ReadBytes(path);
    fs::permissions(path, c.file);
    fs::permissions(dir.Path(), c.folder);

    const int code = RunWithoutWriteAccess([&] {
      Log log;
      LogCapture capture(log);
      auto store = PreferenceStore::Open(path, log);
      if (!store->IsInMemory()) return 1;
      // The player's progress is there for this run...
      if (store->GetInt("NumberOfPlayerCoins", 0) != 23 || store->GetInt("CurrentLevel", 1) != 3)
        return 2;
      // ...and the game plays on: writes succeed, with no error of their own.
      if (!store->SetInt("CurrentLevel", 4) || store->GetInt("CurrentLevel", 1) != 4) return 3;
      if (!store->SetInt("NumberOfPlayerCoins", 30)) return 3;
      if (capture.Errors().size() != 1) return 4;
      if (capture.Errors()[0].find("playing on from a copy in memory") == std::string::npos)
        return 5;
      return 0;
    });
    fs::permissions(dir.Path(), all);
    fs::permissions(path, everyoneWrites);
    EXPECT_EQ(code, 0) << "1 on the file, 2 progress lost, 3 write failed, 4/5 not one clear error";
    EXPECT_EQ(ReadBytes(path), before) << "the file is left as it was";
  }
}

TEST(StoreHardeningTest, AFileWithOurMarkButAnotherSchemaIsMovedAsideUntouched) {
  TempDir dir;
  const std::string path = dir.File("prefs.db");
  // Our application id and schema version, but not our table: only the
  // schema check can tell, and it must come before anything writes.
  RawExec(path,
          "PRAGMA application_id = 1129860432; PRAGMA user_version = 1; "
          "CREATE TABLE settings (name TEXT, value TEXT); "
          "INSERT INTO settings VALUES ('coins', '23');");
  const std::string before = ReadBytes(path);
  Log log;
  LogCapture capture(log);
  auto store = OpenOnFixedClock(path, log);
  ASSERT_FALSE(store->MovedAsidePath().empty());
  EXPECT_EQ(ReadBytes(store->MovedAsidePath()), before) << "byte for byte, header included";
  EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST(StoreHardeningTest, AValueOfTheWrongKindIsKeptBeforeItIsOverwritten) {
  struct Case {
    const char* name;
    const char* stored;  // SQL literal another program left under the key
    bool writeInt;       // the game then writes an integer, else a string
    const char* keptAs;  // quote() of what must survive
  };
  const Case cases[] = {
      {"text where an integer belongs", "'twenty-three'", true, "'twenty-three'"},
      {"integer where text belongs", "7", false, "7"},
      {"integer too big for an int", "5000000000", true, "5000000000"},
      {"a real number", "2.5", true, "2.5"},
      {"a blob", "x'00ff'", false, "X'00FF'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string path = dir.File("prefs.db");
    Log log;
    LogCapture capture(log);
    PreferenceStore::Open(path, log).reset();
    RawExec(path, std::string("INSERT INTO prefs VALUES ('Key', ") + c.stored + ")");
    {
      auto store = PreferenceStore::Open(path, log);
      if (c.writeInt) {
        EXPECT_EQ(store->GetInt("Key", 1), 1);
        EXPECT_TRUE(store->SetInt("Key", 5));
        EXPECT_EQ(store->GetInt("Key", 1), 5);
      } else {
        EXPECT_EQ(store->GetString("Key", "d"), "d");
        EXPECT_TRUE(store->SetString("Key", "five"));
        EXPECT_EQ(store->GetString("Key", "d"), "five");
      }
      EXPECT_TRUE(store->Flush());
      EXPECT_TRUE(capture.Contains(std::string("(") + c.keptAs + ")"))
          << "the warning names the old value";
    }
    EXPECT_EQ(RawQuery(path, "SELECT quote(value) FROM prefs_replaced WHERE key = 'Key'"),
              c.keptAs);
    // A write of the same kind keeps no copy.
    {
      auto store = PreferenceStore::Open(path, log);
      if (c.writeInt)
        store->SetInt("Key", 6);
      else
        store->SetString("Key", "six");
    }
    EXPECT_EQ(RawQuery(path, "SELECT count(*) FROM prefs_replaced"), "1");
  }
}

// Leaves `path` as a process killed in the middle of a rollback-journal
// transaction would: `sql` runs with a tiny page cache, so its pages spill to
// the file before the commit; the file and its hot journal are copied while
// the transaction is still open, then the transaction is abandoned.
void LeaveHotJournal(const std::string& scratch, const std::string& path, const std::string& sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(scratch.c_str(), &db), SQLITE_OK);
  char* error = nullptr;
  const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
  std::string message = error ? error : "";
  sqlite3_free(error);
  ASSERT_EQ(rc, SQLITE_OK) << message;
  std::error_code ec;
  ASSERT_TRUE(fs::exists(scratch + "-journal")) << "no journal left to recover";
  fs::remove(path, ec);
  fs::remove(path + "-journal", ec);
  fs::remove(path + "-wal", ec);
  fs::remove(path + "-shm", ec);
  ASSERT_TRUE(fs::copy_file(scratch, path, ec)) << ec.message();
  ASSERT_TRUE(fs::copy_file(scratch + "-journal", path + "-journal", ec)) << ec.message();
  sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// A write cut short leaves a hot journal that only a writer may roll back. A
// read-only view must still show what the store held before that write, and
// say nothing is wrong when the write cut short was the very first one.
TEST(StoreHardeningTest, ReadOnlyViewRecoversAWriteCutShort) {
  const std::string bulk =
      "PRAGMA journal_mode = DELETE; PRAGMA cache_size = 1; BEGIN; "
      "CREATE TABLE IF NOT EXISTS filler (x); "
      "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400) "
      "INSERT INTO filler SELECT randomblob(2000) FROM n; ";
  struct Case {
    const char* name;
    bool storedBefore;  // a store with CurrentLevel 6 was there before the cut write
    std::string sql;
    int expectedLevel;
  };
  const Case cases[] = {
      {"the first write of a new file", false, bulk, 1},
      {"a write over stored progress", true,
       bulk + "UPDATE prefs SET value = 7 WHERE key = 'CurrentLevel'; ", 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    const std::string scratch = dir.File("scratch.db");
    const std::string path = dir.File("prefs.db");
    Log log;
    LogCapture capture(log);
    if (c.storedBefore) {
      OpenOnFixedClock(scratch, log)->SetInt("CurrentLevel", 6);
      ASSERT_FALSE(fs::exists(scratch + "-wal")) << "the store was not closed cleanly";
    }
    LeaveHotJournal(scratch, path, c.sql);
    const std::string before = ReadBytes(path);

    PreferenceStoreDef def;
    def.path = path;
    def.access = PreferenceAccess::ReadOnly;
    {
      auto view = PreferenceStore::Open(def, log);
      EXPECT_EQ(view->GetInt("CurrentLevel", 1), c.expectedLevel);
    }
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
    EXPECT_EQ(ReadBytes(path), before) << "the read-only view changed the file";
    EXPECT_TRUE(fs::exists(path + "-journal")) << "the read-only view removed the journal";

    // The writer that opens it next rolls the cut write back itself.
    auto store = OpenOnFixedClock(path, log);
    EXPECT_FALSE(store->IsInMemory());
    EXPECT_TRUE(store->MovedAsidePath().empty());
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), c.expectedLevel);
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
  }
}

}  // namespace
}  // namespace engine
