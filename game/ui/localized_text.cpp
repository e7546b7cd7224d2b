/*
 * Writes the text of one key into the label on the same object, at start and at each announcement
 * of loaded texts. It listens from creation on, so an announcement that comes before its start is
 * not missed; refreshing twice is harmless because the label is simply set again from the key.
 */
#include "game/ui/localized_text.h"

#include "engine/core/game_object.h"
#include "engine/render/render_components.h"
#include "engine/ui/text.h"
#include "game/core/game_events.h"
#include "game/ui/localization_manager.h"

namespace game {

void LocalizedText::Fields(engine::FieldVisitor& v) {
  v("key", key, engine::kRequired);
}

void LocalizedText::OnCreate() {
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageTextUpdate.AddListener(this, &LocalizedText::Refresh);
}

void LocalizedText::OnStart() {
  Refresh();
}

void LocalizedText::OnDestroy() {
  if (GameSessionEvents* session = GameSessionEvents::SceneInstance())
    session->onLanguageTextUpdate.RemoveListener(this, &LocalizedText::Refresh);
}

void LocalizedText::Refresh() {
  const LocalizationManager* manager = LocalizationManager::SceneInstance();
  if (!manager || key.empty()) return;  // no key yet: the code that fills it sets one
  // When an object carries both kinds of label, only the Text is filled.
  if (engine::Text* label = Owner().GetComponent<engine::Text>()) {
    label->text = manager->GetTextOrKey(key);
  } else if (engine::TextLabel* worldLabel = Owner().GetComponent<engine::TextLabel>()) {
    worldLabel->SetText(manager->GetTextOrKey(key));
  }
}

}  // namespace game
