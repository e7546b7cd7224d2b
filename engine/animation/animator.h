#pragma once
// Animator: plays an AnimatorController on a GameObject and its parts.
//
// Authored fields: "controller" (asset path of the controller file, loaded
// and cached by the AnimationSystem), "speed" (playback speed, 1 = normal)
// and "updateMode" ("Normal" follows the time scale, "UnscaledTime" does not).
// It advances in the frame's Animation stage (after OnUpdate, before
// OnLateUpdate), writes the pose to the parts its clips key (found by path
// below this object when the controller is set; the channels no clip keys are
// never touched), then delivers, in order, what happened that frame:
//   - state entered / exited: to the state's handlers, AnimatorStateHandler
//     objects created from the names the controller lists for the state
//     (registered with AnimationSystem::RegisterStateHandler), and to any
//     handler added with AddStateHandler;
//   - clip events: to every component on this object that is an
//     AnimationEventReceiver with a method of that exact name in its table
//     (disabled components too). An event no component takes is logged once.
// A disabled animator keeps its state and parameters but does not advance.
// All names are exact; unknown ones are warnings logged once (animator_player.h).
// Not offered: root motion, inverse kinematics, animating anything but the
// local transforms of parts, events with object arguments.
//
//   class Forwarder : public engine::Component, public engine::AnimationEventReceiver {
//     const engine::AnimationMethodTable& AnimationMethods() const override {
//       static const auto table = engine::AnimationMethodTable()
//           .Add("OnAttackPointReached", &Forwarder::OnAttackPointReached);
//       return table;
//     }
//     void OnAttackPointReached();
//   };
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animator_player.h"
#include "engine/core/component.h"

namespace engine {

class Animator;
class ComponentRegistry;
class AnimationEventReceiver;

// The methods clip events may call on one component type, by exact name.
class AnimationMethodTable {
 public:
  template <class C>
  AnimationMethodTable& Add(std::string name, void (C::*method)()) {
    return Put(std::move(name), [method](AnimationEventReceiver& r, const AnimationEvent&) {
      (static_cast<C&>(r).*method)();
    });
  }
  template <class C>
  AnimationMethodTable& Add(std::string name, void (C::*method)(const AnimationEvent&)) {
    return Put(std::move(name), [method](AnimationEventReceiver& r, const AnimationEvent& e) {
      (static_cast<C&>(r).*method)(e);
    });
  }
  template <class C>
  AnimationMethodTable& Add(std::string name, void (C::*method)(float)) {
    return Put(std::move(name), [method](AnimationEventReceiver& r, const AnimationEvent& e) {
      (static_cast<C&>(r).*method)(e.floatParameter);
    });
  }
  template <class C>
  AnimationMethodTable& Add(std::string name, void (C::*method)(int)) {
    return Put(std::move(name), [method](AnimationEventReceiver& r, const AnimationEvent& e) {
      (static_cast<C&>(r).*method)(e.intParameter);
    });
  }

  bool Has(std::string_view name) const;
  // Calls the method named `name`; false when the table has none.
  bool Call(AnimationEventReceiver& receiver, std::string_view name, const AnimationEvent& e) const;

 private:
  using Call_ = std::function<void(AnimationEventReceiver&, const AnimationEvent&)>;
  AnimationMethodTable& Put(std::string name, Call_ call);
  std::vector<std::pair<std::string, Call_>> entries_;
};

// A component that clip events can call into.
class AnimationEventReceiver {
 public:
  virtual ~AnimationEventReceiver() = default;
  virtual const AnimationMethodTable& AnimationMethods() const = 0;
};

// Reacts to an animator entering and leaving a state. One instance per
// animator and state, made when the controller is set.
class AnimatorStateHandler {
 public:
  virtual ~AnimatorStateHandler() = default;
  virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& state, int layer);
  virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& state, int layer);
};

enum class AnimatorUpdateMode { Normal, UnscaledTime };
std::span<const std::string_view> EnumNames(AnimatorUpdateMode);

class Animator : public Component {
 public:
  void Fields(FieldVisitor& v) override;
  void OnCreate() override;
  void OnDestroy() override;

  // The controller: by asset path (loaded through the AnimationSystem) or
  // given directly. Setting one starts it from its default states.
  const std::string& ControllerPath() const { return controllerPath_; }
  void SetControllerPath(std::string assetPath);
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* Controller();

  bool HasParameter(std::string_view name) { return Player().HasParameter(name); }
  void SetFloat(std::string_view name, float value) { Player().SetFloat(name, value); }
  void SetInteger(std::string_view name, int value) { Player().SetInteger(name, value); }
  void SetBool(std::string_view name, bool value) { Player().SetBool(name, value); }
  void SetTrigger(std::string_view name) { Player().SetTrigger(name); }
  void ResetTrigger(std::string_view name) { Player().ResetTrigger(name); }
  float GetFloat(std::string_view name) { return Player().GetFloat(name); }
  int GetInteger(std::string_view name) { return Player().GetInteger(name); }
  bool GetBool(std::string_view name) { return Player().GetBool(name); }

  void Play(std::string_view state, int layer = 0, std::optional<float> normalizedTime = {}) {
    Player().Play(state, layer, normalizedTime);
  }
  void CrossFade(std::string_view state, float duration, int layer = 0) {
    Player().CrossFade(state, duration, layer);
  }
  int GetLayerIndex(std::string_view name) { return Player().GetLayerIndex(name); }
  void SetLayerWeight(int layer, float weight) { Player().SetLayerWeight(layer, weight); }
  float GetLayerWeight(int layer) { return Player().GetLayerWeight(layer); }

  float Speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  AnimatorUpdateMode UpdateMode() const { return updateMode_; }
  void SetUpdateMode(AnimatorUpdateMode mode) { updateMode_ = mode; }

  AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer = 0) {
    return Player().CurrentState(layer);
  }
  AnimatorStateInfo GetNextAnimatorStateInfo(int layer = 0) { return Player().NextState(layer); }
  bool IsInTransition(int layer = 0) { return Player().IsInTransition(layer); }

  // Adds a handler for a state by name (kept until the controller changes).
  void AddStateHandler(std::string_view state, std::shared_ptr<AnimatorStateHandler> handler,
                       int layer = 0);
  // Finds the parts again and takes their current local transforms as the
  // pose without animation (after the model under it was rebuilt).
  void Rebind();

  // The Animation stage: advance, pose, deliver. Called by the AnimationSystem.
  void Tick(float scaledDeltaTime, float unscaledDeltaTime);

 private:
  struct Part {
    Ref<GameObject> object;
    PartPose rest;
    bool position = false, rotation = false, scale = false;  // keyed by some clip
  };
  struct Handler {
    int layer;
    int state;
    std::shared_ptr<AnimatorStateHandler> handler;
  };

  AnimatorPlayer& Player();
  void Start(std::shared_ptr<const AnimatorController> controller);
  void Deliver(const std::vector<AnimatorNotice>& notices);
  void Warn(const std::string& key, const std::string& message);

  std::string controllerPath_;
  float speed_ = 1.0f;
  AnimatorUpdateMode updateMode_ = AnimatorUpdateMode::Normal;

  std::shared_ptr<const AnimatorController> controller_;
  AnimatorPlayer player_;
  bool direct_ = false;                    // set with SetController, not by path
  std::optional<std::string> loadedPath_;  // the path the player was made from
  std::vector<Part> parts_;
  std::vector<Handler> handlers_;
  std::vector<PartPose> pose_;
  std::vector<AnimatorNotice> notices_;
  std::vector<std::string> warned_;
};

}  // namespace engine
