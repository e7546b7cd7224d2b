#pragma once
// ThemeLevelProgressionUI: the theme progress strip of the main menu. It
// shows the current and the next theme, and one marker per level of the
// current theme: levels beaten in one colour, the level being played in
// another, levels to come hidden. The first and the last markers keep their
// authored look (the theme's start and its end).
//
// It is active only while theme levels are in force
// (GameSettings::ThemeLevelProgressionEnabled) and switches itself off when
// the level data in force is not theme data.
//
// Themes need not have as many levels as the strip has markers: the strip
// touches only the markers it has, and says so once in the log when the
// current level has none.
//
// The game has no sprite art for the themes: the icons keep their authored
// look, and the optional name labels show the theme's name (the language key
// is the theme's icon name, "theme_tropical").
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/image.h"

namespace game {

class LocalizedText;

enum class ThemeMarkerLook {
  Authored,  // left as authored (the first and the last marker, or not reached by the rule)
  Hidden,    // a level still to come
  Beaten,    // shown in beatenLevelColor
  Current,   // shown in currentLevelColor
};

struct ThemeMarkerPlan {
  std::vector<ThemeMarkerLook> markers;  // one per marker
  // The level index k has no marker of its own although it should be
  // coloured as the current one (the theme is longer than the strip).
  bool currentMarkerMissing = false;
};

// The markers' looks for level index k (from 0) of the current theme:
// every marker a other than the first and the last is hidden when k < a and
// beaten otherwise; then, when k is neither 0 nor the last marker's index,
// marker k is the current one.
ThemeMarkerPlan PlanThemeMarkers(int markerCount, int k);

class ThemeLevelProgressionUI : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Image> currentThemeIcon;
  engine::Ref<engine::Image> nextThemeIcon;
  glm::vec4 beatenLevelColor{1.0f};
  glm::vec4 currentLevelColor{1.0f};
  std::vector<engine::Ref<engine::Image>> levelMarkerFills;
  // Optional: labels naming the two themes.
  engine::Ref<LocalizedText> currentThemeName;
  engine::Ref<LocalizedText> nextThemeName;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;

 private:
  void ShowMarkers(int k);
  bool warnedMissingMarker_ = false;
};

void RegisterThemeLevelProgressionUI(engine::ComponentRegistry& registry);

}  // namespace game
