// The preference store file: the input is the file's bytes. It is opened the
// way the game opens it and the way --dump-save does, read whole, and written.
#include <cstdint>

#include "engine/base/log.h"
#include "engine/prefs/preference_store.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Log log;
  static const fuzz::fs::path dir = [] {
    log.SetConsoleEnabled(false);
    return fuzz::ScratchDir() / "store";
  }();
  std::error_code ec;
  fuzz::fs::remove_all(dir, ec);
  fuzz::fs::create_directories(dir, ec);
  const fuzz::fs::path file = dir / "prefs.db";
  fuzz::WriteFile(file, data, size);
  auto readAll = [](engine::PreferenceStore& store) {
    for (const std::string& key : store.Keys()) {
      (void)store.KindOf(key);
      (void)store.GetInt(key, 0);
      (void)store.GetString(key, "");
    }
  };
  {
    engine::PreferenceStoreDef def;
    def.path = file.string();
    def.access = engine::PreferenceAccess::ReadOnly;
    auto store = engine::PreferenceStore::Open(def, log);
    readAll(*store);
  }
  {
    auto store = engine::PreferenceStore::Open(file.string(), log);
    readAll(*store);
    store->SetInt("CurrentLevel", 2);
    store->SetString("CurrentLevel", "two");
    store->SetString("CurrentLanguageName", "English");
    store->DeleteKey("NumberOfPlayerCoins");
  }
  return 0;
}
