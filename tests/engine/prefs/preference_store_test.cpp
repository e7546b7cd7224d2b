/*
 * Runs the preference store against real files in a scratch folder and checks what reaches the
 * disk, what is logged and what survives a reopen. A typical test opens a store through the
 * fixture, writes, destroys the store so that its queue is stored, then opens the same path again
 * or looks at the file with raw SQL or raw bytes. The captured log is part of the contract: tests
 * count errors exactly, and clear the capture between phases so that earlier errors do not add to
 * the count. Later tests cover damaged files, unusable paths, a size limit, the write queue,
 * read-only access and the default data folder.
 */
#include "engine/prefs/preference_store.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "tests/engine/prefs/temp_dir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

using testing_support::OpenOnFixedClock;
using testing_support::RawExec;
using testing_support::RawQuery;

class PreferenceStoreTest : public ::testing::Test {
 protected:
  PreferenceStoreTest() : capture(log) {}

  // Reads path at the time of the call, so a test can assign a new path first. The fixed clock
  // makes the names of moved-aside files predictable.
  std::unique_ptr<PreferenceStore> OpenStore() { return OpenOnFixedClock(path, log); }

  // A real store with enough rows to span many pages.
  void WriteRealStore() {
    // 300 values of 200 bytes are 60,000 bytes of text, above the 40,000 the damage test asks for.
    // The store closes on return, which puts the rows on disk.
    auto store = OpenStore();
    for (int i = 0; i < 300; ++i) {
      store->SetString("Key" + std::to_string(i),
                       std::string(200, static_cast<char>('a' + i % 26)));
    }
  }

  // Declaration order matters: path is built from dir and capture from log, and members are
  // initialised in the order they stand here.
  TempDir dir;
  std::string path = dir.File("prefs.db");
  Log log;
  LogCapture capture;
};

