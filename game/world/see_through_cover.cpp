/*
 * Fades one renderer's alpha between its original value and a lower one, depending on whether the
 * cover blocks the camera's view of the player. Bind finds the renderer once and records the solid
 * alpha; each update then asks CoversPlayer, picks a target and moves alpha_ a step towards it.
 * The material is written only while alpha_ differs from the target.
 */
#include "game/world/see_through_cover.h"

#include <algorithm>
#include <cmath>

#include <glm/glm.hpp>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/render/render_components.h"
#include "game/character/player_character.h"

namespace game {

void SeeThroughCover::Fields(engine::FieldVisitor& v) {
  v("fadedAlpha", fadedAlpha);
  v("fadeTime", fadeTime);
  v("coverRadius", coverRadius);
  v("playerHeight", playerHeight);
}

void SeeThroughCover::OnCreate() {
  Bind();
}

void SeeThroughCover::Bind() {
  if (bound_) return;
  // Set before the lookup, so an object without a renderer is warned about once and not on each
  // update.
  bound_ = true;
  engine::MeshRenderer* renderer = Owner().GetComponent<engine::MeshRenderer>();
  if (!renderer) {
    GetEngine().GetLog().Warningf("SeeThroughCover: {} has no MeshRenderer to fade",
                                  Owner().Name());
    return;
  }
  renderer_.Reset(renderer);
  // Its own material, so the other canopies of the shared one stay as they are.
  solidAlpha_ = alpha_ = renderer->GetMaterial().BaseColor().a;
}

float SeeThroughCover::Radius() const {
  if (coverRadius > 0.0f) return coverRadius;
  const engine::MeshRenderer* renderer = renderer_.Get();
  if (!renderer) return 0.0f;
  const glm::vec3 size = renderer->size * GetTransform().LossyScale();
  // A size of (4, 1, 4) at scale 2 gives a widest side of 8 and a radius of 4. The absolute values
  // keep mirrored, negative scales working.
  return 0.5f * std::max({std::abs(size.x), std::abs(size.y), std::abs(size.z)});
}

bool SeeThroughCover::CoversPlayer() {
  // Looked up again whenever the reference is empty, so a player created after the cover is still
  // found.
  if (!player_) player_.Reset(GetEngine().FindObjectOfType<PlayerCharacter>());
  PlayerCharacter* player = player_.Get();
  engine::Camera* camera = engine::Camera::Main(GetEngine());
  if (!player || !camera) return false;
  const glm::vec3 eye = camera->GetTransform().Position();
  const glm::vec3 body = player->GetTransform().Position() + glm::vec3(0.0f, playerHeight, 0.0f);
  const glm::vec3 centre = GetTransform().Position();
  const glm::vec3 sight = body - eye;
  const float length2 = glm::dot(sight, sight);
  // Avoids dividing by almost nothing when eye and body coincide; written negated so that a NaN
  // length is rejected too.
  if (!(length2 > 1e-6f)) return false;
  // The point of the line of sight nearest the cover's centre, between the eye and the body.
  const float t = glm::dot(centre - eye, sight) / length2;
  // At 0 or below the centre lies behind the eye, at 1 or above beyond the body, and neither
  // counts as hiding the player.
  if (t <= 0.0f || t >= 1.0f) return false;
  const float radius = Radius();
  // With the eye at the origin, the body at (0, 0, 10) and the centre at (1, 0, 4), t is 0.4 and
  // the distance 1, so a radius of 2 covers.
  return glm::distance(eye + t * sight, centre) < radius;
}

void SeeThroughCover::OnUpdate() {
  Bind();
  engine::MeshRenderer* renderer = renderer_.Get();
  if (!renderer) return;
  covering_ = CoversPlayer();
  // Limited to the solid alpha, so a material already fainter than fadedAlpha is not made more
  // opaque by covering.
  const float faded = std::clamp(fadedAlpha, 0.0f, solidAlpha_);
  const float target = covering_ ? faded : solidAlpha_;
  // Exact comparison works because the min and max below land on the target itself.
  if (alpha_ == target) return;
  const float dt = GetEngine().GetTime().unscaledDeltaTime;
  // From solid 1 to faded 0.3 in 0.2 s, a 0.02 s frame moves 0.07, so the fade takes about ten
  // frames. With no fade time, a step of 1 spans the usual alpha range at once.
  const float step = fadeTime > 0.0f ? (solidAlpha_ - faded) * dt / fadeTime : 1.0f;
  alpha_ = alpha_ < target ? std::min(target, alpha_ + step) : std::max(target, alpha_ - step);
  engine::Material& material = renderer->GetMaterial();
  glm::vec4 color = material.BaseColor();
  color.a = alpha_;
  material.SetBaseColor(color);
}

}  // namespace game
