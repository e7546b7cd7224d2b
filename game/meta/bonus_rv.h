#pragma once
// BonusRV: one bonus the main menu offers for a rewarded video, and the
// kinds of bonus (armour, a weapon, wings, a new skin, a food or coin
// magnet, food turned into coins, food of any level, a level-2 start, a
// fourth evolution level, extra speed, a free character). Each record is a
// file under data/bonus/ whose "kind" names its concrete class; the settings'
// bonusRVs list them with their weights.
//
// One file is one record: loading a file as a BonusRV, an Armour or a Weapon
// answers the same object, so the renderer's worn-item lists (which compare
// pointers) match the offer the save data names by ID.
//
// A kind says whether it makes sense for a character (IsRVApplicableToCharacter)
// and applies itself (ApplyRVBonus) through a BonusContext: the engine, the
// settings and the save data of the scene.
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "game/core/game_settings.h"

namespace engine {
class Engine;
}

namespace game {

class CharacterLevelsData;
class GameEvents;
class SaveDataManager;

struct BonusContext {
  engine::Engine& engine;
  const GameSettings& settings;
  SaveDataManager& save;
  GameEvents* hub = nullptr;  // the scene's; may be empty in a unit of the rules
};

class BonusRV {
 public:
  virtual ~BonusRV() = default;

  // --- Authored ---
  std::string kind;
  int bonusRVID = 0;
  std::string bonusIcon;  // sprite names
  std::string bonusIcon2;
  std::string bonusText;  // authoring notes; the player reads the keys' texts
  std::string bonusText2;
  std::string localizationTextKey;
  std::string localizationText2Key;
  bool disableCharacterShopOnApplication = false;
  std::vector<ContentRef<BonusRV>> nonCompatibleBonusRVs;

  int BonusRVID() const { return bonusRVID; }
  const std::string& BonusIcon2() const { return bonusIcon2; }
  bool DisableCharacterShopOnApplication() const { return disableCharacterShopOnApplication; }
  // The asset path this record was loaded from ("data/bonus/armour_plate.json").
  const std::string& Path() const { return path_; }
  void SetPath(std::string path) { path_ = std::move(path); }

  // The icon the offer button shows; the skin and character offers show the
  // player's current skin or their character.
  virtual std::string BonusIcon(const BonusContext& ctx) const;
  virtual bool IsRareIconEnabled(const BonusContext& ctx) const;
  // The default step: announces that the character shop closes for this
  // level when the offer says so.
  virtual void ApplyRVBonus(BonusContext& ctx) const;
  virtual bool IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                         const BonusContext& ctx) const;
  // False for the offer itself and for the offers this one lists as not to
  // be shown beside it.
  bool IsBonusRVCompatible(const BonusRV* other) const;

  virtual void Fields(engine::FieldVisitor& v);

 protected:
  void ApplyBase(BonusContext& ctx) const { BonusRV::ApplyRVBonus(ctx); }

 private:
  std::string path_;
};

// Worn by the character; saved per character by bonusRVID.
class Armour : public BonusRV {
 public:
  void ApplyRVBonus(BonusContext& ctx) const override;
  bool IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                 const BonusContext& ctx) const override;
};

class Weapon : public BonusRV {
 public:
  float launchForceMultiplier = 0.0f;  // added to the character's boss launch multiplier
  float LaunchForceMultiplier() const { return launchForceMultiplier; }

  void ApplyRVBonus(BonusContext& ctx) const override;
  bool IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                 const BonusContext& ctx) const override;
  void Fields(engine::FieldVisitor& v) override;
};

class Wings : public BonusRV {
 public:
  void ApplyRVBonus(BonusContext& ctx) const override;
  bool IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                 const BonusContext& ctx) const override;
};

class ChangeMonsterSkin : public BonusRV {
 public:
  std::string BonusIcon(const BonusContext& ctx) const override;
  void ApplyRVBonus(BonusContext& ctx) const override;
  bool IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                 const BonusContext& ctx) const override;
};

// A bonus with no effect of its own beyond the default step.
class DogRV : public BonusRV {};

class EatAnyLevelFood : public BonusRV {
 public:
  void ApplyRVBonus(BonusContext& ctx) const override;
};

class FoodMagnet : public BonusRV {
 public:
  float magnetSpeed = 0.0f;
  float magnetRange = 0.0f;
  void ApplyRVBonus(BonusContext& ctx) const override;
  void Fields(engine::FieldVisitor& v) override;
};

class FoodToCoins : public BonusRV {
 public:
  engine::TemplateRef level1CoinsPrefab;
  engine::TemplateRef level2CoinsPrefab;
  engine::TemplateRef level3CoinsPrefab;
  void ApplyRVBonus(BonusContext& ctx) const override;
  void Fields(engine::FieldVisitor& v) override;
};

class Level2Upgrade : public BonusRV {
 public:
  void ApplyRVBonus(BonusContext& ctx) const override;
};

class Level4Evolution : public BonusRV {
 public:
  void ApplyRVBonus(BonusContext& ctx) const override;
  bool IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                 const BonusContext& ctx) const override;
};

class SpeedMultiplier : public BonusRV {
 public:
  float playerCharacterSpeedMultiplier = 0.0f;
  void ApplyRVBonus(BonusContext& ctx) const override;
  void Fields(engine::FieldVisitor& v) override;
};

class UnlockRandomMonster : public BonusRV {
 public:
  ContentRef<CharacterLevelsData> characterLevelsData;
  std::string BonusIcon(const BonusContext& ctx) const override;
  bool IsRareIconEnabled(const BonusContext& ctx) const override;
  void ApplyRVBonus(BonusContext& ctx) const override;
  bool IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                 const BonusContext& ctx) const override;
  void Fields(engine::FieldVisitor& v) override;
};

inline constexpr std::string_view kBonusFolder = "data/bonus";

// --- Queries over the settings' bonusRVs ---
// A weighted random offer applicable to the current character; with `other`,
// one compatible with it and not it. nullptr when none qualifies.
const BonusRV* GetRandomBonusRV(const BonusContext& ctx, const BonusRV* other);
// The first Armour / Weapon of bonusRVs with that ID; nullptr otherwise (-1 is none).
const Armour* GetArmour(const GameSettings& settings, int armourID);
const Weapon* GetWeapon(const GameSettings& settings, int weaponID);

// Installs the BonusRV, Armour and Weapon kinds (before the settings load).
void RegisterBonusRVContent(engine::Assets& assets);

}  // namespace game
