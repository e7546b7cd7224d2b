#pragma once
// AnimatorPlayer: one running instance of an AnimatorController.
//
// Holds the parameter values and, per layer, the current state, an optional
// cross-fade to a next state, and their normalized times (loops counted in
// the integer part; it keeps growing after a non-looping clip ends, where the
// pose holds the last frame). Pure: no scene, no clock. Whoever owns it calls
// Update(dt) once per frame and then dispatches the notices it returns, so
// callbacks that set parameters or call Play() act on the next update.
//
// One Update, per layer in order:
//   1. the first update enters the default state;
//   2. a pending Play() or CrossFade() is applied;
//   3. the states advance by dt x animator speed x state speed; clip events
//      whose time is passed fire (once per loop crossing; while cross-fading,
//      both states fire; layers above the base fire only with weight > 0);
//   4. a finished cross-fade exits its source state;
//   5. at most one transition starts: any-state transitions first (these may
//      interrupt a cross-fade), then the current state's, each in authored
//      order. The triggers in the winning transition's conditions are
//      consumed; other triggers stay set until used or reset. The
//      destination is entered when its cross-fade starts; the source is
//      exited when it ends.
// States without a clip, or with a clip of length 0, run as if 1 second long.
// Negative speeds are read as 0.
//
// Names are exact. An unknown parameter, state or layer, or a parameter used
// as the wrong kind, is a warning logged once per name and animator, and the
// call does nothing (getters return the zero value).
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/animation/animator_controller.h"

namespace engine {

class Log;

struct AnimatorNotice {
  enum class Kind { StateEnter, StateExit, Event };
  Kind kind = Kind::Event;
  int layer = 0;
  int state = -1;
  std::string_view stateName;
  const AnimationEvent* event = nullptr;  // Kind::Event only
  std::string_view clipName;              // Kind::Event only
};

struct AnimatorStateInfo {
  int state = -1;
  std::string_view name;
  double normalizedTime = 0.0;
  float length = 0.0f;  // seconds of one loop at speed 1
  float speed = 0.0f;   // effective speed multiplier this frame
  bool loop = false;
  bool IsName(std::string_view n) const { return name == n; }
};

struct AnimatorTransitionInfo {
  int destination = -1;
  float duration = 0.0f;        // seconds
  float normalizedTime = 0.0f;  // progress 0 .. 1
};

class AnimatorPlayer {
 public:
  AnimatorPlayer() = default;
  // The controller must be built (AnimatorController::Build without errors);
  // an unbuilt or missing controller leaves the player inert. `log` may be
  // null; `owner` names the animator in log lines.
  AnimatorPlayer(std::shared_ptr<const AnimatorController> controller, Log* log, std::string owner);

  const AnimatorController* Controller() const { return controller_.get(); }
  bool HasController() const { return controller_ != nullptr; }

  // Parameters.
  bool HasParameter(std::string_view name) const;
  void SetFloat(std::string_view name, float value);
  void SetInteger(std::string_view name, int value);
  void SetBool(std::string_view name, bool value);
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  float GetFloat(std::string_view name) const;
  int GetInteger(std::string_view name) const;
  bool GetBool(std::string_view name) const;  // also reads a trigger's set flag

  // Jumps to a state at the next Update. Without a time, playing the state
  // that is already current (and not cross-fading) changes nothing; with a
  // time it restarts there. A pending CrossFade on the layer is replaced.
  void Play(std::string_view state, int layer = 0, std::optional<float> normalizedTime = {});
  // Starts a cross-fade of `duration` seconds to a state at the next Update.
  void CrossFade(std::string_view state, float duration, int layer = 0, float offset = 0.0f);

  int LayerCount() const;
  int GetLayerIndex(std::string_view name) const;
  void SetLayerWeight(int layer, float weight);  // clamped to 0 .. 1
  float GetLayerWeight(int layer) const;

  void SetSpeed(float speed) { speed_ = speed; }
  float Speed() const { return speed_; }

  // Advances by dt seconds and appends what happened, in order.
  void Update(float dt, std::vector<AnimatorNotice>& notices);
  std::vector<AnimatorNotice> Update(float dt);

  AnimatorStateInfo CurrentState(int layer = 0) const;
  // The destination of the cross-fade in progress (state -1 when none).
  AnimatorStateInfo NextState(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  AnimatorTransitionInfo TransitionInfo(int layer = 0) const;

  // `pose` has one entry per Controller()->partPaths: the pose the parts
  // would have without animation on entry, the animated pose on return.
  void EvaluatePose(std::span<PartPose> pose) const;

  // Back to the default states and parameter values (entered again at the
  // next Update; no exit notices).
  void Reset();

 private:
  struct Value {
    float f = 0.0f;
    int i = 0;
    bool b = false;
  };
  struct Playback {
    int state = -1;
    double normalizedTime = 0.0;
    double previousTime = 0.0;  // before this update's advance
  };
  struct Pending {
    enum class Kind { None, Play, CrossFade } kind = Kind::None;
    int state = -1;
    std::optional<float> normalizedTime;
    float duration = 0.0f;
    float offset = 0.0f;
  };
  struct LayerRuntime {
    Playback current;
    Playback next;
    bool inTransition = false;
    double transitionElapsed = 0.0;
    double transitionDuration = 0.0;
    float weight = 1.0f;
    bool started = false;
    Pending pending;
  };
  struct Motion {
    int clip = -1;
    float weight = 0.0f;
  };

  int Parameter(std::string_view name, AnimatorParameterType wanted, bool triggerAsBool) const;
  bool ValidLayer(int layer) const;
  int StateIndex(std::string_view name, int layer) const;
  void Warn(const std::string& key, const std::string& message) const;

  const AnimatorState& StateData(int layer, int state) const;
  float StateLength(int layer, int state) const;
  float StateSpeed(int layer, int state) const;
  void StateMotions(int layer, int state, float weight, std::vector<Motion>& out) const;
  AnimatorStateInfo Info(int layer, const Playback& p) const;

  void UpdateLayer(int layer, float dt, std::vector<AnimatorNotice>& notices);
  void ApplyPending(int layer, std::vector<AnimatorNotice>& notices);
  void Advance(int layer, Playback& p, double dt, bool fireEvents,
               std::vector<AnimatorNotice>& notices);
  bool ConditionsHold(const AnimatorTransition& t) const;
  bool ExitTimeReached(const AnimatorTransition& t, const Playback& p) const;
  void StartTransition(int layer, int destination, double duration, float offset,
                       std::vector<AnimatorNotice>& notices);
  void Enter(int layer, int state, std::vector<AnimatorNotice>& notices) const;
  void Exit(int layer, int state, std::vector<AnimatorNotice>& notices) const;

  std::shared_ptr<const AnimatorController> controller_;
  Log* log_ = nullptr;
  std::string owner_;
  std::vector<Value> values_;
  std::vector<LayerRuntime> layers_;
  float speed_ = 1.0f;
  mutable std::unordered_set<std::string> warned_;
  mutable std::vector<Motion> motionScratch_;
  // EvaluatePose's working lists, kept so a frame's pose allocates nothing.
  struct TimedMotion {
    Motion motion;
    double normalizedTime;
  };
  mutable std::vector<Motion> poseMotions_;
  mutable std::vector<TimedMotion> timedScratch_;
  mutable std::vector<PartPose> layerScratch_, sampleScratch_;
  mutable std::vector<char> keyedScratch_;
};

}  // namespace engine
