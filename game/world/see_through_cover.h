#pragma once
// SeeThroughCover: scenery that would hide the player (a palm's leaves
// between the camera and the monster) turns see-through while it does, and
// solid again once the view is clear. It sits on an object with a
// MeshRenderer and fades that renderer's own colour (its alpha) in real
// time, so a pause or the slow motion does not hold a canopy over the
// player.
//
// The cover is a sphere around the object: coverRadius world units, or, at
// 0, half the renderer's widest side times the object's scale. It covers the
// player when the line from the main camera to the middle of the player's
// body (playerHeight above its feet) passes through it.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace engine {
class MeshRenderer;
}

namespace game {

class PlayerCharacter;

class SeeThroughCover : public engine::Component {
 public:
  // --- Authored ---
  float fadedAlpha = 0.3f;
  float fadeTime = 0.2f;  // real seconds from solid to faded
  float coverRadius = 0.0f;
  float playerHeight = 1.0f;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;

  // Run-time state, for tests.
  bool Covering() const { return covering_; }
  float Alpha() const { return alpha_; }

 private:
  void Bind();
  bool CoversPlayer();
  float Radius() const;

  engine::Ref<engine::MeshRenderer> renderer_;
  engine::Ref<PlayerCharacter> player_;
  float solidAlpha_ = 1.0f;
  float alpha_ = 1.0f;
  bool covering_ = false;
  bool bound_ = false;
};

}  // namespace game
