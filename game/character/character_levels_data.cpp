/*
 * Answers what a character is at a given level and which character is in play. Levels count from 1
 * while levelsData counts from 0; FindLevelData makes that shift after a range test, and
 * GetLevelData builds on it with logging and a nearest record. NumberOfLevels joins the save flag
 * with the record count, and MaxHealth reads its threshold through that number. Validate checks
 * that thresholds rise from level to level and that the starting values fit between them.
 */
#include "game/character/character_levels_data.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/core/engine.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"

namespace game {

namespace {

// Reported where the data are read, not where they were written.
void ReportOutOfRange(int level, int count, int characterID) {
  // With no current engine there is no log to write to, but GetLevelData still returns a record.
  if (engine::Engine* engine = engine::Engine::Current()) {
    engine->GetLog().Error(fmt::format(
        "characters: level {} is out of range 1..{} for character {}", level, count, characterID));
  }
}

// The index is zero-based like the array, so a problem in level 2 is reported at levelsData[1].
std::string LevelPath(std::size_t index, std::string_view field) {
  return fmt::format("levelsData[{}].{}", index, field);
}

}  // namespace

void CharacterLevelDatum::Fields(engine::FieldVisitor& v) {
  v("startingHealth", startingHealth, engine::kRequired);
  v("requiredHealthToEvolve", requiredHealthToEvolve, engine::kRequired);
  v("startingScale", startingScale, engine::kRequired);
  v("endingScale", endingScale, engine::kRequired);
  v("startingMaxSpeed", startingMaxSpeed, engine::kRequired);
  v("endingMaxSpeed", endingMaxSpeed, engine::kRequired);
  v("damagePerPunch", damagePerPunch, engine::kRequired);
  v("characterRenderer", characterRenderer, engine::kRequired);
  v("evolveParticleEffect", evolveParticleEffect);
  v("devolveParticleEffect", devolveParticleEffect);
}

void AttackData::Fields(engine::FieldVisitor& v) {
  v("attackAnimationClip", attackAnimationClip);
  v("isRanged", isRanged);
  v("projectile", projectile);
  v("projectileSpeed", projectileSpeed);
}

void CharacterLevelsData::Fields(engine::FieldVisitor& v) {
  v("isDummy", isDummy);
  v("characterID", characterID, engine::kRequired);
  v("characterNameLocalizationKey", characterNameLocalizationKey);
  v("menuIcon", menuIcon);
  v("fillBgImage", fillBgImage);
  v("fillImage", fillImage);
  v("levelStart2RVIcon", levelStart2RVIcon);
  v("level3RevivalRVIcon", level3RevivalRVIcon);
  v("bossPrefabs", bossPrefabs);
  v("bossLaunchForceMultiplier", bossLaunchForceMultiplier, engine::kRequired);
  v("maxHealthForUI", maxHealthForUI);
  v("numberOfSkins", numberOfSkins);
  v("shouldNotUseWeaponAnims", shouldNotUseWeaponAnims);
  v("onlyProgressionUnlockPossible", onlyProgressionUnlockPossible);
  v("levelsData", levelsData, engine::kRequired);
}

const CharacterLevelDatum* CharacterLevelsData::FindLevelData(int level) const {
  if (level < 1 || level > LevelRecordCount()) return nullptr;
  return &levelsData[static_cast<std::size_t>(level - 1)];
}

const CharacterLevelDatum& CharacterLevelsData::GetLevelData(int level) const {
  if (const CharacterLevelDatum* datum = FindLevelData(level)) return *datum;
  ReportOutOfRange(level, LevelRecordCount(), characterID);
  // Static, so the returned reference stays valid after the call.
  static const CharacterLevelDatum kBlank;
  // Must come before the clamp: with no records the upper bound would be 0, below the lower bound
  // 1, which std::clamp does not allow.
  if (levelsData.empty()) return kBlank;
  // With three records, level 7 gives index 2 and level 0 gives index 0.
  return levelsData[static_cast<std::size_t>(std::clamp(level, 1, LevelRecordCount()) - 1)];
}

bool CharacterLevelsData::IsLevel4Unlocked(const SaveDataManager* save) const {
  return save && save->GetCharacterLevel4Unlocked(characterID);
}

int CharacterLevelsData::NumberOfLevels(const SaveDataManager* save) const {
  return (IsLevel4Unlocked(save) && LevelRecordCount() > 3) ? 4 : 3;
}

// With thresholds 10, 20, 30 and 50 this is 30 until level 4 is unlocked and 50 afterwards. With
// fewer than three records GetLevelData logs an error and the last threshold is used, or 0 when
// there are none.
int CharacterLevelsData::MaxHealth(const SaveDataManager* save) const {
  // The flag alone would ask a three-record character for a fourth record.
  return GetLevelData(NumberOfLevels(save)).requiredHealthToEvolve;
}

int CharacterLevelsData::NumberOfLevels() const {
  return NumberOfLevels(SaveDataManager::SceneInstance());
}

int CharacterLevelsData::MaxHealth() const {
  return MaxHealth(SaveDataManager::SceneInstance());
}

std::string CharacterLevelsData::CharacterName(const TextLookup& lookup) const {
  // Calling an empty std::function throws, so without a lookup the key itself stands in for the
  // name.
  return lookup ? lookup(characterNameLocalizationKey) : characterNameLocalizationKey;
}

const engine::TemplateRef* CharacterLevelsData::GetRandomBossPrefab(engine::Random& random,
                                                                    engine::Log& log) const {
  if (bossPrefabs.empty()) {
    log.Error(fmt::format("characters: character {} has no boss template", characterID));
    return nullptr;
  }
  // Relies on Range leaving out its upper bound: three templates have the valid indices 0 to 2,
  // and the call passes 0 and 3.
  const int index = random.Range(0, static_cast<int>(bossPrefabs.size()));
  return &bossPrefabs[static_cast<std::size_t>(index)];
}

// Only ever adds: a character with three or four records is left as it is.
void CharacterLevelsData::PadLevelsData() {
  while (levelsData.size() < 3) levelsData.emplace_back();
}

void CharacterLevelsData::Validate(engine::AssetValidation& v) const {
  if (characterID < 0) v.Error("characterID", "must not be negative (-1 means no character)");
  if (numberOfSkins < 0) v.Error("numberOfSkins", "must not be negative");
  if (bossLaunchForceMultiplier < 0.0f)
    v.Error("bossLaunchForceMultiplier", "must not be negative");
  // The checks above this line apply to placeholders as well; the level rules below do not.
  if (isDummy) return;  // a shop placeholder is never played

  if (levelsData.size() < 3) {
    v.Error("levelsData", fmt::format("needs at least 3 level records, has {}", levelsData.size()));
  } else if (levelsData.size() > 4) {
    v.Error("levelsData",
            fmt::format("has {} level records; level 4 is the last", levelsData.size()));
  }
  // Runs even when the record count was refused, so one pass can report count and level errors
  // together.
  for (std::size_t i = 0; i < levelsData.size(); ++i) {
    const CharacterLevelDatum& level = levelsData[i];
    const int threshold = level.requiredHealthToEvolve;
    if (i == 0 && threshold < 2) {
      // A new character starts at health 1 in level 1.
      v.Error(LevelPath(i, "requiredHealthToEvolve"),
              fmt::format("must be at least 2, is {}", threshold));
    }
    // An equal threshold is refused too: with 10 and 10, level 2 would have no health values of
    // its own.
    if (i > 0 && threshold <= levelsData[i - 1].requiredHealthToEvolve) {
      v.Error(LevelPath(i, "requiredHealthToEvolve"),
              fmt::format("must be above the previous level's {}, is {}",
                          levelsData[i - 1].requiredHealthToEvolve, threshold));
    }
    // A character at the threshold would already belong to the next level.
    if (level.startingHealth >= threshold) {
      v.Error(LevelPath(i, "startingHealth"),
              fmt::format("must be below the level's threshold {}, is {}", threshold,
                          level.startingHealth));
    }
    // With thresholds 10 and 20, this check and the one above it leave 10 to 19 for level 2's
    // starting health.
    if (i == 1 && level.startingHealth < levelsData[0].requiredHealthToEvolve) {
      // The level-2 reward and the revive put the character here by this value.
      v.Error(LevelPath(i, "startingHealth"),
              fmt::format("must lie in level 2's band from {}, is {}",
                          levelsData[0].requiredHealthToEvolve, level.startingHealth));
    }
    // Written as a negated comparison so that NaN, for which "> 0" is false, is reported as well.
    // The next three checks do the same.
    if (!(level.startingMaxSpeed > 0.0f))
      v.Error(LevelPath(i, "startingMaxSpeed"), "must be above 0");
    if (!(level.endingMaxSpeed > 0.0f)) v.Error(LevelPath(i, "endingMaxSpeed"), "must be above 0");
    if (!(level.startingScale > 0.0f)) v.Error(LevelPath(i, "startingScale"), "must be above 0");
    if (!(level.endingScale > 0.0f)) v.Error(LevelPath(i, "endingScale"), "must be above 0");
    if (level.damagePerPunch < 1) v.Error(LevelPath(i, "damagePerPunch"), "must be at least 1");
    if (level.characterRenderer.Empty())
      v.Error(LevelPath(i, "characterRenderer"), "needs a visual template");
  }
}

const CharacterLevelsData* FindCharacterData(const GameSettings& settings, int characterID) {
  for (const auto* list :
       {&settings.commonCharacters, &settings.rareCharacters, &settings.islandCharacters}) {
    for (const ContentRef<CharacterLevelsData>& ref : *list) {
      // The reference is tested before it is followed, so empty slots in the lists are passed
      // over.
      if (ref && ref->characterID == characterID) return ref.Get();
    }
  }
  return nullptr;
}

const CharacterLevelsData* CurrentCharacterData(const GameSettings& settings,
                                                const SaveDataManager* save, engine::Log* log) {
  // Needs both the switch and a reference: an enabled override with nothing in it falls through to
  // the save data.
  if (settings.characterOverrideEnabled && settings.characterOverride) {
    return settings.characterOverride.Get();
  }
  // Without a save the search uses ID 1.
  const int storedID = save ? save->CurrentCharacterID() : 1;
  if (const CharacterLevelsData* found = FindCharacterData(settings, storedID)) return found;

  const CharacterLevelsData* fallback = nullptr;
  // front() on an empty vector is undefined, hence the test. The fallback then stays null and the
  // second message below is the one logged.
  if (!settings.commonCharacters.empty()) fallback = settings.commonCharacters.front().Get();
  if (log) {
    if (fallback) {
      log->Error(fmt::format(
          "characters: the stored character ID {} matches no character; playing the first "
          "common character ({}) instead",
          storedID, fallback->characterID));
    } else {
      log->Error(fmt::format(
          "characters: the stored character ID {} matches no character and there is no first "
          "common character to play instead",
          storedID));
    }
  }
  return fallback;
}

}  // namespace game
