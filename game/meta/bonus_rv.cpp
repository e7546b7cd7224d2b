/*
 * Loads bonus records from JSON, decides which of them suit the current character, and applies
 * them. A file's "kind" selects an entry of kKinds, whose loader builds the concrete class; Armour
 * and Weapon references pass through the same loader. GetRandomBonusRV filters the settings'
 * offers by applicability and compatibility, then draws one by weight. Applying an offer writes to
 * the save data, raises events on the hub or changes objects in the running scene, depending on
 * its class.
 */
#include "game/meta/bonus_rv.h"

#include <algorithm>

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "game/character/character_levels_data.h"
#include "game/character/character_renderer.h"
#include "game/character/player_character.h"
#include "game/core/game_events.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/meta/progression_rules.h"
#include "game/world/coin_magnet_component.h"
#include "game/world/coins.h"
#include "game/world/food.h"
#include "game/world/food_magnet_component.h"
#include "game/world/food_spawner.h"

namespace engine {
// These specialisations must be declared before the loaders below use AssetKindName for the two
// types, or the program is ill-formed.
template <>
constexpr std::string_view AssetKindName<game::Armour>() {
  return "Armour";
}
template <>
constexpr std::string_view AssetKindName<game::Weapon>() {
  return "Weapon";
}
}  // namespace engine

