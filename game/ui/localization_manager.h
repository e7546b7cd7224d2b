#pragma once
// LocalizationManager: the game scene's texts in the player's language.
//
// It loads the text resource of the language stored in the save data when
// it is created (so labels that read their text once, at their start, never
// see a language that is not there yet), again when it starts, and on every
// GameSessionEvents.onLanguageUpdated; each load ends with
// onLanguageTextUpdate, at which every text owner refreshes.
//
// A stored name that no language of the settings has reads as "English"
// (else the first language), with a warning once per run; the stored name
// itself is left as it is. Faults of a resource (unreadable, malformed, no
// <resources> root, an entry without a name) are reported once per run.
//
// Parsed resources are kept for the run with the engine's assets, so a level
// reload does not parse them again.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "game/core/scene_singleton.h"

namespace game {

class GameSettings;
class LanguageData;

struct TextKeyValue {
  std::string key;
  std::string value;
};

struct Language {
  std::string languageName;  // the language record's own object name ("English", "简体中文")
  std::vector<TextKeyValue> textKeyValueList;  // document order; duplicates all kept
};

// What one text resource holds: its entries, and every fault found in it
// (each names the resource and where), as errors and warnings.
struct ParsedLanguageResource {
  std::vector<TextKeyValue> entries;
  std::vector<std::string> errors;
  std::vector<std::string> warnings;
};

// A resource larger than this is refused unread.
inline constexpr std::size_t kMaxLanguageResourceBytes = 4 * 1024 * 1024;

// Parses one text resource: each child element of the root `resources`,
// whatever its element name, is an entry keyed by its attribute `name`, its
// value the text inside it with nested markup removed (entities, character
// references and CDATA decoded, whitespace kept). `source` names the
// resource in the messages.
ParsedLanguageResource ParseLanguageResource(std::string_view xml, std::string_view source);

// The language record to load for a stored name: its own, else "English",
// else the first; nullptr when the settings have no languages.
const LanguageData* LanguageForStoredName(const GameSettings& settings, std::string_view name);

// The value a lookup gives when no language is loaded or the key is not there.
inline constexpr std::string_view kUndefinedText = "Undefined";

class LocalizationManager : public SceneSingleton<LocalizationManager> {
 public:
  // The value of the first entry with exactly this key; "Undefined" when
  // there is none or no language is loaded.
  std::string GetValue(std::string_view key) const;
  // The same, without the stand-in: nothing when the key is missing.
  std::optional<std::string> FindValue(std::string_view key) const;
  // A text for the player: the key's value, else the key itself, with a
  // warning once per run and key (a missing text should stand out, not read
  // as a word).
  std::string GetTextOrKey(std::string_view key) const;

  const Language& CurrentLanguage() const { return currentLanguage; }
  // Loads the stored language's texts and announces them.
  void Load();

  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void HandleLanguageUpdated();

  Language currentLanguage;
  bool loaded_ = false;
};

// The text of `key` in the scene's language; the key itself while no
// localisation manager is live.
std::string Localized(std::string_view key);

// --check-assets: every text key the content uses (LocalizedText keys in
// templates and scenes, the screens' prefix keys, character and boss name
// keys) is in every language's resource.
void CheckLocalizationKeys(engine::Assets& assets, engine::AssetErrors& errors);

}  // namespace game
