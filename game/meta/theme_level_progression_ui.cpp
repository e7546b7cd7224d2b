/*
 * Shows how far the player is through the current theme as a strip of markers between two theme
 * names. OnCreate switches the object on or off by the settings, OnStart reads the level and fills
 * in the names, and ShowMarkers applies the looks that PlanThemeMarkers worked out. The plan is
 * computed without touching any widget, so the rules for the strip live in one place.
 */
#include "game/meta/theme_level_progression_ui.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/level/level_generation_data.h"
#include "game/ui/localized_text.h"

namespace game {

// The first and last markers keep their authored look; those between are beaten up to k and hidden
// after it. With 5 markers and k = 2 the plan is Authored, Beaten, Current, Hidden, Authored.
ThemeMarkerPlan PlanThemeMarkers(int markerCount, int k) {
  ThemeMarkerPlan plan;
  markerCount = std::max(markerCount, 0);
  plan.markers.assign(static_cast<size_t>(markerCount), ThemeMarkerLook::Authored);
  // With no markers this is -1 and the loop does not run; with one or two there are no inner
  // markers either.
  const int last = markerCount - 1;
  for (int a = 1; a < last; ++a)
    plan.markers[static_cast<size_t>(a)] =
        k < a ? ThemeMarkerLook::Hidden : ThemeMarkerLook::Beaten;
  // Comes after the loop because it overwrites the Beaten look that k itself was given. An index
  // past the strip, such as 7 with 5 markers, leaves the inner ones beaten and sets the missing
  // flag.
  if (k != 0 && k != last) {
    if (k > 0 && k < markerCount)
      plan.markers[static_cast<size_t>(k)] = ThemeMarkerLook::Current;
    else
      plan.currentMarkerMissing = true;
  }
  return plan;
}

void ThemeLevelProgressionUI::Fields(engine::FieldVisitor& v) {
  v("currentThemeIcon", currentThemeIcon);
  v("nextThemeIcon", nextThemeIcon);
  v("beatenLevelColor", beatenLevelColor);
  v("currentLevelColor", currentLevelColor);
  v("levelMarkerFills", levelMarkerFills);
  v("currentThemeName", currentThemeName);
  v("nextThemeName", nextThemeName);
}

void ThemeLevelProgressionUI::OnCreate() {
  const GameSettings* settings = CurrentGameSettings();
  Owner().SetActive(settings && settings->ThemeLevelProgressionEnabled());
}

void ThemeLevelProgressionUI::OnStart() {
  const GameSettings* settings = CurrentGameSettings();
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // The cast yields null when the level data is of another kind, and the strip is then hidden just
  // as it is without save data.
  const auto* themes =
      settings
          ? dynamic_cast<const ThemeLevelGenerationData*>(settings->GetLevelGenerationData().Get())
          : nullptr;
  if (!themes || !save) {
    Owner().SetActive(false);
    return;
  }
  const int level = save->CurrentLevel();
  const int k = themes->GetCurrentThemeLevelIndex(level);
  if (k < 0) {
    Owner().SetActive(false);  // theme data without a level
    return;
  }
  auto showTheme = [](const ThemeLevelGenerationData::ThemeLevelDatum* theme,
                      const engine::Ref<LocalizedText>& name) {
    LocalizedText* label = name.Get();
    // A missing theme leaves the label's present text alone.
    if (!theme || !label) return;
    // The theme's themeIcon string serves as the language key of its name.
    label->key = theme->themeIcon;
    label->Refresh();
  };
  showTheme(themes->GetCurrentThemeLevelDatum(level), currentThemeName);
  showTheme(themes->GetNextThemeLevelDatum(level), nextThemeName);
  ShowMarkers(k);
}

void ThemeLevelProgressionUI::ShowMarkers(int k) {
  const ThemeMarkerPlan plan = PlanThemeMarkers(static_cast<int>(levelMarkerFills.size()), k);
  for (size_t a = 0; a < plan.markers.size(); ++a) {
    engine::Image* marker = levelMarkerFills[a].Get();
    // An empty slot is skipped but still counts as a position, so the other markers keep their
    // indices.
    if (!marker) continue;
    switch (plan.markers[a]) {
      case ThemeMarkerLook::Authored:
        break;
      case ThemeMarkerLook::Hidden:
        marker->Owner().SetActive(false);
        break;
      case ThemeMarkerLook::Beaten:
        marker->color = beatenLevelColor;
        // Activated explicitly, since a marker may have been authored or left inactive.
        marker->Owner().SetActive(true);
        break;
      case ThemeMarkerLook::Current:
        marker->color = currentLevelColor;
        marker->Owner().SetActive(true);
        break;
    }
  }
  // The flag limits the warning to once for this component, however often the markers are drawn.
  if (plan.currentMarkerMissing && !warnedMissingMarker_) {
    warnedMissingMarker_ = true;
    GetEngine().GetLog().Warningf(
        "theme progress: level index {} of the current theme has no marker (the strip has {}); "
        "the markers it has are shown",
        k, levelMarkerFills.size());
  }
}

void RegisterThemeLevelProgressionUI(engine::ComponentRegistry& registry) {
  registry.Register<ThemeLevelProgressionUI>("ThemeLevelProgressionUI");
}

}  // namespace game
