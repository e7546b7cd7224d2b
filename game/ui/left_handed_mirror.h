#pragma once
// LeftHandedMirror: put on a widget that sits on one side of the screen (a
// corner counter, a side button) so the left-handed layout moves it to the
// other side: its anchors, pivot and anchored position are mirrored about
// the parent's vertical centre line while the option is on, and go back to
// their authored values when it is turned off. Only the place changes; the
// widget's size, look and behaviour stay the same.
#include <glm/glm.hpp>

#include "engine/core/component.h"

namespace game {

class LeftHandedMirror : public engine::Component {
 public:
  // Whether the widget stands mirrored now.
  bool Mirrored() const { return mirrored_; }

  void OnCreate() override;
  void OnDestroy() override;

 private:
  void Apply();

  glm::vec2 anchorMin_{0.5f};
  glm::vec2 anchorMax_{0.5f};
  glm::vec2 pivot_{0.5f};
  glm::vec2 position_{0.0f};
  bool mirrored_ = false;
};

}  // namespace game