TEST_F(PreferenceStoreTest, ValuesRoundTripAcrossReopen) {
  struct IntCase {
    std::string key;
    int value;
  };
  struct StringCase {
    std::string key;
    std::string value;
  };
  // The quoted SQL and the empty string are keys like the others here: they must come back as
  // data, and the table must survive them.
  const std::vector<IntCase> ints = {
      {"NumberOfPlayerCoins", 1234},
      {"Negative", -1},
      {"Zero", 0},
      {"Max", INT_MAX},
      {"Min", INT_MIN},
      {"Character7Unlocked", 1},
      {"'; DROP TABLE prefs; --", 9},
      {"", 42},
  };
  // EmbeddedNul gives its length of 3 explicitly, since a std::string made from the bare literal
  // would stop at the NUL and hold just "a".
  const std::vector<StringCase> strings = {
      {"CurrentLanguageName", "English"},
      {"Chinese", "简体中文 怪兽"},
      {"Empty", ""},
      {"EmbeddedNul", std::string("a\0b", 3)},
      {"Long", std::string(100000, 'x')},
      {"Quote\"Key'", "value with 'quotes' and \"double\""},
  };
  {
    // This store ends with the block, so the reads below come from a newly opened one and not from
    // values still in memory.
    auto store = OpenStore();
    for (const auto& c : ints) ASSERT_TRUE(store->SetInt(c.key, c.value)) << c.key;
    for (const auto& c : strings) ASSERT_TRUE(store->SetString(c.key, c.value)) << c.key;
  }
  auto store = OpenStore();
  EXPECT_FALSE(store->IsInMemory());
  for (const auto& c : ints) {
    // -77 is none of the stored values, so a read that fell back to the default would show up,
    // even for Zero and Negative.
    EXPECT_EQ(store->GetInt(c.key, -77), c.value) << c.key;
    EXPECT_EQ(store->KindOf(c.key), PreferenceKind::Int) << c.key;
  }
  for (const auto& c : strings) {
    EXPECT_EQ(store->GetString(c.key, "default"), c.value) << c.key;
    EXPECT_EQ(store->KindOf(c.key), PreferenceKind::String) << c.key;
  }
  // 8 integer keys and 6 string keys make 14, which also shows that no two keys were folded into
  // one.
  EXPECT_EQ(store->Keys().size(), ints.size() + strings.size());
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(PreferenceStoreTest, OverwriteReplacesValueAndKind) {
  auto store = OpenStore();
  store->SetInt("CurrentLevel", 3);
  store->SetInt("CurrentLevel", 4);
  EXPECT_EQ(store->GetInt("CurrentLevel", 1), 4);
  store->SetString("CurrentLevel", "four");
  EXPECT_EQ(store->KindOf("CurrentLevel"), PreferenceKind::String);
  // Changing the kind must leave a single entry, not one for the integer and one for the string.
  EXPECT_EQ(store->Keys(), std::vector<std::string>{"CurrentLevel"});
}

TEST_F(PreferenceStoreTest, UnwrittenKeyReadsDefaultWithoutWriting) {
  {
    auto store = OpenStore();
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
    EXPECT_EQ(store->GetString("CurrentLanguageName", "English"), "English");
    EXPECT_FALSE(store->HasKey("CurrentLevel"));
    EXPECT_EQ(store->KindOf("CurrentLevel"), PreferenceKind::None);
    EXPECT_TRUE(store->Keys().empty());
  }
  // Asked through raw SQL after the store has closed: the table exists, but reading with a default
  // has put no row in it.
  EXPECT_EQ(RawQuery(path, "SELECT count(*) FROM prefs"), "0");
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(PreferenceStoreTest, DeleteKeyRemovesOnlyThatKey) {
  auto store = OpenStore();
  store->SetInt("Food201Unlocked", 1);
  store->SetInt("Food301Unlocked", 1);
  EXPECT_TRUE(store->DeleteKey("Food201Unlocked"));
  // Deleting a key that was never written counts as success, so callers need not check HasKey
  // first.
  EXPECT_TRUE(store->DeleteKey("NeverWritten"));
  EXPECT_FALSE(store->HasKey("Food201Unlocked"));
  EXPECT_EQ(store->GetInt("Food201Unlocked", 0), 0);
  EXPECT_EQ(store->Keys(), std::vector<std::string>{"Food301Unlocked"});
}

// Bytes decide, not the alphabet: 'T' is 84 and 'a' is 97, so the capitalised keys come before "a"
// and "b".
TEST_F(PreferenceStoreTest, KeysAreListedInByteOrder) {
  auto store = OpenStore();
  for (const char* key : {"b", "TargetEnabled1", "a", "TargetEnabled0"}) store->SetInt(key, 1);
  EXPECT_EQ(store->Keys(),
            (std::vector<std::string>{"TargetEnabled0", "TargetEnabled1", "a", "b"}));
}

TEST_F(PreferenceStoreTest, StoreUsesWalJournal) {
  // The temporary store is destroyed at the end of this statement, so the query below sees a
  // closed file. WAL mode is recorded in the file itself, which is why another connection can read
  // it back.
  OpenStore()->SetInt("x", 1);
  EXPECT_EQ(RawQuery(path, "PRAGMA journal_mode"), "wal");
}

TEST_F(PreferenceStoreTest, WrongKindReadsDefaultLogsOnceAndKeepsValueUntilWritten) {
  auto store = OpenStore();
  store->SetString("CurrentLevel", "seven");
  store->SetInt("CurrentLanguageName", 3);

  EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
  EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
  EXPECT_EQ(store->GetString("CurrentLanguageName", "English"), "English");
  ASSERT_EQ(capture.Errors().size(), 2u);  // once per key, not once per read
  EXPECT_NE(capture.Errors()[0].find("\"CurrentLevel\" holds a string, not an integer"),
            std::string::npos)
      << capture.Errors()[0];
  EXPECT_NE(capture.Errors()[1].find("\"CurrentLanguageName\" holds an integer, not a string"),
            std::string::npos)
      << capture.Errors()[1];

  // Still stored as it was, also after a reopen.
  EXPECT_EQ(store->GetString("CurrentLevel", ""), "seven");
  // Closed by hand first: in a plain assignment OpenStore would run while the old store still had
  // the file open.
  store.reset();
  store = OpenStore();
  EXPECT_EQ(store->GetString("CurrentLevel", ""), "seven");

  // A write of the right kind replaces it; a later bad value is reported again.
  store->SetInt("CurrentLevel", 4);
  EXPECT_EQ(store->GetInt("CurrentLevel", 1), 4);
  // CurrentLevel was already reported above. Clearing here lets the count of 1 below prove that
  // the good write made the key reportable again.
  capture.Clear();
  store->SetString("CurrentLevel", "again");
  EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
  EXPECT_EQ(capture.Errors().size(), 1u);
}

TEST_F(PreferenceStoreTest, ValuesOtherProgramsWroteReadAsDefault) {
  // Opening and closing once creates the prefs table that the raw INSERT needs.
  OpenStore().reset();
  // 5000000000 is a valid SQLite integer but above INT_MAX, 2147483647, so it must read as the
  // default and not be cut down to 32 bits.
  RawExec(path, "INSERT INTO prefs VALUES ('Huge', 5000000000), ('Real', 2.5), ('Blob', x'00ff')");
  auto store = OpenStore();
  for (const char* key : {"Huge", "Real", "Blob"}) {
    EXPECT_EQ(store->KindOf(key), PreferenceKind::Unknown) << key;
    EXPECT_EQ(store->GetInt(key, 7), 7) << key;
    EXPECT_EQ(store->GetString(key, "d"), "d") << key;
  }
  // Each of the three keys was read twice, as an integer and as a string, yet gives one error: 3,
  // not 6.
  EXPECT_EQ(capture.Errors().size(), 3u);
}

// One way a file can be bad. make either returns bytes made up from goodStore or builds a database
// at path with SQL and returns what that left there.
struct DamageCase {
  const char* name;
  // Turns a good store's bytes (or nothing) into what lies on disk.
  std::string (*make)(const std::string& goodStore, const std::string& path);
};

const DamageCase kDamageCases[] = {
    {"random bytes",
     [](const std::string&, const std::string&) {
       // A fixed seed and unsigned arithmetic, which wraps by definition, give the same noise on
       // every run.
       std::string bytes(8192, '\0');
       unsigned state = 12345;
       for (char& c : bytes) c = static_cast<char>((state = state * 1103515245u + 12345u) >> 16);
       return bytes;
     }},
    {"text file",
     [](const std::string&, const std::string&) {
       return std::string("CurrentLevel=5\nNumberOfPlayerCoins=100\n");
     }},
    {"truncated to half",
     [](const std::string& good, const std::string&) { return good.substr(0, good.size() / 2); }},
    {"truncated inside the header",
     [](const std::string& good, const std::string&) { return good.substr(0, 50); }},
    {"pages overwritten",
     [](const std::string& good, const std::string&) {
       std::string bad = good;
       // Starts at 4096 so that the SQLite header stays intact: the file still looks like a
       // database, and the damage lies in the later content, where every seventh byte is replaced.
       for (std::size_t i = 4096; i < bad.size(); i += 7) bad[i] = static_cast<char>(0xA5);
       return bad;
     }},
    {"foreign schema",
     [](const std::string&, const std::string& path) {
       // A perfectly valid SQLite database, but another program's. It must be set aside like a
       // broken one, not written into.
       RawExec(path,
               "CREATE TABLE highscores (name TEXT, score INTEGER);"
               "INSERT INTO highscores VALUES ('someone', 10);");
       return ReadBytes(path);
     }},
    {"our mark without our table",
     [](const std::string&, const std::string& path) {
       RawExec(path, "PRAGMA application_id = 1129860432; CREATE TABLE other (x);");
       return ReadBytes(path);
     }},
};

TEST_F(PreferenceStoreTest, DamagedFileIsMovedAsideAndFreshStoreStarts) {
  WriteRealStore();
  const std::string good = ReadBytes(path);
  // Guards the cases below: with a tiny store, cutting it in half or overwriting from byte 4096 on
  // would damage little or nothing.
  ASSERT_GT(good.size(), 40000u);

  for (const DamageCase& c : kDamageCases) {
    SCOPED_TRACE(c.name);
    // Each case needs an empty folder. A moved-aside file left from the case before would take the
    // expected name, as the clock does not advance, and the SQL cases must create their database
    // from nothing.
    fs::remove_all(dir.Path());
    fs::create_directories(dir.Path());
    const std::string bad = c.make(good, path);
    // For the SQL cases this writes back the bytes just read; for the others it is what creates
    // the file.
    WriteBytes(path, bad);
    capture.Clear();

    auto store = OpenStore();
    const std::string aside = path + ".damaged-20261223-014501";
    EXPECT_EQ(store->MovedAsidePath(), aside);
    EXPECT_FALSE(store->IsInMemory());
    EXPECT_EQ(ReadBytes(aside), bad) << "the damaged file is kept as it was";
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find(path), std::string::npos) << capture.Errors()[0];
    EXPECT_NE(capture.Errors()[0].find(aside), std::string::npos) << capture.Errors()[0];

    EXPECT_TRUE(store->Keys().empty());
    EXPECT_TRUE(store->SetInt("NumberOfPlayerCoins", 10));
    store.reset();
    store = OpenStore();
    EXPECT_EQ(store->GetInt("NumberOfPlayerCoins", 0), 10);
    // The path describes this opening alone: the second one found a good store and moved nothing,
    // though the damaged file still lies beside it.
    EXPECT_TRUE(store->MovedAsidePath().empty());
  }
}

TEST_F(PreferenceStoreTest, SecondDamagedFileInTheSameSecondGetsItsOwnName) {
  WriteBytes(path,
             "garbage one, long enough to be more than a header..............................");
  // Moves the first file aside and leaves a fresh store at path, which the second garbage then
  // overwrites. With the clock standing still both want the same name, so the later one gets "-2"
  // and the earlier is not replaced.
  OpenStore().reset();
  WriteBytes(path,
             "garbage two, long enough to be more than a header..............................");
  auto store = OpenStore();
  EXPECT_EQ(store->MovedAsidePath(), path + ".damaged-20261223-014501-2");
  EXPECT_EQ(ReadBytes(path + ".damaged-20261223-014501").substr(0, 11), "garbage one");
  EXPECT_EQ(ReadBytes(path + ".damaged-20261223-014501-2").substr(0, 11), "garbage two");
}

// A file of zero bytes holds nothing worth keeping, so it is treated as a new store: no copy set
// aside and no error.
TEST_F(PreferenceStoreTest, EmptyFileStartsAFreshStoreInPlace) {
  WriteBytes(path, "");
  auto store = OpenStore();
  EXPECT_TRUE(store->MovedAsidePath().empty());
  EXPECT_TRUE(store->SetInt("a", 1));
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(PreferenceStoreTest, MissingFoldersAreCreated) {
  // Neither "deep" nor "er" exists yet, so opening has to create both levels.
  path = dir.File("deep/er/prefs.db");
  EXPECT_TRUE(OpenStore()->SetInt("a", 1));
  EXPECT_TRUE(fs::exists(path));
}

TEST_F(PreferenceStoreTest, UnopenablePathRunsInMemoryAndLeavesThePathAlone) {
  struct Case {
    const char* name;
    std::string path;
    void (*prepare)(const std::string& path);
  };
  // In both cases no database can be opened at the path, and what stands in the way is not a
  // damaged store, so it must not be moved aside.
  const Case cases[] = {
      {"a folder where the file should be", dir.File("isadir"),
       [](const std::string& p) { fs::create_directories(p + "/child"); }},
      {"a file where the folder should be", dir.File("plainfile/prefs.db"),
       [](const std::string& p) { WriteBytes(fs::path(p).parent_path().string(), "x"); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare(c.path);
    path = c.path;
    capture.Clear();
    auto store = OpenStore();
    EXPECT_TRUE(store->IsInMemory());
    EXPECT_TRUE(store->MovedAsidePath().empty());
    ASSERT_EQ(capture.Errors().size(), 1u);
    EXPECT_NE(capture.Errors()[0].find("progress is kept only until quit"), std::string::npos);
    // The game runs on.
    EXPECT_TRUE(store->SetInt("NumberOfPlayerCoins", 5));
    EXPECT_EQ(store->GetInt("NumberOfPlayerCoins", 0), 5);
  }
  // The folder and its child must still be there after the store gave up on the path.
  EXPECT_TRUE(fs::is_directory(dir.File("isadir/child")));
}

TEST_F(PreferenceStoreTest, FailedWriteLogsKeyOnceKeepsValueForTheRunAndSparesOtherKeys) {
  PreferenceStoreDef def;
  def.path = path;
  // The limit is 65,536 bytes, while the text written below is 1 << 20, or 1,048,576 bytes, so
  // that write cannot fit whatever else the file holds.
  def.maxBytes = 64 * 1024;
  auto store = PreferenceStore::Open(def, log);
  ASSERT_TRUE(store->SetInt("NumberOfPlayerCoins", 100));
  // Gets 100 onto the disk before the failure, so the later values are updates of a stored key.
  ASSERT_TRUE(store->Flush());

  // Accepted into the queue; the disk refuses it later.
  EXPECT_TRUE(store->SetString("HugeText", std::string(1 << 20, 'x')));
  EXPECT_TRUE(store->SetInt("NumberOfPlayerCoins", 101));
  store->EndFrame();
  // The return value covers all that is pending: one key that cannot be stored makes it false,
  // even though the coins can be.
  EXPECT_FALSE(store->Flush());
  ASSERT_EQ(capture.Errors().size(), 1u) << capture.Errors()[1];
  EXPECT_NE(capture.Errors()[0].find("cannot write \"HugeText\""), std::string::npos)
      << capture.Errors()[0];
  EXPECT_NE(capture.Errors()[0].find(path), std::string::npos);

  // The game plays on with what it set; the failing key holds nothing else up.
  EXPECT_TRUE(store->HasKey("HugeText"));
  EXPECT_EQ(store->GetInt("NumberOfPlayerCoins", 0), 101);
  EXPECT_TRUE(store->SetInt("NumberOfPlayerCoins", 102));
  // Still false because HugeText is still not stored, but its error has been logged once and is
  // not repeated.
  EXPECT_FALSE(store->Flush());
  EXPECT_EQ(capture.Errors().size(), 1u) << "one error per failing key, not per save";
  store.reset();
  auto reopened = OpenStore();
  // The disk holds the last coin value, although it was queued while HugeText kept failing.
  EXPECT_EQ(reopened->GetInt("NumberOfPlayerCoins", 0), 102);
  EXPECT_FALSE(reopened->HasKey("HugeText"));
}

// Writes are queued for the writer thread: reads must see them at once, the
// last write to a key in a frame is the one stored, and nothing is lost when
// the store closes without an explicit flush.
TEST_F(PreferenceStoreTest, ReadsSeeQueuedWritesAndCloseStoresThem) {
  auto store = OpenStore();
  store->SetInt("CurrentLevel", 1);
  store->EndFrame();
  // Level 1 ended its frame above; 2 and 3 share the next one, so 3 replaces 2 there.
  store->SetInt("CurrentLevel", 2);
  store->SetInt("CurrentLevel", 3);
  store->SetString("LastAppQuitTimeString", "t");
  store->DeleteKey("Never");
  // Set and deleted within one frame: the delete comes last and must win, both for reads now and
  // on disk later.
  store->SetInt("Gone", 1);
  store->DeleteKey("Gone");
  EXPECT_EQ(store->GetInt("CurrentLevel", 0), 3);
  EXPECT_EQ(store->GetString("LastAppQuitTimeString", ""), "t");
  EXPECT_EQ(store->KindOf("CurrentLevel"), PreferenceKind::Int);
  EXPECT_FALSE(store->HasKey("Gone"));
  EXPECT_EQ(store->Keys(), (std::vector<std::string>{"CurrentLevel", "LastAppQuitTimeString"}));
  // A read of the other kind from the queue is the same error as from the disk.
  EXPECT_EQ(store->GetString("CurrentLevel", "none"), "none");
  EXPECT_EQ(capture.Errors().size(), 1u);
  capture.Clear();
  // No Flush and no EndFrame for the last writes: closing alone must store them.
  store.reset();

  auto reopened = OpenStore();
  EXPECT_EQ(reopened->GetInt("CurrentLevel", 0), 3);
  EXPECT_EQ(reopened->GetString("LastAppQuitTimeString", ""), "t");
  EXPECT_FALSE(reopened->HasKey("Gone"));
  EXPECT_TRUE(capture.Errors().empty());
}

TEST_F(PreferenceStoreTest, ReadOnlyStoreNeverCreatesChangesOrMovesFiles) {
  PreferenceStoreDef def;
  def.path = path;
  def.access = PreferenceAccess::ReadOnly;

  {  // Missing: reads as empty, nothing created.
    auto store = PreferenceStore::Open(def, log);
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
    EXPECT_FALSE(store->SetInt("CurrentLevel", 2));
    EXPECT_FALSE(fs::exists(path));
  }
  OpenStore()->SetInt("CurrentLevel", 6);
  {  // Present: reads the values, refuses writes.
    // Taken after the temporary writer above has closed, so the bytes are settled before the
    // read-only store opens.
    const std::string before = ReadBytes(path);
    auto store = PreferenceStore::Open(def, log);
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 6);
    capture.Clear();
    EXPECT_FALSE(store->SetInt("CurrentLevel", 7));
    EXPECT_FALSE(store->DeleteKey("CurrentLevel"));
    // Unlike reads of the wrong kind, each refused call logs its own error, here one for SetInt
    // and one for DeleteKey.
    EXPECT_EQ(capture.Errors().size(), 2u);
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 6);
    // Closed before the comparison, so that anything done to the file on closing would be noticed
    // too.
    store.reset();
    EXPECT_EQ(ReadBytes(path), before);
  }
  {  // Damaged: reported, left where it is.
    WriteBytes(path, std::string(5000, 'z'));
    capture.Clear();
    auto store = PreferenceStore::Open(def, log);
    EXPECT_EQ(store->GetInt("CurrentLevel", 1), 1);
    // The one error is for the damage; the read that falls back to its default adds none.
    EXPECT_EQ(capture.Errors().size(), 1u);
    EXPECT_TRUE(store->MovedAsidePath().empty());
    EXPECT_EQ(ReadBytes(path), std::string(5000, 'z'));
  }
}

TEST_F(PreferenceStoreTest, InMemoryStoreHoldsValuesUntilDestroyed) {
  auto store = PreferenceStore::OpenInMemory(log);
  EXPECT_TRUE(store->IsInMemory());
  EXPECT_TRUE(store->Path().empty());
  store->SetInt("a", 1);
  store->SetString("b", "two");
  EXPECT_EQ(store->GetInt("a", 0), 1);
  EXPECT_EQ(store->GetString("b", ""), "two");
  // Opened while the first store is still alive: in-memory stores share nothing, so this one has
  // no keys.
  EXPECT_TRUE(PreferenceStore::OpenInMemory(log)->Keys().empty());
}

TEST(DefaultDataDirTest, IsAnExistingFolderWithoutTrailingSeparator) {
  // Point the per-user data root at a scratch folder so the test leaves the home folder alone.
  TempDir home;
  const char* old = std::getenv("XDG_DATA_HOME");
  // Copied because setenv may invalidate the pointer getenv returned. Below, old is only compared
  // with null, which tells a variable that was unset from one that was set but empty.
  const std::string saved = old ? old : "";
  setenv("XDG_DATA_HOME", home.Path().c_str(), 1);
  const std::string dir = DefaultDataDir();
  // Restored before the first assertion, since a failing ASSERT returns at once and would leave
  // later tests with the scratch folder.
  if (old)
    setenv("XDG_DATA_HOME", saved.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");

  ASSERT_FALSE(dir.empty());
  EXPECT_TRUE(fs::is_directory(dir));
  EXPECT_NE(dir.back(), '/');
  // The data folder lies exactly two levels below the root, so going up twice must give the
  // scratch folder back.
  EXPECT_EQ(fs::path(dir).parent_path().parent_path(), home.Path());
}

}  // namespace
}  // namespace engine
