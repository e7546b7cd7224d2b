/*
 * Gathers the meta game's registrations into two calls, one for components and one for content
 * kinds. Each type is either registered here by name or left to the register function of its own
 * module. The content call has to come before the settings load, because the settings' progression
 * list refers to records whose kind is installed by it.
 */
#include "game/meta/meta_components.h"

#include "engine/core/engine.h"
#include "game/meta/bonus_rv.h"
#include "game/meta/bonus_rv_panel.h"
#include "game/meta/character_collect_buttons_ui.h"
#include "game/meta/character_selection_option.h"
#include "game/meta/character_selection_screen_controller.h"
#include "game/meta/food_selection_option.h"
#include "game/meta/food_selection_panel.h"
#include "game/meta/progression_unlock.h"
#include "game/meta/random_character_selection_ui.h"
#include "game/meta/rare_character_unlock_ui.h"
#include "game/meta/theme_level_progression_ui.h"
#include "game/meta/trial_skin_ui.h"

namespace game {

// A new component of the meta game needs a line here or in one of the helpers called below. The
// string is the name it is registered under, so renaming the class alone does not change it.
void RegisterMetaComponents(engine::ComponentRegistry& registry) {
  registry.Register<CharacterSelectionScreenController>("CharacterSelectionScreenController");
  registry.Register<CharacterSelectionOption>("CharacterSelectionOption");
  registry.Register<RandomCharacterSelectionUI>("RandomCharacterSelectionUI");
  registry.Register<FoodSelectionPanel>("FoodSelectionPanel");
  registry.Register<FoodSelectionOption>("FoodSelectionOption");
  registry.Register<FoodShopPanel>("FoodShopPanel");
  registry.Register<BonusRVPanel>("BonusRVPanel");
  registry.Register<BonusRVUI>("BonusRVUI");
  RegisterRareCharacterUnlockUI(registry);
  RegisterTrialSkinUI(registry);
  RegisterThemeLevelProgressionUI(registry);
  RegisterCharacterCollectComponents(registry);
}

void RegisterMetaContent(engine::Assets& assets) {
  RegisterProgressionUnlockContent(assets);
  RegisterBonusRVContent(assets);
  // The check is passed as a function and not called at this point.
  assets.AddCheck(&CheckBonusRVPanelPlacement);
}

}  // namespace game
