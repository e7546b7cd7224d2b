#pragma once
// CharacterLevelsData: one playable monster as authored in
// assets/data/characters/*.json: its identity and icons, the boss templates
// it can face, and one CharacterLevelDatum per evolution level (health
// thresholds, scales, speeds, punch damage and the visual of that level).
//
// The game settings hold three lists of these (common, rare and island
// characters); the records are read-only at run time. Whether level 4 is in
// play depends on the save data, so NumberOfLevels and MaxHealth may change
// during a level (the level-4 offer unlocks it).
//
//   const CharacterLevelsData* data = CurrentCharacterData(settings, save, &log);
//   int top = data->MaxHealth(save);
//   const CharacterLevelDatum& level2 = data->GetLevelData(2);
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/base/log.h"
#include "engine/base/random.h"
#include "engine/core/fields.h"

namespace game {

class GameSettings;
class SaveDataManager;

// One evolution level. The character leaves the level for the next one when
// its health reaches requiredHealthToEvolve; the last level's threshold is
// the character's maximum health.
struct CharacterLevelDatum {
  // The health given when a reward, a revive or a character change puts the
  // character at this level (the game uses level 2's value).
  int startingHealth = 0;
  int requiredHealthToEvolve = 0;
  // Uniform scale of the visual at the lower and upper health end of the level.
  float startingScale = 0.0f;
  float endingScale = 0.0f;
  // Top speed on the island, units per second, at the two health ends.
  float startingMaxSpeed = 0.0f;
  float endingMaxSpeed = 0.0f;
  // Boss health taken by each punch and by the final kick.
  int damagePerPunch = 0;
  // The visual of this level (a template with a CharacterRenderer at its root).
  engine::TemplateRef characterRenderer;
  // Played on the new visual when the character rises into this level; may be empty.
  engine::TemplateRef evolveParticleEffect;
  engine::TemplateRef devolveParticleEffect;

  int StartingHealth() const { return startingHealth; }
  int RequiredHealthToEvolve() const { return requiredHealthToEvolve; }
  float StartingScale() const { return startingScale; }
  float EndingScale() const { return endingScale; }
  float StartingMaxSpeed() const { return startingMaxSpeed; }
  float EndingMaxSpeed() const { return endingMaxSpeed; }
  int DamagePerPunch() const { return damagePerPunch; }
  const engine::TemplateRef& CharacterRenderer() const { return characterRenderer; }
  const engine::TemplateRef& EvolveParticleEffect() const { return evolveParticleEffect; }
  const engine::TemplateRef& DevolveParticleEffect() const { return devolveParticleEffect; }

  void Fields(engine::FieldVisitor& v);
};

// One attack animation as authored. Plain data: nothing in the game reads it yet.
struct AttackData {
  std::string attackAnimationClip;  // asset path of the clip
  bool isRanged = false;
  engine::TemplateRef projectile;
  float projectileSpeed = 0.0f;

  const std::string& AttackAnimationClip() const { return attackAnimationClip; }
  bool IsRanged() const { return isRanged; }
  const engine::TemplateRef& Projectile() const { return projectile; }
  float ProjectileSpeed() const { return projectileSpeed; }

  void Fields(engine::FieldVisitor& v);
};

// Looks a text up by its localisation key (the localisation manager's GetValue).
using TextLookup = std::function<std::string(std::string_view key)>;

class CharacterLevelsData {
 public:
  // The authored fields, in declaration order (public: a plain record; the
  // game holds it const).
  bool isDummy = false;  // a placeholder tile of the character shop
  int characterID = 0;
  std::string characterNameLocalizationKey;
  // Sprites, by name.
  std::string menuIcon;
  std::string fillBgImage;
  std::string fillImage;
  std::string levelStart2RVIcon;
  std::string level3RevivalRVIcon;
  std::vector<engine::TemplateRef> bossPrefabs;
  float bossLaunchForceMultiplier = 0.0f;
  int maxHealthForUI = 0;
  int numberOfSkins = 0;
  bool shouldNotUseWeaponAnims = false;
  bool onlyProgressionUnlockPossible = false;
  // Level 1 first; at least three, a fourth only used once level 4 is unlocked.
  std::vector<CharacterLevelDatum> levelsData;

