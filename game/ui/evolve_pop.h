#pragma once
// EvolvePop: what the player sees the moment the monster evolves (level 2
// and up): its new visual bounces in scale, the screen flashes white and a short
// text ("LEVEL 2!") pops in and fades. It sits in the UI overlays, above the
// screens, and follows the level manager's player character.
//
// Times are seconds of scaled time, so the pop holds still under a pause.
// The flash stays off while the save data's ReducedMotion is on; the bounce
// and the text stay, since they carry the news without a flash.
#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class CharacterRenderer;
class PlayerCharacter;

class EvolvePop : public engine::Component {
 public:
  // --- Authored ---
  engine::Ref<engine::Image> flash;  // full screen; its authored colour's alpha is the peak
  engine::Ref<engine::Text> text;
  std::string textFormat = "LEVEL {}!";  // "{}" stands for the new level
  std::string textFormatKey;             // the format in the player's language, when set
  float bounceTime = 0.5f;
  float bounceAmplitude = 0.5f;  // the visual reaches about 1 + 0.7 x this at the first swing
  float flashTime = 0.3f;
  float textTime = 1.2f;

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnDisable() override;
  void OnUpdate() override;

  // Run-time state, for tests.
  bool IsPlaying() const { return playing_; }
  float FlashAlpha() const;

  // The visual's scale factor `t` of the way through a bounce: 1 at both ends.
  static float BounceFactor(float t, float amplitude);

 private:
  void Subscribe();
  void HandleCharacterLeveledUp(int level);
  void Apply();
  void Finish();

  engine::Ref<PlayerCharacter> player_;
  engine::Ref<CharacterRenderer> renderer_;
  float flashPeakAlpha_ = 0.0f;
  float textBaseSize_ = 0.0f;
  float textBaseAlpha_ = 1.0f;
  float time_ = 0.0f;
  bool playing_ = false;
  bool flashOn_ = false;
};

}  // namespace game