namespace game {

namespace {

// --- Loading: one file, one record ---

template <class T>
const BonusRV* LoadAs(engine::Assets& assets, std::string_view path, engine::AssetErrors& errors) {
  const T* record = assets.Load<T>(path, errors);
  // The loaded record is const, but it has to know its own path. The path is stored normalised
  // because ListsOffer compares it with normalised references.
  if (record) const_cast<T*>(record)->SetPath(engine::Assets::Normalise(path));
  return record;
}

// Every loader returns the base type, so one table can hold the loaders of all the concrete
// classes.
struct KindEntry {
  std::string_view name;
  const BonusRV* (*load)(engine::Assets&, std::string_view, engine::AssetErrors&);
};

// A new kind of bonus needs an entry here, or its files are rejected as unknown. The error texts
// list the names from this same table.
constexpr KindEntry kKinds[] = {
    {"Armour", &LoadAs<Armour>},
    {"Weapon", &LoadAs<Weapon>},
    {"Wings", &LoadAs<Wings>},
    {"ChangeMonsterSkin", &LoadAs<ChangeMonsterSkin>},
    {"DogRV", &LoadAs<DogRV>},
    {"EatAnyLevelFood", &LoadAs<EatAnyLevelFood>},
    {"FoodMagnet", &LoadAs<FoodMagnet>},
    {"FoodToCoins", &LoadAs<FoodToCoins>},
    {"Level2Upgrade", &LoadAs<Level2Upgrade>},
    {"Level4Evolution", &LoadAs<Level4Evolution>},
    {"SpeedMultiplier", &LoadAs<SpeedMultiplier>},
    {"UnlockRandomMonster", &LoadAs<UnlockRandomMonster>},
};

std::string KindList() {
  std::string out;
  for (const KindEntry& k : kKinds) out += fmt::format("{}\"{}\"", out.empty() ? "" : ", ", k.name);
  return out;
}

// Reads the file's "kind" and loads the concrete record (cached per file and kind).
const BonusRV* LoadBonusRV(engine::Assets& assets, std::string_view path,
                           engine::AssetErrors& errors) {
  const nlohmann::json* json = assets.Json(path, &errors);
  if (!json) return nullptr;
  const std::string file = engine::Assets::Normalise(path);
  const auto kind = json->is_object() ? json->find("kind") : json->end();
  // Not an object, no "kind" and a "kind" that is not a string all give the same error. The order
  // matters: the iterator is dereferenced only after it is known not to be the end.
  if (!json->is_object() || kind == json->end() || !kind->is_string()) {
    errors.push_back({file, "kind", fmt::format("expected one of {}", KindList())});
    return nullptr;
  }
  const std::string name = kind->get<std::string>();
  for (const KindEntry& k : kKinds)
    if (k.name == name) return k.load(assets, path, errors);
  errors.push_back(
      {file, "kind",
       fmt::format("unknown bonus kind \"{}\" (expected one of {})", name, KindList())});
  return nullptr;
}

// An Armour or Weapon reference goes through the BonusRV loader, so it is the
// very record the offer list holds.
template <class T>
const T* LoadWorn(engine::Assets& assets, std::string_view path, engine::AssetErrors& errors) {
  const BonusRV* any = LoadBonusRV(assets, path, errors);
  if (!any) return nullptr;
  // The cast fails when the file holds another kind. A Wings file behind an Armour reference
  // reports: expected "Armour", found "Wings".
  const T* worn = dynamic_cast<const T*>(any);
  if (!worn)
    errors.push_back(
        {engine::Assets::Normalise(path), "kind",
         fmt::format("expected \"{}\", found \"{}\"", engine::AssetKindName<T>(), any->kind)});
  return worn;
}

// A string field of a JSON object; "" when missing or not a string.
std::string StringField(const nlohmann::json& object, const char* field) {
  auto it = object.find(field);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// --- The character's visuals, read from their templates ---

// The CharacterRenderer component of a level's template; nullptr when none.
const nlohmann::json* RendererJson(engine::Engine& engine, const engine::TemplateRef& ref) {
  // Reads the template's JSON instead of instantiating it, so levels that are not in the scene can
  // be examined too. The result points into the JSON held by the assets and is not owned by the
  // caller.
  auto* assets = engine.GetModule<engine::Assets>();
  if (!assets || ref.Path().empty()) return nullptr;
  const nlohmann::json* tree = assets->Json(ref.Path());
  if (!tree || !tree->is_object()) return nullptr;
  auto components = tree->find("components");
  if (components == tree->end() || !components->is_array()) return nullptr;
  // Only the template's top-level component list is searched, and the first match wins.
  for (const nlohmann::json& c : *components)
    if (c.is_object() && StringField(c, "type") == "CharacterRenderer") return &c;
  return nullptr;
}

// Levels 1 .. min(records, 3) of the character, each passing `test` on its
// renderer's JSON; false when a level has no renderer.
template <class F>
bool EveryFirstLevel(const CharacterLevelsData& character, engine::Engine& engine, F&& test) {
  const int levels = std::min(character.LevelRecordCount(), 3);
  // Without this, a character with no level records would skip the loop and count as passing.
  if (levels <= 0) return false;
  for (int level = 1; level <= levels; ++level) {
    const CharacterLevelDatum* datum = character.FindLevelData(level);
    const nlohmann::json* renderer =
        datum ? RendererJson(engine, datum->CharacterRenderer()) : nullptr;
    if (!renderer || !test(*renderer)) return false;
  }
  return true;
}

// Whether the renderer's list `listField` has an entry whose `refField` is `path`.
bool ListsOffer(const nlohmann::json& renderer, std::string_view listField,
                std::string_view refField, const std::string& path) {
  auto list = renderer.find(listField);
  if (list == renderer.end() || !list->is_array()) return false;
  for (const nlohmann::json& entry : *list) {
    // A malformed entry is passed over; it does not hide a valid one later in the list.
    if (!entry.is_object()) continue;
    auto ref = entry.find(refField);
    if (ref != entry.end() && ref->is_string() &&
        engine::Assets::Normalise(ref->get<std::string>()) == path)
      return true;
  }
  return false;
}

// Worn items, wings and skins are saved under this ID. The applicability checks that use it expect
// the character passed to them to be the current one.
int CurrentID(const BonusContext& ctx) {
  return ctx.save.CurrentCharacterID();
}

// Any missing link (player, visual or component) gives nullptr; callers then use the authored icon
// or leave out the effect.
CharacterRenderer* PlayerRenderer() {
  PlayerCharacter* player = FindPlayerCharacter();
  engine::GameObject* visual = player ? player->CurrentCharacterRenderer() : nullptr;
  return visual ? visual->GetComponent<CharacterRenderer>() : nullptr;
}

}  // namespace

// --- BonusRV ---

void BonusRV::Fields(engine::FieldVisitor& v) {
  v("kind", kind);
  v("bonusRVID", bonusRVID);
  v("bonusIcon", bonusIcon);
  v("bonusIcon2", bonusIcon2);
  v("bonusText", bonusText);
  v("bonusText2", bonusText2);
  v("localizationTextKey", localizationTextKey);
  v("localizationText2Key", localizationText2Key);
  v("disableCharacterShopOnApplication", disableCharacterShopOnApplication);
  v("nonCompatibleBonusRVs", nonCompatibleBonusRVs);
}

std::string BonusRV::BonusIcon(const BonusContext&) const {
  return bonusIcon;
}
bool BonusRV::IsRareIconEnabled(const BonusContext&) const {
  return false;
}

void BonusRV::ApplyRVBonus(BonusContext& ctx) const {
  if (disableCharacterShopOnApplication && ctx.hub)
    ctx.hub->onBonusRVAppliedWithCharacterShopDisable.Invoke();
}

bool BonusRV::IsRVApplicableToCharacter(const CharacterLevelsData&, const BonusContext&) const {
  return true;
}

// Reads only this offer's own list. If A lists B but B does not list A, A refuses B while B
// accepts A, so it matters which of the two is asked.
bool BonusRV::IsBonusRVCompatible(const BonusRV* other) const {
  if (other == this) return false;
  for (const ContentRef<BonusRV>& listed : nonCompatibleBonusRVs)
    if (listed.Get() == other) return false;
  return true;
}

// --- Worn items ---

void Armour::ApplyRVBonus(BonusContext& ctx) const {
  ApplyBase(ctx);
  // Only the ID is saved; GetArmour turns it back into a record.
  ctx.save.SetCurrentArmourID(CurrentID(ctx), bonusRVID);
}

bool Armour::IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                       const BonusContext& ctx) const {
  // The save lookup comes first and spares reading the templates for armour already worn.
  if (ctx.save.GetCurrentArmourID(CurrentID(ctx)) == bonusRVID) return false;
  // The armour must appear in the renderer of each level tested; being absent from one of them
  // withdraws the offer.
  return EveryFirstLevel(character, ctx.engine, [this](const nlohmann::json& r) {
    return ListsOffer(r, "armourRenderers", "armorBonusRV", Path());
  });
}

// The base call visits the shared fields; an override that left it out would lose the ID, icons
// and texts.
void Weapon::Fields(engine::FieldVisitor& v) {
  BonusRV::Fields(v);
  v("launchForceMultiplier", launchForceMultiplier);
}

// The weapon and wings never close the character shop.
void Weapon::ApplyRVBonus(BonusContext& ctx) const {
  ctx.save.SetCurrentWeaponID(CurrentID(ctx), bonusRVID);
}

bool Weapon::IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                       const BonusContext& ctx) const {
  // Same rule as for Armour, against the renderer's weapon list.
  if (ctx.save.GetCurrentWeaponID(CurrentID(ctx)) == bonusRVID) return false;
  return EveryFirstLevel(character, ctx.engine, [this](const nlohmann::json& r) {
    return ListsOffer(r, "weaponRenderers", "weaponBonusRV", Path());
  });
}