  // The record of `level` (counted from 1). A level outside 1 .. count is
  // reported to the engine log as out of range and answers the nearest
  // record (a blank one when there are none), so a caller never crashes on
  // bad data.
  const CharacterLevelDatum& GetLevelData(int level) const;
  // The record of `level`, or nullptr when it is out of range (nothing logged).
  const CharacterLevelDatum* FindLevelData(int level) const;
  int LevelRecordCount() const { return static_cast<int>(levelsData.size()); }

  // Whether the save data has unlocked level 4 for this character (false
  // without a save).
  bool IsLevel4Unlocked(const SaveDataManager* save) const;
  // 4 when level 4 is unlocked and a fourth record exists; otherwise 3.
  int NumberOfLevels(const SaveDataManager* save) const;
  // The threshold of record NumberOfLevels: a character flagged for level 4
  // with only three records keeps the third threshold.
  int MaxHealth(const SaveDataManager* save) const;
  // The same against the scene's save data manager.
  int NumberOfLevels() const;
  int MaxHealth() const;

  // The localised name (`lookup` is the localisation manager's GetValue).
  std::string CharacterName(const TextLookup& lookup) const;
  // One entry of bossPrefabs, uniformly at random; nullptr (with an error in
  // `log`) when there is none.
  const engine::TemplateRef* GetRandomBossPrefab(engine::Random& random, engine::Log& log) const;

  bool IsDummy() const { return isDummy; }
  int CharacterID() const { return characterID; }
  void SetCharacterID(int id) { characterID = id; }
  const std::string& CharacterNameLocalizationKey() const { return characterNameLocalizationKey; }
  const std::string& MenuIcon() const { return menuIcon; }
  const std::string& FillBgImage() const { return fillBgImage; }
  void SetFillBgImage(std::string sprite) { fillBgImage = std::move(sprite); }
  const std::string& FillImage() const { return fillImage; }
  void SetFillImage(std::string sprite) { fillImage = std::move(sprite); }
  const std::string& LevelStart2RVIcon() const { return levelStart2RVIcon; }
  const std::string& Level3RevivalRVIcon() const { return level3RevivalRVIcon; }
  const std::vector<engine::TemplateRef>& BossPrefabs() const { return bossPrefabs; }
  float BossLaunchForceMultiplier() const { return bossLaunchForceMultiplier; }
  int MaxHealthForUI() const { return maxHealthForUI; }
  int NumberOfSkins() const { return numberOfSkins; }
  bool ShouldNotUseWeaponAnims() const { return shouldNotUseWeaponAnims; }
  bool OnlyProgressionUnlockPossible() const { return onlyProgressionUnlockPossible; }
  const std::vector<CharacterLevelDatum>& LevelsData() const { return levelsData; }

  void Fields(engine::FieldVisitor& v);
  // The content rules of one character (see the .cpp); placeholders are exempt.
  void Validate(engine::AssetValidation& v) const;

  // Appends blank records until there are three (the authoring tool's fix-up).
  void PadLevelsData();
};

// The first character with that ID among the common, then rare, then island
// characters of the settings; nullptr when none matches.
const CharacterLevelsData* FindCharacterData(const GameSettings& settings, int characterID);

// The character the game plays: the settings' override when enabled, else the
// character of the save data's current ID. A stored ID that matches no
// character is reported to `log` (when given) and the first common character
// is used; the stored key is left as it is. nullptr only when the settings
// have no usable character at all (also reported).
const CharacterLevelsData* CurrentCharacterData(const GameSettings& settings,
                                                const SaveDataManager* save, engine::Log* log);

}  // namespace game

namespace engine {
template <>
constexpr std::string_view AssetKindName<game::CharacterLevelsData>() {
  return "character";
}
}  // namespace engine
