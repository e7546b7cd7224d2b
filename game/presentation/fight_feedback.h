#pragma once
// FightFeedback: what a landed punch and the kick's slow motion feel like
// (a scene singleton of the game scene, registered as "FightFeedback").
//
// A punch that lands on the boss (onBossGotPunched) freezes the game for a
// moment (hit-stop: the time scale drops to hitStopTimeScale for
// hitStopTime real seconds) and shakes the main camera for shakeTime real
// seconds. The hit-stop takes the time scale only when nothing else holds it
// (it reads exactly 1): never under the kick's slow motion, an interstitial
// or a pause. It gives the time scale back to 1 only if it still reads the
// hit-stop's value, so whoever took it over in the meantime keeps it; a pause
// (time scale 0) that gives its value back lets the stop run out. Both
// stay off while the save data's ReducedMotion is on.
//
// During the kick's slow motion (from its slow-motion point to its end
// point) the main camera zooms in to slowMotionZoom, and back out after.
// The shake and the zoom are offsets the renderer applies on top of the
// camera's shot (engine::Camera::shakeOffset, zoom); real time drives all of
// it, so the slow motion does not slow them.
#include "game/core/game_events.h"
#include "game/core/scene_singleton.h"

namespace engine {
class Camera;
}

namespace game {

class FightFeedback : public SceneSingleton<FightFeedback> {
 public:
  // --- Authored ---
  float hitStopTime = 0.06f;  // real seconds
  float hitStopTimeScale = 0.02f;
  float shakeTime = 0.22f;       // real seconds
  float shakeAmplitude = 0.08f;  // world units at the start; it dies away linearly
  float shakeFrequency = 28.0f;  // swings per second
  float slowMotionZoom = 1.15f;  // the field of view is divided by this
  float zoomSpeed = 3.0f;        // zoom change per real second

  void Fields(engine::FieldVisitor& v) override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

  // Run-time state, for tests.
  // The hit-stop holds the time scale now (not while a pause holds it).
  bool HitStopActive() const;
  bool Shaking() const { return shakeLeft_ > 0.0f; }
  float Zoom() const { return zoom_; }

 private:
  void HandleBossGotPunched();
  void HandleSlowMotionStarted();
  void HandleSlowMotionEnded();
  void EndHitStop();
  void ApplyToCamera();
  bool ReducedMotion() const;

  float hitStopLeft_ = 0.0f;
  float shakeLeft_ = 0.0f;
  float shakeClock_ = 0.0f;
  float zoom_ = 1.0f;
  float zoomTarget_ = 1.0f;
  bool listening_ = false;
};

}  // namespace game
