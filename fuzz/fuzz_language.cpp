// Language text resources: the input is the XML of the first language, read
// through its record the way the content check reads it, and parsed into
// entries the way the game loads its texts.
#include <cstdint>

#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "fuzz/fuzz_support.h"
#include "game/ui/language_data.h"
#include "game/ui/localization_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static engine::Log log;
  static engine::Assets assets(fuzz::AssetsCopy(), log);
  static const std::vector<std::string> records = [] {
    log.SetConsoleEnabled(false);
    return fuzz::FilesIn("data/languages", ".json");
  }();
  if (records.empty()) return 0;
  assets.ClearCache();
  engine::AssetErrors errors;
  const std::string record = records.front();
  const auto* language = assets.Load<game::LanguageData>(record, errors);
  if (!language || language->languageText.empty()) return 0;
  // Kept by value: clearing the cache below frees the record.
  const std::string textPath = language->languageText;
  fuzz::WriteFile(fuzz::AssetsCopy() / textPath, data, size);
  assets.ClearCache();
  errors.clear();
  (void)assets.Load<game::LanguageData>(record, errors);
  (void)game::ParseLanguageResource(std::string_view(reinterpret_cast<const char*>(data), size),
                                    textPath);
  return 0;
}
