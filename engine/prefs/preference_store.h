#pragma once
// The preference store: integers and strings by key, kept in an SQLite 3
// database file in the player's data folder ("<data-dir>/prefs.db").
//
// Writes to a file leave the frame: Set/Delete put the value in this frame's
// batch, where every read sees it at once, and return. EndFrame (once per
// frame) hands the batch to a writer thread, which stores it as one
// transaction (WAL journal, synchronous=FULL): several writes to one key in a
// frame become one, and batches reach the disk in the order they were made.
// EndFrame waits only when the previous frame's batch is still being written,
// so when EndFrame returns every earlier frame is on disk: a kill -9 loses at
// most the writes of the last frame. Flush waits for everything (the game
// calls it at quit, when the window loses focus and before a scene loads).
// An in-memory store writes at once. Keys are always bound as statement
// parameters, never pasted into SQL.
//
// The store never throws and never stops the game:
// - a damaged or foreign file found at open is moved aside under a name with
//   the time in it ("prefs.db.damaged-20261223-014501"), the log names both
//   paths, and a fresh store starts;
// - a file of ours that can be read but not written (a read-only file or
//   folder) is left alone and the store runs in memory from a copy of it,
//   with one error in the log: the game plays on with the player's progress;
// - a file that cannot be opened at all (no permission, locked) is left alone
//   and the store runs in memory for this run, with an error in the log;
// - the file's schema is checked before anything is written to it, so a
//   foreign file is moved aside byte for byte as it was;
// - a read that fails at run time (disk full, I/O error) logs an error
//   naming the key and returns the default;
// - a write is accepted when it is queued (Set/Delete return true; only a
//   read-only store refuses one). If storing it fails later, the writer logs
//   an error naming the key (once, at the next EndFrame or Flush), the value
//   stays visible to reads for the rest of the run and is tried again with
//   the next batch; the other keys of the batch are stored all the same.
//
// A value of the other kind under a key (an integer read as a string or the
// reverse) reads as the caller's default with one error in the log. Writing
// the key then first copies the old value, in the same transaction, to the
// table "prefs_replaced" (key, value, replaced_at) and logs its old text, so
// nothing stored is lost.
//
// Main thread only (the writer thread is the store's own). Owned by whoever
// opened it (the app keeps one for the run).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/log.h"
#include "engine/base/time.h"

namespace engine {

// The file name of the store inside the data folder.
inline constexpr std::string_view kPreferenceFileName = "prefs.db";

enum class PreferenceAccess {
  ReadWrite,
  // Never creates, changes or moves a file; writes are refused with an error.
  // A missing or damaged file reads as an empty store. For tools that dump
  // the save while leaving it exactly as it was.
  ReadOnly,
};

// What is stored under a key.
enum class PreferenceKind {
  None,     // no value under the key
  Int,      // an integer that fits an int
  String,   // a text
  Unknown,  // something else (another program wrote it; reads as the default)
};

struct PreferenceStoreDef {
  std::string path;  // the database file; empty: an in-memory store
  PreferenceAccess access = PreferenceAccess::ReadWrite;
  // Upper bound for the file's size in bytes; 0 for none. A write that would
  // grow it past the bound fails like a full disk.
  std::int64_t maxBytes = 0;
  // The clock used to stamp a damaged file's new name; the system's local
  // time when empty.
  std::function<LocalDateTime()> now;
};

class PreferenceStore {
 public:
  // Opens (creating if needed, with its folders) the store at def.path.
  // Always returns a usable store; see the header comment for what happens
  // to a bad file.
  static std::unique_ptr<PreferenceStore> Open(const PreferenceStoreDef& def, Log& log);
  static std::unique_ptr<PreferenceStore> Open(const std::string& path, Log& log);
  // A store that lives only as long as the object; for tests and tools.
  static std::unique_ptr<PreferenceStore> OpenInMemory(Log& log);

  ~PreferenceStore();
  PreferenceStore(const PreferenceStore&) = delete;
  PreferenceStore& operator=(const PreferenceStore&) = delete;

  // Reading never writes: an unwritten key returns the default and stays unwritten.
  int GetInt(std::string_view key, int defaultValue) const;
  std::string GetString(std::string_view key, std::string_view defaultValue) const;

  // Each returns true once the value is accepted: reads see it from then on,
  // and it reaches the disk with this frame's batch (see the header comment).
  bool SetInt(std::string_view key, int value);
  bool SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  PreferenceKind KindOf(std::string_view key) const;
  // Returns true when the key is gone afterwards (also when it never existed).
  bool DeleteKey(std::string_view key);
  // Every stored key, in byte order.
  std::vector<std::string> Keys() const;

  // The end of a frame: this frame's writes go to the writer as one batch.
  // Waits only while the previous batch is still being written.
  void EndFrame();
  // Waits until every accepted write has been stored or has failed. Returns
  // true when nothing accepted is left unstored.
  bool Flush();

  // The file behind the store; empty when it runs in memory, except for a
  // read-only view of a file that had to be read through a recovered copy.
  const std::string& Path() const;
  bool IsInMemory() const;
  // Where a damaged file found at open was moved to; empty if none was.
  const std::string& MovedAsidePath() const;

 private:
  struct Impl;
  explicit PreferenceStore(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// The per-user folder for the game's data (SDL's preference path for
// "Chompion"), created if missing, without a trailing separator. Needs no
// SDL_Init. Returns an empty string, and logs an error when a log is given,
// if the platform has no such folder.
std::string DefaultDataDir(Log* log = nullptr);

}  // namespace engine
