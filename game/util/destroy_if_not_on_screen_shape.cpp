/*
 * Decides once, at creation, whether an object suits the shape of the screen; a later change of
 * size is not looked at again.
 */
#include "game/util/destroy_if_not_on_screen_shape.h"

#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/input/input.h"

namespace game {

namespace {
constexpr glm::vec2 kDefaultScreen{540.0f, 960.0f};
}

void DestroyIfNotOnAspectRatio::Fields(engine::FieldVisitor& v) {
  v("aspectRatios", aspectRatios);
  v("tolerance", tolerance);
}

bool DestroyIfNotOnAspectRatio::Matches(glm::vec2 screenSize) const {
  // Written as a negated comparison so that a NaN height is refused along with zero and negative
  // ones.
  if (!(screenSize.y > 0.0f)) return false;
  const double aspect = static_cast<double>(screenSize.x) / static_cast<double>(screenSize.y);
  for (const glm::vec2& entry : aspectRatios) {
    if (!(entry.y > 0.0f)) continue;  // a (w, 0) entry matches no screen
    const double wanted = static_cast<double>(entry.x) / static_cast<double>(entry.y);
    // A 1080 x 1920 screen gives 0.5625 and matches (9, 16); against (3, 4), 0.75, it differs by
    // 0.1875 and fails at the default tolerance.
    if (std::abs(aspect - wanted) < static_cast<double>(tolerance)) return true;
  }
  return false;
}

void DestroyIfNotOnAspectRatio::OnCreate() {
  const engine::Input* input = GetEngine().GetModule<engine::Input>();
  const glm::vec2 screen = input ? input->ScreenSize() : kDefaultScreen;
  if (!Matches(screen)) GetEngine().Destroy(Owner());
}

}  // namespace game
