#pragma once
// Small components that move scene objects, with no game rules of their own.
//
// TransformTweener: animates its object between two authored local poses
// (position, Euler rotation, scale); a user-interface element moves by its
// anchored position. A run starts whenever the component is enabled (or
// ResetTweener is called), after a random start delay, over a random
// duration drawn once per run. Single runs end by disabling the component
// and raising onTweenComplete; Loop starts over from the start pose;
// PingPong swaps the two poses each period. A duration that is not a
// positive number applies the end pose at once: Single then ends, Loop and
// PingPong hold the end pose.
//
// Translator: moves an object between two reference objects, by time or at
// a speed; the path follows the references as they move.
// Rotator: spins a child about the x axis of another child.
// TransformLock: keeps its object's world rotation at the identity.
// TimeController: developer keys for the time scale (A slower, S faster, D 1).
#include <span>
#include <string_view>

#include "engine/animation/animation_curve.h"
#include "engine/assets/asset_error.h"
#include "engine/core/component.h"
#include "engine/core/event_wrapper.h"
#include "engine/core/game_object.h"
#include "engine/core/object.h"
#include "game/util/random_transform.h"

namespace engine {
class RectTransform;
class ComponentRegistry;
class Assets;
}  // namespace engine

namespace game {

enum class TweenPlaybackType { Single = 0, Loop = 1, PingPong = 2 };
enum class TweenType { Lerp = 0, EaseInQuad = 1, CustomCurve = 2 };
std::span<const std::string_view> EnumNames(TweenPlaybackType);
std::span<const std::string_view> EnumNames(TweenType);

class TransformTweener : public engine::Component {
 public:
  // --- Authored ---
  TransformData startTransform;
  TransformData endTransform;
  TweenPlaybackType tweenPlaybackType = TweenPlaybackType::Single;
  TweenType tweenType = TweenType::Lerp;
  engine::AnimationCurve tweenCurve;
  float minimumStartDelay = 0.0f;
  float maximumStartDelay = 0.0f;
  float minimumTweenTime = 0.5f;
  float maximumTweenTime = 0.5f;

  engine::EventWrapper<> onTweenComplete;

  // Starts over from the start pose with a new delay and duration.
  void ResetTweener();
  float MovementTime() const { return movementTimeInternal; }
  float TimePassed() const { return timePassed; }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void ApplyPose(float progress);

  float startDelayTimeLeft = 0.0f;
  float timePassed = 0.0f;
  float movementTimeInternal = 0.0f;
  bool holdingEnd_ = false;
  engine::RectTransform* rectTransform = nullptr;
};

enum class TranslationType { Single = 0, Loop = 1, PingPong = 2 };
enum class TranslationParamType { Speed = 0, Time = 1 };
std::span<const std::string_view> EnumNames(TranslationType);
std::span<const std::string_view> EnumNames(TranslationParamType);

class Translator : public engine::Component {
 public:
  TranslationType translationType = TranslationType::Single;
  TranslationParamType translationParamType = TranslationParamType::Time;
  engine::Ref<engine::GameObject> transformToTranslate;
  engine::Ref<engine::GameObject> startPosition;
  engine::Ref<engine::GameObject> endPosition;
  float minimumStartDelay = 0.0f;
  float maximumStartDelay = 0.0f;
  float minimumMovementSpeed = 1.0f;
  float maximumMovementSpeed = 1.0f;
  float minimumMovementTime = 1.0f;
  float maximumMovementTime = 1.0f;

  float MovementTime() const { return movementTimeInternal; }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnEnable() override;
  void OnUpdate() override;

 private:
  void PlaceAt(float fraction);

  float startDelayTimeLeft = 0.0f;
  float timePassed = 0.0f;
  float movementTimeInternal = 0.0f;
  bool holdingEnd_ = false;
  engine::Ref<engine::GameObject> startPositionTransform;
  engine::Ref<engine::GameObject> endPositionTransform;
};

class Rotator : public engine::Component {
 public:
  // Both direct children of the rotator's object, distinct from each other
  // and from the object; one that is not is cleared when created.
  engine::Ref<engine::GameObject> transformToRotate;
  engine::Ref<engine::GameObject> rotationAxisTransform;
  float rotationSpeed = 90.0f;  // degrees per second

  float RotationSpeed() const { return rotationSpeed; }
  void SetRotationSpeed(float speed) { rotationSpeed = speed; }

  void Fields(engine::FieldVisitor& v) override;
  void OnCreate() override;
  void OnUpdate() override;

 private:
  bool warned_ = false;
};

class TransformLock : public engine::Component {
 public:
  void OnUpdate() override;
};

class TimeController : public engine::Component {
 public:
  float difference = 0.01f;

  void Fields(engine::FieldVisitor& v) override;
  void OnUpdate() override;
};

void RegisterMotionComponents(engine::ComponentRegistry& registry);
// --check-assets: every Rotator in the templates names two distinct direct
// children of its own object.
void CheckRotatorReferences(engine::Assets& assets, engine::AssetErrors& errors);

}  // namespace game
