/*
 * Plays a short scale bounce, flash and text when the player character levels up. The level-up
 * handler picks the visual, fills the text and restarts the clock; each update advances time_, and
 * Apply works out scale, alpha and size afresh from it, so nothing accumulates between frames.
 * Finish puts back the values OnCreate recorded, which is why OnCreate has to run before a pop.
 * Disabling the component stops the listening and ends a running pop.
 */
#include "game/ui/evolve_pop.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/engine.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/character/character_renderer.h"
#include "game/character/player_character.h"
#include "game/core/save_data_manager.h"
#include "game/flow/level_manager.h"
#include "game/ui/localization_manager.h"

namespace game {

void EvolvePop::Fields(engine::FieldVisitor& v) {
  v("flash", flash);
  v("text", text);
  v("textFormat", textFormat);
  v("textFormatKey", textFormatKey);
  v("bounceTime", bounceTime);
  v("bounceAmplitude", bounceAmplitude);
  v("flashTime", flashTime);
  v("textTime", textTime);
}

float EvolvePop::BounceFactor(float t, float amplitude) {
  // Apply keeps calling with t above 1 while the text outlasts the bounce; without this exit the
  // squared fade would grow again and restart the swing.
  if (t <= 0.0f || t >= 1.0f) return 1.0f;
  // One and a half swings, dying away: up, down a little, back to rest.
  const float fade = (1.0f - t) * (1.0f - t);
  // With amplitude 0.5: t = 1/6 gives 1 + 0.5 x 0.69, about 1.35; t = 1/2 gives 1 - 0.5 x 0.25 =
  // 0.875.
  return 1.0f + amplitude * std::sin(3.0f * glm::pi<float>() * t) * fade;
}

void EvolvePop::OnCreate() {
  if (engine::Image* image = flash.Get()) {
    flashPeakAlpha_ = image->color.a;
    image->SetEnabled(false);
  }
  if (engine::Text* label = text.Get()) {
    textBaseSize_ = label->fontSize;
    textBaseAlpha_ = label->color.a;
    label->SetEnabled(false);
  }
}

void EvolvePop::OnEnable() {
  Subscribe();
}

void EvolvePop::OnDisable() {
  if (PlayerCharacter* player = player_.Get())
    player->onCharacterLeveledUp.RemoveListener(this, &EvolvePop::HandleCharacterLeveledUp);
  // Cleared so that the next enabling looks the player up and listens again; Subscribe returns
  // early while this is set.
  player_.Reset();
  if (playing_) Finish();
}

void EvolvePop::Subscribe() {
  if (player_) return;
  PlayerCharacter* player = FindPlayerCharacter();
  if (!player) return;  // made after the UI; tried again each frame
  player_.Reset(player);
  player->onCharacterLeveledUp.AddListener(this, &EvolvePop::HandleCharacterLeveledUp);
}

void EvolvePop::HandleCharacterLeveledUp(int level) {
  if (level <= 1) return;  // a level's start, not an evolution
  // Must come before renderer_ is replaced: Finish resets the old visual's scale, which would
  // otherwise stay at its mid-bounce value.
  if (playing_) Finish();  // a second evolution restarts the pop on the new visual
  PlayerCharacter* player = player_.Get();
  CharacterRenderer* renderer = player ? CharacterRenderer::Of(*player) : nullptr;
  renderer_.Reset(renderer);
  const SaveDataManager* save = SaveDataManager::SceneInstance();
  // Decided once per pop, so a change of the setting takes effect at the next evolution.
  flashOn_ = !(save && save->ReducedMotion()) && flash.Get() != nullptr;
  if (engine::Text* label = text.Get()) {
    std::string shown = textFormat;
    const LocalizationManager* texts = LocalizationManager::SceneInstance();
    // A set key wins over textFormat when there is a localization manager. Only the first "{}" is
    // replaced; a format without one is shown unchanged.
    if (!textFormatKey.empty() && texts) shown = texts->GetTextOrKey(textFormatKey);
    if (const auto at = shown.find("{}"); at != std::string::npos)
      shown.replace(at, 2, std::to_string(level));
    label->text = shown;
    label->SetEnabled(true);
  }
  if (engine::Image* image = flash.Get()) image->SetEnabled(flashOn_);
  time_ = 0.0f;
  playing_ = true;
  // Applies time zero at once, so the label starts at half size instead of its authored size.
  Apply();
}

void EvolvePop::OnUpdate() {
  Subscribe();
  if (!playing_) return;
  time_ += GetEngine().GetTime().deltaTime;
  // The longest of the three times ends the pop: 1.2 s with the defaults, long after the bounce
  // and flash have settled.
  if (time_ >= std::max({bounceTime, flashTime, textTime})) {
    Finish();
    return;
  }
  Apply();
}

float EvolvePop::FlashAlpha() const {
  if (!playing_ || !flashOn_ || flashTime <= 0.0f) return 0.0f;
  return flashPeakAlpha_ * std::clamp(1.0f - time_ / flashTime, 0.0f, 1.0f);
}

void EvolvePop::Apply() {
  if (CharacterRenderer* renderer = renderer_.Get()) {
    const float t = bounceTime > 0.0f ? time_ / bounceTime : 1.0f;
    renderer->SetScalePop(BounceFactor(t, bounceAmplitude));
  }
  if (engine::Image* image = flash.Get(); image && flashOn_) image->color.a = FlashAlpha();
  if (engine::Text* label = text.Get()) {
    const float t = textTime > 0.0f ? std::clamp(time_ / textTime, 0.0f, 1.0f) : 1.0f;
    // Pops in over the first eighth with an overshoot, fades over the last third.
    const float in = std::clamp(t * 8.0f, 0.0f, 1.0f);
    // The factor runs from 0.5 at t = 0 to 1.2 at t = 0.125, then settles to 1.0 at t = 0.25. Both
    // branches meet at 1.2, so the size doesn't jump.
    const float size =
        in < 1.0f ? 0.5f + 0.7f * in : 1.2f - 0.2f * std::clamp((t - 0.125f) * 8.0f, 0.0f, 1.0f);
    label->fontSize = textBaseSize_ * size;
    // Holds full alpha until t = 2/3, which is 0.8 s of a 1.2 s text, then falls linearly to zero.
    label->color.a = textBaseAlpha_ * std::clamp((1.0f - t) * 3.0f, 0.0f, 1.0f);
  }
}

void EvolvePop::Finish() {
  playing_ = false;
  if (CharacterRenderer* renderer = renderer_.Get()) renderer->SetScalePop(1.0f);
  renderer_.Reset();
  if (engine::Image* image = flash.Get()) {
    image->color.a = flashPeakAlpha_;
    image->SetEnabled(false);
  }
  if (engine::Text* label = text.Get()) {
    label->fontSize = textBaseSize_;
    label->color.a = textBaseAlpha_;
    label->SetEnabled(false);
  }
}

}  // namespace game