void Wings::ApplyRVBonus(BonusContext& ctx) const {
  ctx.save.SetWingsEnabled(CurrentID(ctx), true);
}

bool Wings::IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                      const BonusContext& ctx) const {
  // Wings already on are not offered again.
  if (ctx.save.GetWingsEnabled(CurrentID(ctx))) return false;
  // Wings are not matched by offer path: the renderer only has to name its wing renderers and
  // their animator.
  return EveryFirstLevel(character, ctx.engine, [](const nlohmann::json& r) {
    auto wings = r.find("wingRenderers");
    auto animator = r.find("wingsAnimator");
    // An empty list is refused here because the loop below would find nothing wrong with it.
    if (wings == r.end() || !wings->is_array() || wings->empty()) return false;
    // One blank name spoils the whole list, so a pair with only one wing named is refused.
    for (const nlohmann::json& w : *wings)
      if (!w.is_string() || w.get<std::string>().empty()) return false;
    return animator != r.end() && animator->is_string() && !animator->get<std::string>().empty();
  });
}

// --- Skins ---

std::string ChangeMonsterSkin::BonusIcon(const BonusContext& ctx) const {
  if (CharacterRenderer* renderer = PlayerRenderer()) {
    const int index = ctx.save.GetCurrentCharacterSkinIndex(CurrentID(ctx));
    // The saved index is checked against this renderer's own list, which may be shorter; outside
    // it, the authored icon is used.
    if (index >= 0 && index < static_cast<int>(renderer->skinData.size()))
      return renderer->skinData[static_cast<size_t>(index)].skinIcon;
  }
  return bonusIcon;
}

