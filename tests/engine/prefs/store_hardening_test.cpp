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

}  // namespace
}  // namespace engine
