#include "game/presentation/fight_feedback.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "game/core/save_data_manager.h"

namespace game {

void FightFeedback::Fields(engine::FieldVisitor& v) {
  v("hitStopTime", hitStopTime);
  v("hitStopTimeScale", hitStopTimeScale);
  v("shakeTime", shakeTime);
  v("shakeAmplitude", shakeAmplitude);
  v("shakeFrequency", shakeFrequency);
  v("slowMotionZoom", slowMotionZoom);
  v("zoomSpeed", zoomSpeed);
}

void FightFeedback::OnEnable() {
  GameEvents* hub = GameEvents::SceneInstance();
  if (!hub || listening_) return;
  hub->onBossGotPunched.AddListener(this, &FightFeedback::HandleBossGotPunched);
  hub->onCharacterKickSlowMotionPointReached.AddListener(this,
                                                         &FightFeedback::HandleSlowMotionStarted);
  hub->onCharacterKickSlowMotionEndPointReached.AddListener(this,
                                                            &FightFeedback::HandleSlowMotionEnded);
  listening_ = true;
}

void FightFeedback::OnDisable() {
  if (GameEvents* hub = GameEvents::SceneInstance(); hub && listening_) {
    hub->onBossGotPunched.RemoveListener(this, &FightFeedback::HandleBossGotPunched);
    hub->onCharacterKickSlowMotionPointReached.RemoveListener(
        this, &FightFeedback::HandleSlowMotionStarted);
    hub->onCharacterKickSlowMotionEndPointReached.RemoveListener(
        this, &FightFeedback::HandleSlowMotionEnded);
  }
  listening_ = false;
  EndHitStop();
  shakeLeft_ = 0.0f;
  zoom_ = zoomTarget_ = 1.0f;
  ApplyToCamera();
}

bool FightFeedback::HitStopActive() const {
  return hitStopLeft_ > 0.0f && GetEngine().GetTime().TimeScale() == hitStopTimeScale;
}

bool FightFeedback::ReducedMotion() const {
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  return save && save->ReducedMotion();
}

void FightFeedback::HandleBossGotPunched() {
  if (ReducedMotion()) return;
  shakeLeft_ = shakeTime;
  engine::Time& time = GetEngine().GetTime();
  // Only a time scale nobody holds (or this hit-stop's own, which a quick
  // second punch renews): the slow motion, an ad or a pause keep theirs.
  const float scale = time.TimeScale();
  const bool free = scale == 1.0f || (hitStopLeft_ > 0.0f && scale == hitStopTimeScale);
  if (hitStopTime <= 0.0f || !free) return;
  time.SetTimeScale(hitStopTimeScale);
  hitStopLeft_ = hitStopTime;
}

void FightFeedback::HandleSlowMotionStarted() {
  zoomTarget_ = slowMotionZoom > 0.0f ? slowMotionZoom : 1.0f;
}

void FightFeedback::HandleSlowMotionEnded() {
  zoomTarget_ = 1.0f;
}

void FightFeedback::EndHitStop() {
  if (hitStopLeft_ <= 0.0f) return;
  hitStopLeft_ = 0.0f;
  engine::Time& time = GetEngine().GetTime();
  if (time.TimeScale() == hitStopTimeScale) time.SetTimeScale(1.0f);
}

void FightFeedback::OnUpdate() {
  engine::Time& time = GetEngine().GetTime();
  const float dt = time.unscaledDeltaTime;
  if (hitStopLeft_ > 0.0f) {
    const float scale = time.TimeScale();
    if (scale == 0.0f) {
      // Paused (the window lost focus, an exit dialog, an ad): the stop
      // waits. A pause that puts this scale back hands the rest of the stop
      // back too, and the stop still ends; one that ends at another scale
      // has taken it over.
    } else if (scale != hitStopTimeScale) {
      hitStopLeft_ = 0.0f;  // taken over (an ad, the slow motion): theirs to give back
    } else if ((hitStopLeft_ -= dt) <= 0.0f) {
      hitStopLeft_ = 0.0f;
      time.SetTimeScale(1.0f);
    }
  }
  if (shakeLeft_ > 0.0f) {
    shakeLeft_ = std::max(0.0f, shakeLeft_ - dt);
    shakeClock_ += dt;
  }
  const float step = zoomSpeed * dt;
  zoom_ = zoom_ < zoomTarget_ ? std::min(zoomTarget_, zoom_ + step)
                              : std::max(zoomTarget_, zoom_ - step);
  ApplyToCamera();
}

void FightFeedback::ApplyToCamera() {
  engine::Camera* camera = engine::Camera::Main(GetEngine());
  if (!camera) return;
  glm::vec3 offset(0.0f);
  if (shakeLeft_ > 0.0f && shakeTime > 0.0f) {
    // A fixed pattern, not the random source: the same punch shakes the same.
    const float amplitude = shakeAmplitude * (shakeLeft_ / shakeTime);
    const float phase = glm::two_pi<float>() * shakeFrequency * shakeClock_;
    offset = amplitude * glm::vec3(std::sin(phase), std::cos(phase * 1.3f), 0.0f);
  }
  camera->shakeOffset = offset;
  camera->zoom = zoom_;
}

}  // namespace game