void ChangeMonsterSkin::ApplyRVBonus(BonusContext& ctx) const {
  ApplyBase(ctx);
  const int id = CurrentID(ctx);
  const CharacterLevelsData* data = CurrentCharacterData(ctx.settings, &ctx.save, nullptr);
  // Without character data the count is taken as 1, which leaves one skin unlocked and the index
  // at 0.
  const int skins = data ? data->numberOfSkins : 1;
  // Adds one skin, capped at the character's count and never below 1. With 4 skins, 2 unlocked
  // becomes 3, and 4 stays 4.
  const int unlocked =
      std::max(1, std::min(ctx.save.GetNumberOfCharacterSkinsUnlocked(id) + 1, skins));
  ctx.save.SetNumberOfCharacterSkinsUnlocked(id, unlocked);
  // Moves to the skin after the current one, which need not be the one just unlocked: at index 0
  // with 3 now unlocked it selects 1. Past the last unlocked skin it wraps: with 4 unlocked, index
  // 3 goes to 4 and then to 0.
  int index = ctx.save.GetCurrentCharacterSkinIndex(id) + 1;
  if (index >= unlocked) index = 0;
  ctx.save.SetCurrentCharacterSkinIndex(id, index);
}

bool ChangeMonsterSkin::IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                                  const BonusContext& ctx) const {
  return ctx.save.GetNumberOfCharacterSkinsUnlocked(CurrentID(ctx)) < character.numberOfSkins;
}

// --- This level only ---

void EatAnyLevelFood::ApplyRVBonus(BonusContext& ctx) const {
  ApplyBase(ctx);
  // Changes the food the spawners hold at this moment; a spawner without food is passed over.
  for (FoodSpawner* spawner : ctx.engine.FindObjectsOfType<FoodSpawner>())
    if (Food* food = spawner->SpawnedFood()) food->SetRequiredLevel(1);
}

void FoodMagnet::Fields(engine::FieldVisitor& v) {
  BonusRV::Fields(v);
  v("magnetSpeed", magnetSpeed);
  v("magnetRange", magnetRange);
}

void FoodMagnet::ApplyRVBonus(BonusContext& ctx) const {
  ApplyBase(ctx);
  for (Food* food : ctx.engine.FindObjectsOfType<Food>()) {
    // Food that already has a magnet keeps it, so applying the bonus twice neither adds a second
    // component nor changes the speed and range of the first.
    if (food->Owner().GetComponent<FoodMagnetComponent>()) continue;
    auto& magnet = food->Owner().AddComponent<FoodMagnetComponent>();
    magnet.SetMagnetSpeed(magnetSpeed);
    magnet.SetMagnetRange(magnetRange);
    // Called last, so it runs with the speed and range already set.
    magnet.ManualAwake();
  }
  for (Coins* coins : ctx.engine.FindObjectsOfType<Coins>()) {
    // Coins follow the same rule as food.
    if (coins->Owner().GetComponent<CoinMagnetComponent>()) continue;
    auto& magnet = coins->Owner().AddComponent<CoinMagnetComponent>();
    magnet.SetMagnetSpeed(magnetSpeed);
    magnet.SetMagnetRange(magnetRange);
    magnet.ManualAwake();
  }
  // The loops reach only food and coins that exist now. The level manager and the player's
  // renderer are told separately, and either may be absent.
  if (LevelManager* level = LevelManager::SceneInstance()) level->SetPlayerMagnetEnabled(true);
  if (CharacterRenderer* renderer = PlayerRenderer()) renderer->SetMagnetEffectsEnabled(true);
}

void FoodToCoins::Fields(engine::FieldVisitor& v) {
  BonusRV::Fields(v);
  v("level1CoinsPrefab", level1CoinsPrefab);
  v("level2CoinsPrefab", level2CoinsPrefab);
  v("level3CoinsPrefab", level3CoinsPrefab);
}

