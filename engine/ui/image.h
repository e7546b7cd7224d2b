#pragma once
// Image: a coloured rectangle, optionally with a named sprite, optionally
// only partly filled (health bars, timers, radial gauges); the fill methods
// and origins are in image_fill.h.
#include <string>

#include "engine/ui/graphic.h"
#include "engine/ui/image_fill.h"

namespace engine {

class Image : public Graphic {
 public:
  using FillMethod = ImageFillMethod;

  std::string sprite;  // sprite name; empty draws the plain colour
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;
  float fillAmount = 1.0f;    // 0..1
  bool fillClockwise = true;  // radial fills
  float cornerRadius = 0.0f;  // canvas units; half the short side makes a pill
  float borderWidth = 0.0f;   // canvas units; 0 fills, else only a ring this wide

  void Fields(FieldVisitor& v) override;
};

}  // namespace engine
