#pragma once
// The authored records of the screen manager: which screen is which, and
// how a screen moves while the manager switches to or away from it.
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/core/fields.h"
#include "engine/core/object.h"
#include "engine/ui/rect_transform.h"

namespace game {

// The full screens, in the order of UIManager::screens.
enum class ScreenType : std::int32_t { None = 0, Loading = 1, Game = 2, GameLost = 3, GameWon = 4 };
std::span<const std::string_view> EnumNames(ScreenType);
std::string_view ScreenTypeName(ScreenType type);
inline constexpr int kScreenTypeCount = 5;

// The easing of a transition's progress; Linear moves at an even pace.
enum class TransitionEase {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  OutBounce,
};
std::span<const std::string_view> EnumNames(TransitionEase);
// The eased fraction for a progress t in [0, 1].
float EaseTransition(TransitionEase ease, float t);

struct ScreenDatum {
  ScreenType screenType = ScreenType::None;
  // The screen's root element; showing the screen activates its object.
  engine::Ref<engine::RectTransform> screenRectTransform;

  void Fields(engine::FieldVisitor& v);
};

// How one screen moves during a switch: from the start pose to the end pose
// in `time` seconds of scaled time. Rotations are Euler degrees. The alpha
// applies to a CanvasGroup on the screen's root, when it has one.
struct ScreenTransitionData {
  glm::vec3 startAnchoredPosition{0.0f};
  glm::vec3 startRotation{0.0f};
  glm::vec3 startScale{1.0f};
  float startAlpha = 1.0f;
  glm::vec3 endAnchoredPosition{0.0f};
  glm::vec3 endRotation{0.0f};
  glm::vec3 endScale{1.0f};
  float endAlpha = 1.0f;
  float time = 0.0f;
  TransitionEase ease = TransitionEase::Linear;

  void Fields(engine::FieldVisitor& v);
};

// One switch: how the screen left and the screen entered move, and whether
// together (simultaneous) or the entered one after the left one (queued).
struct ScreenPairTransitionData {
  ScreenTransitionData fromScreenTransition;
  ScreenTransitionData toScreenTransition;
  bool isSimultaneous = false;

  void Fields(engine::FieldVisitor& v);
};

struct ScreenPairTransitionDataWithScreens {
  ScreenType fromScreen = ScreenType::None;
  ScreenType toScreen = ScreenType::None;
  ScreenPairTransitionData screenPairTransitionData;

  void Fields(engine::FieldVisitor& v);
};

// Keeps exactly one entry per screen type other than None, in the order of
// the enumeration: appends empty entries or drops the last ones, then gives
// entry i the type i + 1. Returns whether anything changed.
bool NormaliseScreens(std::vector<ScreenDatum>& screens);

}  // namespace game