void FoodToCoins::ApplyRVBonus(BonusContext& ctx) const {
  ApplyBase(ctx);
  auto* templates = ctx.engine.GetModule<engine::Templates>();
  for (FoodSpawner* spawner : ctx.engine.FindObjectsOfType<FoodSpawner>()) {
    Food* food = spawner->SpawnedFood();
    // The spawned food's required level takes precedence; the spawner's authored level stands in
    // when there is no food.
    const int level = food ? food->RequiredLevel() : spawner->level;
    // Level 3 and above use the third prefab, level 2 the second, and everything else, 0 included,
    // the first.
    const engine::TemplateRef& coins =
        level >= 3 ? level3CoinsPrefab : (level == 2 ? level2CoinsPrefab : level1CoinsPrefab);
    engine::Transform& at = spawner->Owner().GetTransform();
    // Without a template module or a prefab path no coins appear, but the spawner is still removed
    // below.
    if (templates && !coins.Path().empty()) {
      engine::InstantiateOptions options;
      // The coins go into the spawner's own scene and take its place and rotation.
      options.scene = &spawner->Owner().GetScene();
      options.position = at.Position();
      options.rotation = at.Rotation();
      templates->Instantiate(coins, options);
    }
    // Comes after the coins are placed, because their position and rotation are read from this
    // object's transform.
    ctx.engine.Destroy(spawner->Owner());
  }
}

void Level2Upgrade::ApplyRVBonus(BonusContext& ctx) const {
  ApplyBase(ctx);
  // The upgrade itself is left to the event's listeners; with no hub, nothing is announced.
  if (ctx.hub) ctx.hub->onMainMenuLevel2RVRewarded.Invoke();
}

void Level4Evolution::ApplyRVBonus(BonusContext& ctx) const {
  ApplyBase(ctx);
  // Saved for the current character, so the unlock outlasts this level.
  ctx.save.SetCharacterLevel4Unlocked(CurrentID(ctx), true);
}

// Only a character with a fourth level still locked can evolve once more.
bool Level4Evolution::IsRVApplicableToCharacter(const CharacterLevelsData& character,
                                                const BonusContext& ctx) const {
  return character.LevelRecordCount() > 3 &&
         !ctx.save.GetCharacterLevel4Unlocked(character.characterID);
}

void SpeedMultiplier::Fields(engine::FieldVisitor& v) {
  BonusRV::Fields(v);
  v("playerCharacterSpeedMultiplier", playerCharacterSpeedMultiplier);
}

void SpeedMultiplier::ApplyRVBonus(BonusContext& ctx) const {
  ApplyBase(ctx);
  // The bonus is added, not multiplied: a multiplier of 1.0 with a bonus of 0.5 becomes 1.5, and a
  // second application makes it 2.0. Without a player nothing changes.
  if (PlayerCharacter* player = FindPlayerCharacter())
    player->SetMaxSidewaysSpeedMultiplier(player->MaxSidewaysSpeedMultiplier() +
                                          playerCharacterSpeedMultiplier);
}

// --- A free character ---

void UnlockRandomMonster::Fields(engine::FieldVisitor& v) {
  BonusRV::Fields(v);
  v("characterLevelsData", characterLevelsData);
}

std::string UnlockRandomMonster::BonusIcon(const BonusContext&) const {
  // With no character referenced, the offer falls back to its own icon.
  return characterLevelsData ? characterLevelsData->menuIcon : bonusIcon;
}

bool UnlockRandomMonster::IsRareIconEnabled(const BonusContext& ctx) const {
  return characterLevelsData && IsCharacterRare(ctx.settings, *characterLevelsData.Get());
}

void UnlockRandomMonster::ApplyRVBonus(BonusContext& ctx) const {
  ApplyBase(ctx);
  // The base step has already run by now, so an offer without a character can still close the
  // shop.
  if (!characterLevelsData) return;
  const int id = characterLevelsData->characterID;
  // Unlocked before it is made current, so the save does not name a locked character as the
  // current one in between.
  ctx.save.SetCharacterUnlocked(id, true);
  ctx.save.SetCurrentCharacterID(id);
}

bool UnlockRandomMonster::IsRVApplicableToCharacter(const CharacterLevelsData&,
                                                    const BonusContext& ctx) const {
  if (!characterLevelsData) return false;
  const int id = characterLevelsData->characterID;
  // Leaves out a character already owned, and the one the player is due to get next through normal
  // progression.
  return !ctx.save.GetCharacterUnlocked(id) &&
         id != GetNextProgressionCharacterID(ctx.settings, ctx.save);
}

