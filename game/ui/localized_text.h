#pragma once
// LocalizedText: puts the text of one key, in the player's language, into
// the Text label (or the world's TextLabel) on its own object when it starts and at every
// onLanguageTextUpdate. A key the language lacks shows the key itself (with
// a warning once per run). Without a LocalizationManager in the scene the
// label keeps its authored text, and so does a label whose key is still empty
// (a tile's name, filled in by its code).
#include <string>

#include "engine/core/component.h"

namespace game {

class LocalizedText : public engine::Component {
 public:
  std::string key;

  // Reads the key again (the start and the language events call it).
  void Refresh();

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnStart() override;
  void OnDestroy() override;
};

}  // namespace game
