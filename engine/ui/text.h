#pragma once
// Text: a UTF-8 label drawn in its rectangle. Sizes are in canvas units.
// There is no best fit: the text keeps its font size and wraps at the
// rectangle's width when wrap is on.
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/text_anchor.h"

namespace engine {

class Text : public Graphic {
 public:
  std::string text;
  float fontSize = 36.0f;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  float lineSpacing = 1.0f;
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 0.0f;  // fraction of the font size; 0 for none

  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
