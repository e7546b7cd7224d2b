/*
 * Loads the two kinds of progression unlock and carries out their locking, selecting and
 * previewing. LoadProgressionUnlock picks the concrete class from the file, and callers then work
 * through the ProgressionUnlock base. The records hold no lock state: they pass their ID to the
 * save data, which keeps it. RegisterProgressionUnlockContent ties the loader, the hooks and the
 * two folders together and must run before the settings are loaded.
 */
#include "game/meta/progression_unlock.h"

#include <fmt/format.h>

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/character/character_levels_data.h"
#include "game/character/character_preview.h"
#include "game/core/save_data_manager.h"
#include "game/flow/progression_bookkeeping.h"
#include "game/world/food_data.h"

namespace game {

namespace {

// Reads the file's "kind" and loads the concrete record.
const ProgressionUnlock* LoadProgressionUnlock(engine::Assets& assets, std::string_view path,
                                               engine::AssetErrors& errors) {
  const nlohmann::json* json = assets.Json(path, &errors);
  // No error is added here, because Json was already given the error list.
  if (!json) return nullptr;
  const std::string file = engine::Assets::Normalise(path);
  const auto kind = json->is_object() ? json->find("kind") : json->end();
  // A file whose top level is not an object, one without "kind" and one whose "kind" is not a
  // string all end in the same error, so the get below always reads a string.
  if (!json->is_object() || kind == json->end() || !kind->is_string()) {
    errors.push_back({file, "kind",
                      fmt::format("expected \"{}\" or \"{}\"", kProgressionCharacterUnlockKind,
                                  kProgressionFoodUnlockKind)});
    return nullptr;
  }
  const std::string name = kind->get<std::string>();
  // The concrete load writes to the same error list, so its problems reach the caller together
  // with those found here. A third kind needs its own branch here and a place in both messages.
  if (name == kProgressionCharacterUnlockKind)
    return assets.Load<ProgressionCharacterUnlock>(path, errors);
  if (name == kProgressionFoodUnlockKind) return assets.Load<ProgressionFoodUnlock>(path, errors);
  errors.push_back(
      {file, "kind",
       fmt::format("unknown progression unlock kind \"{}\" (expected \"{}\" or \"{}\")", name,
                   kProgressionCharacterUnlockKind, kProgressionFoodUnlockKind)});
  return nullptr;
}

engine::GameObject* InstantiateUnder(engine::GameObject& parent, const engine::TemplateRef& ref) {
  auto* templates = parent.GetEngine().GetModule<engine::Templates>();
  // An empty reference is a normal case, a food without an unlock model, and gives null without an
  // error.
  if (!templates || ref.Empty()) return nullptr;
  engine::InstantiateOptions options;
  options.parent = &parent;
  return templates->Instantiate(ref, options);
}

}  // namespace

bool ProgressionCharacterUnlock::IsLocked(const SaveDataManager& save) const {
  return !save.GetCharacterUnlocked(Id());
}
void ProgressionCharacterUnlock::SetIsLocked(SaveDataManager& save, bool locked) const {
  // The parameter says locked while the save data stores unlocked, hence the negation: passing
  // false writes true.
  save.SetCharacterUnlocked(Id(), !locked);
}
void ProgressionCharacterUnlock::Select(SaveDataManager& save) const {
  save.SetCurrentCharacterID(Id());
}
// The methods above reach the record through this one, so its null test covers them as well when
// the character did not load.
int ProgressionCharacterUnlock::Id() const {
  return characterData ? characterData->CharacterID() : 0;
}
engine::GameObject* ProgressionCharacterUnlock::Spawn3DRenderer(engine::GameObject& parent) const {
  const CharacterLevelsData* data = CharacterData();
  return data ? SpawnCharacterPreview(*data, parent) : nullptr;
}
// Returns the constant of the class, not the kind field read from the file.
std::string_view ProgressionCharacterUnlock::ConcreteKind() const {
  return kProgressionCharacterUnlockKind;
}
void ProgressionCharacterUnlock::Fields(engine::FieldVisitor& v) {
  // LoadProgressionUnlock has already read "kind" to choose the class; here it is visited again as
  // an ordinary field of the record.
  v("kind", kind);
  v("characterData", characterData);
}

bool ProgressionFoodUnlock::IsLocked(const SaveDataManager& save) const {
  return !save.GetFoodUnlocked(Id());
}
void ProgressionFoodUnlock::SetIsLocked(SaveDataManager& save, bool locked) const {
  save.SetFoodUnlocked(Id(), !locked);
}
// Only changes the current food. Unlocking is a separate step through SetIsLocked.
void ProgressionFoodUnlock::Select(SaveDataManager& save) const {
  save.SetCurrentFoodID(Id());
}
int ProgressionFoodUnlock::Id() const {
  return foodData ? foodData->foodID : 0;
}
engine::GameObject* ProgressionFoodUnlock::Spawn3DRenderer(engine::GameObject& parent) const {
  const FoodData* data = GetFoodData();
  // Null has two sources, a food record that did not load and a model that could not be made, so
  // callers must expect it.
  return data ? InstantiateUnder(parent, data->Unlock3DRenderer()) : nullptr;
}
std::string_view ProgressionFoodUnlock::ConcreteKind() const {
  return kProgressionFoodUnlockKind;
}
void ProgressionFoodUnlock::Fields(engine::FieldVisitor& v) {
  v("kind", kind);
  v("foodData", foodData);
}

void RegisterProgressionUnlockContent(engine::Assets& assets) {
  ContentKind<ProgressionUnlock> kind;
  kind.kindName = "progression unlock";
  kind.load = &LoadProgressionUnlock;
  // The hooks take the base class and call its virtual methods, so code holding a
  // ProgressionUnlock gets the right kind name and ID without knowing the concrete type.
  kind.hooks.concreteKind = [](const ProgressionUnlock& u) { return u.ConcreteKind(); };
  kind.hooks.id = [](const ProgressionUnlock& u) { return u.Id(); };
  ContentKind<ProgressionUnlock>::Install(assets, kind);
  // The concrete classes are registered as well, each with its own folder, since
  // LoadProgressionUnlock hands the actual loading over to them.
  assets.RegisterKind<ProgressionCharacterUnlock>(std::string(kProgressionCharacterUnlocksFolder));
  assets.RegisterKind<ProgressionFoodUnlock>(std::string(kProgressionFoodUnlocksFolder));
}

}  // namespace game
