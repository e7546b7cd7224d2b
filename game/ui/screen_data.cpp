/*
 * Supplies the name tables of the two enumerations, the easing of a transition's progress, the
 * field lists of the transition records and the repair of the screen list. The tables are indexed
 * by the enumerators' numeric values, so a table and its enumeration must change together.
 * UIManager repairs its list with NormaliseScreens on creation, then eases its screen motions
 * through EaseTransition.
 */
#include "game/ui/screen_data.h"

#include <array>

#include "engine/animation/tween.h"
#include "engine/core/game_object.h"

namespace game {

namespace {

constexpr std::array<std::string_view, kScreenTypeCount> kScreenTypeNames = {
    "None", "Loading", "Game", "GameLost", "GameWon"};

// Must keep the order of TransitionEase: InBack has the value 10 and so takes the eleventh name.
constexpr std::array<std::string_view, 13> kEaseNames = {
    "Linear", "InQuad",  "OutQuad",   "InOutQuad", "InCubic", "OutCubic",  "InOutCubic",
    "InSine", "OutSine", "InOutSine", "InBack",    "OutBack", "OutBounce",
};

}  // namespace

std::span<const std::string_view> EnumNames(ScreenType) {
  return kScreenTypeNames;
}

std::string_view ScreenTypeName(ScreenType type) {
  // The unsigned cast turns a negative value into a huge index, so the one comparison below
  // rejects both -1 and 5.
  const auto index = static_cast<std::size_t>(type);
  return index < kScreenTypeNames.size() ? kScreenTypeNames[index] : "?";
}

std::span<const std::string_view> EnumNames(TransitionEase) {
  return kEaseNames;
}

float EaseTransition(TransitionEase ease, float t) {
  // The names are the engine's easing names.
  const auto type = engine::EaseTypeFromName(kEaseNames[static_cast<std::size_t>(ease)]);
  // A name the engine does not know falls back to Linear.
  return engine::EaseValue(type.value_or(engine::EaseType::Linear), t);
}

void ScreenDatum::Fields(engine::FieldVisitor& v) {
  v("screenType", screenType);
  v("screenRectTransform", screenRectTransform);
}

void ScreenTransitionData::Fields(engine::FieldVisitor& v) {
  v("startAnchoredPosition", startAnchoredPosition);
  v("startRotation", startRotation);
  v("startScale", startScale);
  v("startAlpha", startAlpha);
  v("endAnchoredPosition", endAnchoredPosition);
  v("endRotation", endRotation);
  v("endScale", endScale);
  v("endAlpha", endAlpha);
  v("time", time);
  v("ease", ease);
}

void ScreenPairTransitionData::Fields(engine::FieldVisitor& v) {
  v("fromScreenTransition", fromScreenTransition);
  v("toScreenTransition", toScreenTransition);
  v("isSimultaneous", isSimultaneous);
}

void ScreenPairTransitionDataWithScreens::Fields(engine::FieldVisitor& v) {
  v("fromScreen", fromScreen);
  v("toScreen", toScreen);
  v("screenPairTransitionData", screenPairTransitionData);
}

bool NormaliseScreens(std::vector<ScreenDatum>& screens) {
  constexpr std::size_t kCount = kScreenTypeCount - 1;
  bool changed = screens.size() != kCount;
  // Root references stay at their index: the list {Game, Loading} becomes Loading, Game, GameLost,
  // GameWon, with the old Game root now under Loading.
  screens.resize(kCount);
  for (std::size_t i = 0; i < kCount; ++i) {
    const auto type = static_cast<ScreenType>(i + 1);
    if (screens[i].screenType != type) changed = true;
    screens[i].screenType = type;
  }
  return changed;
}

}  // namespace game
