#pragma once
// Button feedback: a click sound and a haptic request for any user-interface
// button, each a component beside the button.
//
// PlayAudioOnButtonClick plays `audioClip` once per click, through a sound
// object made in code (OneShot2DAudioSource), and only while the player's
// sound option is on: its click listener is added when the option turns on
// and removed when it turns off.
//
// PlayHapticOnButtonClick asks for `hapticType` on the event hub at every
// click, whatever the vibration option; the haptics manager decides.
#include "engine/assets/assets.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/haptics/haptic_type.h"
#include "engine/ui/button.h"

namespace game {

class PlayAudioOnButtonClick : public engine::Component {
 public:
  engine::AssetRef<engine::AudioClip> audioClip;
  engine::Ref<engine::Button> button;  // the button on the same object when not authored

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

  void Click();

 private:
  void HandleAudioEnabledChanged();
  void Listen(bool on);
};

class PlayHapticOnButtonClick : public engine::Component {
 public:
  engine::HapticType hapticType = engine::HapticType::Selection;
  engine::Ref<engine::Button> button;  // the button on the same object when not authored

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;

  void Click();
};

}  // namespace game
