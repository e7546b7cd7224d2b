/*
 * Builds a column of options from the settings' languages and marks the one in use. A press only
 * writes a language name to the save data; recolouring and rebuilding hang on onLanguageUpdated,
 * not on the press itself. During a build each option is instantiated and placed before it gets
 * its record, so an option must cope with having none.
 */
#include "game/ui/language_selection_panel.h"

#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/ui/rect_transform.h"
#include "game/core/asset_accessor.h"
#include "game/core/game_events.h"
#include "game/core/game_settings.h"
#include "game/core/save_data_manager.h"
#include "game/ui/language_data.h"
#include "game/ui/localization_manager.h"

namespace game {

void LanguageOptionUI::Fields(engine::FieldVisitor& v) {
  v("button", button);
  v("optioinBgImage", optioinBgImage);
  v("selectedColor", selectedColor);
  v("notSelectedColor", notSelectedColor);
  v("languageIcon", languageIcon);
  v("languageNameText", languageNameText);
}

// A null record is stored too, which makes the option unselectable; its label and icon then keep
// what the template gave them.
void LanguageOptionUI::SetLanguageData(const game::LanguageData* data) {
  languageData_ = data;
  if (!data) return;
  if (engine::Text* label = languageNameText.Get()) label->text = data->ObjectName();
  if (engine::Image* icon = languageIcon.Get()) icon->sprite = data->languageIcon;
  Recolour();
}

void LanguageOptionUI::OnCreate() {
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageUpdated.AddListener(this, &LanguageOptionUI::Recolour);
  if (engine::Button* b = button.Get()) b->onClick.AddListener(this, &LanguageOptionUI::OnSelected);
}

// Also colours an option without a record, which SetLanguageData leaves untouched: IsSelected
// answers false, giving notSelectedColor.
void LanguageOptionUI::OnStart() {
  Recolour();
}

void LanguageOptionUI::OnDestroy() {
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageUpdated.RemoveListener(this, &LanguageOptionUI::Recolour);
}

bool LanguageOptionUI::IsSelected() const {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  if (!languageData_ || !save) return false;
  // The language on show: a stored name the game does not know reads as
  // the fallback language, and that option is the one marked.
  const AssetAccessor* accessor = AssetAccessor::Instance();
  const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  const std::string stored = save->CurrentLanguageName();
  const game::LanguageData* shown = settings ? LanguageForStoredName(*settings, stored) : nullptr;
  // Records are compared by address, so the resolved language marks its own option. Names are
  // compared only when no record could be resolved, for instance without settings.
  return shown ? shown == languageData_ : stored == languageData_->languageName;
}

void LanguageOptionUI::Recolour() {
  if (engine::Image* bg = optioinBgImage.Get())
    bg->color = IsSelected() ? selectedColor : notSelectedColor;
}

void LanguageOptionUI::OnSelected() {
  if (!languageData_) return;
  if (SaveDataManager* save = SaveDataManager::SceneInstance())
    save->SetCurrentLanguageName(languageData_->languageName);
}

void LanguageSelectionPanel::Fields(engine::FieldVisitor& v) {
  v("languageOptionUIPrefab", languageOptionUIPrefab, engine::kRequired);
  v("optionsRoot", optionsRoot, engine::kRequired);
  v("optionSpacing", optionSpacing);
}

void LanguageSelectionPanel::OnCreate() {
  BuildOptions();
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageUpdated.AddListener(this, &LanguageSelectionPanel::BuildOptions);
}

void LanguageSelectionPanel::OnDestroy() {
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageUpdated.RemoveListener(this, &LanguageSelectionPanel::BuildOptions);
}

void LanguageSelectionPanel::BuildOptions() {
  engine::GameObject* root = optionsRoot.Get();
  if (!root) return;
  // The old options go at the end of the frame; they must not linger in the list.
  for (engine::GameObject* child : std::vector<engine::GameObject*>(root->Children()))
    GetEngine().Destroy(*child);
  // Emptied now, although the objects live until the end of the frame, because the list's size
  // serves below as the next option's row number.
  languageOptions.clear();
  const AssetAccessor* accessor = AssetAccessor::Instance();
  const GameSettings* settings = accessor ? accessor->GameSettings() : nullptr;
  if (!settings) return;
  for (const auto& ref : settings->languagesData) {
    engine::InstantiateOptions options;
    options.parent = root;
    engine::GameObject* made =
        engine::Instantiate(GetEngine(), languageOptionUIPrefab.Path(), options);
    // A failed option leaves no gap, since rows count the options made, not the languages visited.
    if (!made) continue;
    LanguageOptionUI* option = made->GetComponent<LanguageOptionUI>();
    // Stops the whole build instead of skipping one: every language uses this same template, so
    // the rest would fail alike.
    if (!option) {
      GetEngine().GetLog().Error(
          fmt::format("lang: the option template \"{}\" has no LanguageOptionUI",
                      languageOptionUIPrefab.Path()));
      GetEngine().Destroy(*made);
      return;
    }
    // Rows go downwards from the template's own position: with a spacing of 80 the first three
    // options are shifted by 0, 80 and 160.
    if (auto* rect = made->GetComponent<engine::RectTransform>())
      rect->SetAnchoredPosition(
          rect->AnchoredPosition() -
          glm::vec2(0.0f, optionSpacing * static_cast<float>(languageOptions.size())));
    option->SetLanguageData(ref.Get());
    languageOptions.emplace_back(option);
  }
}

}  // namespace game
