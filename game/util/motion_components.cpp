/*
 * Runs timed motions, a steady spin and two small per-frame controls as components, and checks the
 * spin's references in the authored templates. The two timed movers share one scheme: enabling
 * draws a random delay and duration, and each update uses up the delay first, then turns the time
 * passed into a fraction and interpolates between start and end. Their ranges are repaired at
 * creation, which has to come before the first draw. Past the end, the playback type decides
 * whether the run stops, carries its surplus time over, or also swaps its ends.
 */
#include "game/util/motion_components.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

#include <fmt/format.h>
#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/input/input.h"
#include "engine/ui/rect_transform.h"

namespace game {

namespace {

// Kept in the order of the enumerators' values, 0 to 2; a new enumerator needs its name at the
// matching place.
constexpr std::array<std::string_view, 3> kPlaybackNames{"Single", "Loop", "PingPong"};
constexpr std::array<std::string_view, 3> kTweenNames{"Lerp", "EaseInQuad", "CustomCurve"};
constexpr std::array<std::string_view, 2> kParamNames{"Speed", "Time"};

// Authored ranges: each bound at least 0, the maximum at least the minimum.
void KeepRange(float& minimum, float& maximum) {
  // The minimum is repaired first because the maximum is then measured against it: (-1, NaN)
  // becomes (0, 0), and (2, 0.5) becomes (2, 2).
  if (!std::isfinite(minimum) || minimum < 0.0f) minimum = 0.0f;
  if (!std::isfinite(maximum) || maximum < minimum) maximum = minimum;
}

// A duration that cannot be divided by: the motion goes straight to its end.
bool UsableDuration(float seconds) {
  return std::isfinite(seconds) && seconds > 0.0f;
}

// A NaN or infinite value counts as the end of the motion; std::clamp alone would let a NaN
// through into the transform.
float Clamp01(float v) {
  return std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f;
}

}  // namespace

std::span<const std::string_view> EnumNames(TweenPlaybackType) {
  return kPlaybackNames;
}
std::span<const std::string_view> EnumNames(TweenType) {
  return kTweenNames;
}
// Shares the table of TweenPlaybackType because both enumerations have the same names and values;
// if one of them changes, they need separate tables.
std::span<const std::string_view> EnumNames(TranslationType) {
  return kPlaybackNames;
}
std::span<const std::string_view> EnumNames(TranslationParamType) {
  return kParamNames;
}

// --- TransformTweener ---

void TransformTweener::Fields(engine::FieldVisitor& v) {
  v("startTransform", startTransform);
  v("endTransform", endTransform);
  v("tweenPlaybackType", tweenPlaybackType);
  v("tweenType", tweenType);
  v("tweenCurve", tweenCurve);
  v("minimumStartDelay", minimumStartDelay);
  v("maximumStartDelay", maximumStartDelay);
  v("minimumTweenTime", minimumTweenTime);
  v("maximumTweenTime", maximumTweenTime);
}

void TransformTweener::OnCreate() {
  // Stays null on an object without a RectTransform; ApplyPose then sets the local position
  // instead of the anchored one.
  rectTransform = Owner().GetComponent<engine::RectTransform>();
  KeepRange(minimumStartDelay, maximumStartDelay);
  KeepRange(minimumTweenTime, maximumTweenTime);
}

void TransformTweener::OnEnable() {
  ResetTweener();
}

// Restarts the timing but does not enable the component, so after a finished Single run it only
// puts the object back to the beginning; enabling is what sets it moving, and calls this as well.
void TransformTweener::ResetTweener() {
  engine::Random& random = GetEngine().GetRandom();
  startDelayTimeLeft = random.Range(minimumStartDelay, maximumStartDelay);
  timePassed = 0.0f;
  movementTimeInternal = random.Range(minimumTweenTime, maximumTweenTime);
  holdingEnd_ = false;
  // Applied now rather than on the first update, so that the object waits out its delay in the
  // starting pose.
  ApplyPose(0.0f);
}

void TransformTweener::OnUpdate() {
  const float dt = GetEngine().GetTime().deltaTime;
  // The frame that uses up the delay does not move the object, and its surplus is not carried
  // over: with a delay of 0.1 s and frames of 0.06 s, motion begins on the third update.
  if (startDelayTimeLeft > 0.0f) {
    startDelayTimeLeft -= dt;
    return;
  }
  if (holdingEnd_) return;
  // After KeepRange this mainly catches a duration of 0, which would otherwise be a divisor below.
  if (!UsableDuration(movementTimeInternal)) {
    ApplyPose(1.0f);
    if (tweenPlaybackType == TweenPlaybackType::Single) {
      // Disabled before the event is raised, so that a listener which enables the component again
      // starts a run that is not switched off right afterwards.
      SetEnabled(false);
      onTweenComplete.Invoke();
    } else {
      holdingEnd_ = true;
    }
    return;
  }
  timePassed += dt;
  // The cap makes the last frame of a period evaluate the easing at exactly 1, even when the frame
  // overshoots.
  ApplyPose(std::min(timePassed / movementTimeInternal, 1.0f));
  if (timePassed <= movementTimeInternal) return;
  switch (tweenPlaybackType) {
    case TweenPlaybackType::PingPong:
      // Keeping the surplus holds the period steady whatever the frame length: 0.52 s into a 0.5 s
      // run, the next pass begins with 0.02 s.
      timePassed -= movementTimeInternal;
      // The object has just been put at the end pose, so swapping the ends lets the next pass
      // start from there without a jump.
      std::swap(startTransform, endTransform);
      break;
    case TweenPlaybackType::Loop:
      timePassed -= movementTimeInternal;
      break;
    case TweenPlaybackType::Single:
      SetEnabled(false);
      onTweenComplete.Invoke();
      break;
  }
}

void TransformTweener::ApplyPose(float progress) {
  float eased = progress;
  // Halfway through the time, the quadratic easing has covered only a quarter of the way (0.5 *
  // 0.5 = 0.25).
  if (tweenType == TweenType::EaseInQuad) eased = progress * progress;
  if (tweenType == TweenType::CustomCurve) eased = tweenCurve.Evaluate(progress);
  // Limits the result of a custom curve too: a curve that rises to 1.2 holds the end pose rather
  // than going beyond it.
  const float e = Clamp01(eased);
  const glm::vec3 position = glm::mix(startTransform.position, endTransform.position, e);
  if (rectTransform) {
    rectTransform->SetAnchoredPosition3D(position);
  } else {
    GetTransform().SetLocalPosition(position);
  }
  GetTransform().SetLocalEuler(glm::mix(startTransform.rotation, endTransform.rotation, e));
  GetTransform().SetLocalScale(glm::mix(startTransform.scale, endTransform.scale, e));
}

// --- Translator ---

void Translator::Fields(engine::FieldVisitor& v) {
  v("translationType", translationType);
  v("translationParamType", translationParamType);
  v("transformToTranslate", transformToTranslate);
  v("startPosition", startPosition);
  v("endPosition", endPosition);
  v("minimumStartDelay", minimumStartDelay);
  v("maximumStartDelay", maximumStartDelay);
  v("minimumMovementSpeed", minimumMovementSpeed);
  v("maximumMovementSpeed", maximumMovementSpeed);
  v("minimumMovementTime", minimumMovementTime);
  v("maximumMovementTime", maximumMovementTime);
}

void Translator::OnCreate() {
  KeepRange(minimumStartDelay, maximumStartDelay);
  KeepRange(minimumMovementSpeed, maximumMovementSpeed);
  KeepRange(minimumMovementTime, maximumMovementTime);
}

void Translator::OnEnable() {
  // PingPong swaps these copies and leaves the authored references alone, so each enabling starts
  // in the authored direction.
  startPositionTransform = startPosition;
  endPositionTransform = endPosition;
  engine::Random& random = GetEngine().GetRandom();
  startDelayTimeLeft = random.Range(minimumStartDelay, maximumStartDelay);
  timePassed = 0.0f;
  holdingEnd_ = false;
  // The duration is fixed here in both modes. At a speed of 4, references 10 units apart give 2.5
  // s; if they move apart later, the object covers the longer path in the same time. A missing
  // reference leaves the distance at 0, and so the duration too.
  if (translationParamType == TranslationParamType::Time) {
    movementTimeInternal = random.Range(minimumMovementTime, maximumMovementTime);
  } else {
    const float speed = random.Range(minimumMovementSpeed, maximumMovementSpeed);
    float distance = 0.0f;
    if (startPosition && endPosition)
      distance = glm::distance(startPosition->GetTransform().Position(),
                               endPosition->GetTransform().Position());
    // A speed of 0 never arrives: the duration reads as unusable and the
    // object goes to the end, as for a duration of 0.
    movementTimeInternal = speed > 0.0f ? distance / speed : 0.0f;
  }
}

void Translator::PlaceAt(float fraction) {
  engine::GameObject* moved = transformToTranslate.Get();
  engine::GameObject* from = startPositionTransform.Get();
  engine::GameObject* to = endPositionTransform.Get();
  // With a reference gone the object stays where it is, while the timing in OnUpdate runs on.
  if (!moved || !from || !to) return;
  // Both positions are read afresh in world space on each call, which is how the path follows
  // moving references.
  moved->GetTransform().SetPosition(
      glm::mix(from->GetTransform().Position(), to->GetTransform().Position(), Clamp01(fraction)));
}

void Translator::OnUpdate() {
  const float dt = GetEngine().GetTime().deltaTime;
  if (startDelayTimeLeft > 0.0f) {
    startDelayTimeLeft -= dt;
    return;
  }
  if (holdingEnd_) {
    PlaceAt(1.0f);  // the end may move; the object stays on it
    return;
  }
  if (!UsableDuration(movementTimeInternal)) {
    PlaceAt(1.0f);
    if (translationType == TranslationType::Single)
      SetEnabled(false);
    else
      holdingEnd_ = true;
    return;
  }
  timePassed += dt;
  // The fraction may exceed 1 here; PlaceAt limits it, so an overshooting frame lands on the end.
  PlaceAt(timePassed / movementTimeInternal);
  if (timePassed <= movementTimeInternal) return;
  switch (translationType) {
    case TranslationType::PingPong:
      timePassed -= movementTimeInternal;
      PlaceAt(1.0f);
      std::swap(startPositionTransform, endPositionTransform);
      break;
    case TranslationType::Loop:
      // Only the time is wound back: the object is shown at the end for this frame and jumps to
      // the start on the next update.
      timePassed -= movementTimeInternal;
      break;
    case TranslationType::Single:
      PlaceAt(1.0f);
      SetEnabled(false);
      break;
  }
}

// --- Rotator ---

void Rotator::Fields(engine::FieldVisitor& v) {
  v("transformToRotate", transformToRotate);
  v("rotationAxisTransform", rotationAxisTransform);
  v("rotationSpeed", rotationSpeed);
}

void Rotator::OnCreate() {
  auto directChild = [this](const engine::Ref<engine::GameObject>& ref) {
    engine::GameObject* target = ref.Get();
    return target && target != &Owner() && target->Parent() == &Owner();
  };
  // The turned child is settled first, because the axis is then compared with it. A grandchild,
  // the object itself or an empty reference fails the test.
  if (!directChild(transformToRotate)) transformToRotate.Reset();
  if (!directChild(rotationAxisTransform) || rotationAxisTransform == transformToRotate.Get())
    rotationAxisTransform.Reset();
}

void Rotator::OnUpdate() {
  engine::GameObject* rotated = transformToRotate.Get();
  engine::GameObject* axis = rotationAxisTransform.Get();
  if (!rotated || !axis) {
    // The flag limits the warning to one per component; without it the log would get a line every
    // frame.
    if (!warned_)
      GetEngine().GetLog().Warning(fmt::format(
          "util: Rotator on \"{}\" needs two distinct direct children (transformToRotate, "
          "rotationAxisTransform); it does not turn",
          Owner().Name()));
    warned_ = true;
    return;
  }
  const glm::vec3 direction = axis->GetTransform().Right();
  // A zero-length direction cannot be normalised and would put NaN into the rotation.
  if (glm::length(direction) <= 0.0f) return;
  const float degrees = rotationSpeed * GetEngine().GetTime().deltaTime;
  engine::Transform& t = rotated->GetTransform();
  // Multiplying from the left turns about the axis as it lies in the world, not in the child's own
  // frame. At 90 degrees per second, a frame of 0.02 s adds 1.8 degrees.
  t.SetRotation(glm::angleAxis(glm::radians(degrees), glm::normalize(direction)) * t.Rotation());
}

// --- TransformLock, TimeController ---

void TransformLock::OnUpdate() {
  // glm::quat takes w first, so these four values are the identity.
  GetTransform().SetRotation(glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

void TimeController::Fields(engine::FieldVisitor& v) {
  v("difference", difference);
}

void TimeController::OnUpdate() {
  auto* input = GetEngine().GetModule<engine::Input>();
  if (!input) return;
  engine::Time& time = GetEngine().GetTime();
  // The engine keeps the scale at 0 or above.
  if (input->GetKey(engine::Key::A)) time.SetTimeScale(time.TimeScale() - difference);
  if (input->GetKey(engine::Key::S)) time.SetTimeScale(time.TimeScale() + difference);
  // Tested last, so D wins over A and S in the same frame.
  if (input->GetKey(engine::Key::D)) time.SetTimeScale(1.0f);
}

void RegisterMotionComponents(engine::ComponentRegistry& registry) {
  registry.Register<TransformTweener>("TransformTweener");
  registry.Register<Translator>("Translator");
  // CheckRotatorsIn looks for this same string; under another name the asset check would pass over
  // these components.
  registry.Register<Rotator>("Rotator");
  registry.Register<TransformLock>("TransformLock");
  registry.Register<TimeController>("TimeController");
}

namespace {

// Walks a template node and its children depth-first. The location grows on the way down, so a bad
// reference in the second child's first component is reported at
// children[1].components[0].transformToRotate.
void CheckRotatorsIn(const nlohmann::json& node, const std::string& file, const std::string& where,
                     engine::AssetErrors& errors) {
  if (!node.is_object()) return;
  const nlohmann::json* components = node.contains("components") ? &node["components"] : nullptr;
  if (components && components->is_array()) {
    for (std::size_t i = 0; i < components->size(); ++i) {
      const nlohmann::json& c = (*components)[i];
      if (engine::ComponentTypeOf(c) != "Rotator") continue;
      const std::string at = fmt::format("{}components[{}]", where, i);
      // Looks one level down only, matching the direct-child rule that Rotator::OnCreate applies
      // at run time.
      auto childNamed = [&](const std::string& name) {
        if (!node.contains("children") || !node["children"].is_array()) return false;
        for (const auto& child : node["children"])
          if (child.is_object() && child.value("name", std::string()) == name) return true;
        return false;
      };
      std::string names[2];
      const char* fields[2] = {"transformToRotate", "rotationAxisTransform"};
      for (int f = 0; f < 2; ++f) {
        // A missing or non-string field reads as empty and is therefore reported by the test
        // below.
        const std::string value = c.contains(fields[f]) && c[fields[f]].is_string()
                                      ? c[fields[f]].get<std::string>()
                                      : "";
        names[f] = value;
        if (value.empty() || value == "." || value.find('/') != std::string::npos ||
            !childNamed(value))
          errors.push_back({file, at + "." + fields[f],
                            "a Rotator's reference must name a direct child of its own object; "
                            "the Rotator would not turn"});
      }
      // Two empty names are equal as well, but each has already been reported above.
      if (!names[0].empty() && names[0] == names[1])
        errors.push_back({file, at + ".rotationAxisTransform",
                          "a Rotator's axis must be another child than the one it turns"});
    }
  }
  if (node.contains("children") && node["children"].is_array()) {
    const auto& children = node["children"];
    for (std::size_t i = 0; i < children.size(); ++i)
      CheckRotatorsIn(children[i], file, fmt::format("{}children[{}].", where, i), errors);
  }
}

}  // namespace

void CheckRotatorReferences(engine::Assets& assets, engine::AssetErrors& errors) {
  for (const std::string& path : assets.List("templates")) {
    const nlohmann::json* doc = assets.Json(path);
    // The location starts empty, so paths in the errors are relative to the template's root node;
    // a template that yields no document is skipped.
    if (doc) CheckRotatorsIn(*doc, engine::Assets::Normalise(path), "", errors);
  }
}

}  // namespace game