// --- Queries ---

const BonusRV* GetRandomBonusRV(const BonusContext& ctx, const BonusRV* other) {
  const CharacterLevelsData* current = CurrentCharacterData(ctx.settings, &ctx.save, nullptr);
  // Applicability is judged against the current character, so without one there is nothing to
  // offer.
  if (!current) return nullptr;
  std::vector<const BonusRVDatum*> candidates;
  float sum = 0.0f;
  for (const BonusRVDatum& datum : ctx.settings.BonusRVData()) {
    const BonusRV* offer = datum.bonusRV.Get();
    if (!offer || !offer->IsRVApplicableToCharacter(*current, ctx)) continue;
    // The candidate is asked about the other offer, so it is the candidate's list of exclusions
    // that counts here.
    if (other && (offer == other || !offer->IsBonusRVCompatible(other))) continue;
    candidates.push_back(&datum);
    // A negative weight adds nothing, matching the loop below, which skips it; the stretches
    // therefore cover exactly 0 to the sum.
    sum += std::max(0.0f, datum.probability);
  }
  // Returns before the draw, so a call with nothing to offer does not advance the random source.
  if (candidates.empty() || sum <= 0.0f) return nullptr;
  const float r = ctx.engine.GetRandom().Range(0.0f, sum);
  float a = 0.0f;
  // With weights 1, 0, 3 the sum is 4. A draw of 2.5 misses [0, 1], passes over the zero and lands
  // in [1, 4], the third offer. A draw of exactly 1 goes to the first.
  for (const BonusRVDatum* datum : candidates) {
    if (datum->probability <= 0.0f) continue;
    const float c = a + datum->probability;
    if (a <= r && r <= c) return datum->bonusRV.Get();
    a = c;
  }
  return nullptr;
}

const Armour* GetArmour(const GameSettings& settings, int armourID) {
  // Any negative ID means no armour, so a record authored with one could not be found.
  if (armourID < 0) return nullptr;
  // The cast drops other kinds before IDs are compared, so an armour and a weapon may share a
  // number.
  for (const BonusRVDatum& datum : settings.BonusRVData())
    if (auto* armour = dynamic_cast<const Armour*>(datum.bonusRV.Get()))
      if (armour->BonusRVID() == armourID) return armour;
  return nullptr;
}

const Weapon* GetWeapon(const GameSettings& settings, int weaponID) {
  if (weaponID < 0) return nullptr;
  for (const BonusRVDatum& datum : settings.BonusRVData())
    if (auto* weapon = dynamic_cast<const Weapon*>(datum.bonusRV.Get()))
      if (weapon->BonusRVID() == weaponID) return weapon;
  return nullptr;
}

// All three kinds load through LoadBonusRV, which is what makes a typed reference and the offer
// list yield the same object.
void RegisterBonusRVContent(engine::Assets& assets) {
  ContentKind<BonusRV> bonus;
  bonus.kindName = "bonus offer";
  bonus.load = &LoadBonusRV;
  bonus.hooks.id = [](const BonusRV& b) { return b.BonusRVID(); };
  // The view points into the record's own string, so it is valid only while the record lives and
  // its kind is unchanged.
  bonus.hooks.concreteKind = [](const BonusRV& b) { return std::string_view(b.kind); };
  ContentKind<BonusRV>::Install(assets, bonus);

  ContentKind<Armour> armour;
  armour.kindName = "armour";
  armour.load = &LoadWorn<Armour>;
  ContentKind<Armour>::Install(assets, armour);

  ContentKind<Weapon> weapon;
  weapon.kindName = "weapon";
  weapon.load = &LoadWorn<Weapon>;
  ContentKind<Weapon>::Install(assets, weapon);

  // --check-assets reads every offer file through the same loader.
  assets.AddCheck([](engine::Assets& a, engine::AssetErrors& errors) {
    // The returned record is not needed here; the check is after the errors the loader collects.
    for (const std::string& path : a.List(kBonusFolder)) LoadBonusRV(a, path, errors);
  });
}

}  // namespace game
