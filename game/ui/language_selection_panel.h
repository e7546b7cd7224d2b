#pragma once
// LanguageSelectionPanel: the settings' list of languages, one
// LanguageOptionUI per language of the settings, in their order; rebuilt at
// every onLanguageUpdated. LanguageOptionUI: one language in that list; a
// press stores its language, which reloads every text.
//
// Both listen on GameSessionEvents, which outlives every level, so both
// remove their listeners when destroyed.
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

namespace game {

class LanguageData;

class LanguageOptionUI : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Button> button;
  engine::Ref<engine::Image> optioinBgImage;
  glm::vec4 selectedColor{1.0f, 0.84f, 0.16f, 1.0f};
  glm::vec4 notSelectedColor{1.0f, 1.0f, 1.0f, 1.0f};
  engine::Ref<engine::Image> languageIcon;
  engine::Ref<engine::Text> languageNameText;

  const game::LanguageData* LanguageData() const { return languageData_; }
  // Shows the record's own object name and icon.
  void SetLanguageData(const game::LanguageData* data);
  // Chooses this option's language (also when it is the current one).
  void OnSelected();
  bool IsSelected() const;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;

 private:
  void Recolour();

  const game::LanguageData* languageData_ = nullptr;
};

class LanguageSelectionPanel : public engine::Component {
 public:
  // --- Authored ---
  engine::TemplateRef languageOptionUIPrefab;
  engine::Ref<engine::GameObject> optionsRoot;
  // Canvas units between one option's top and the next one's (a column).
  float optionSpacing = 0.0f;

  const std::vector<engine::Ref<LanguageOptionUI>>& LanguageOptions() const {
    return languageOptions;
  }
  // Destroys the options there are and makes one per language.
  void BuildOptions();

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

 private:
  std::vector<engine::Ref<LanguageOptionUI>> languageOptions;
};

}  // namespace game
