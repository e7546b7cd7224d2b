#pragma once
// LargeTextScale: on the interface's root canvas. While the player's larger
// text option is on, every text of the interface is drawn largeTextScale
// times its authored size (the UI module's text scale); otherwise at its
// authored size. Widgets keep their places and sizes.
#include "engine/core/component.h"

namespace game {

class LargeTextScale : public engine::Component {
 public:
  // --- Authored ---
  float largeTextScale = 1.25f;

  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  void Apply();
  bool listening_ = false;
};

}  // namespace game
