/*
 * Runs the state machines of a built controller and computes the pose they produce. Setters change
 * parameter values at once, while Play and CrossFade leave a request that the next Update applies.
 * Update takes the layers in order: each applies its request, advances its playback, finishes a
 * completed cross-fade and then looks for a transition to start, recording notices for the caller
 * instead of calling out. EvaluatePose reads the resulting times and weights and changes no
 * playback state. Const methods share mutable scratch buffers, so one player must not be used from
 * two threads at once, even for queries.
 */
#include "engine/animation/animator_player.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

#include "engine/base/log.h"

namespace engine {

namespace {

// At most this many crossings of one event (or loops) are reported for a
// single update, so a huge dt on a tiny clip cannot flood the callbacks.
constexpr int kMaxCrossingsPerUpdate = 16;

// One bit per channel, combined per part in EvaluatePose: 3 means position and rotation are keyed
// and scale is not.
constexpr char kKeyPosition = 1, kKeyRotation = 2, kKeyScale = 4;

float NonNegative(float v) {
  return v > 0.0f ? v : 0.0f;
}  // also maps NaN to 0

}  // namespace

// An unbuilt controller is dropped after the warning, because its indices may be -1 and the rest
// of the class uses them unchecked. The player then behaves as if it had no controller.
AnimatorPlayer::AnimatorPlayer(std::shared_ptr<const AnimatorController> controller, Log* log,
                               std::string owner)
    : log_(log), owner_(std::move(owner)) {
  if (controller && !controller->Built()) {
    Warn("\x01unbuilt", fmt::format("animator {}: controller \"{}\" was not built; it stays still",
                                    owner_, controller->name));
    controller.reset();
  }
  controller_ = std::move(controller);
  Reset();
}

// Goes back to the parameter defaults and default states without recording any exit notices.
// values_ and layers_ are filled in the controller's order, so its indices address them directly.
// warned_ is kept, so a message already logged is not repeated after a reset.
void AnimatorPlayer::Reset() {
  values_.clear();
  layers_.clear();
  if (!controller_) return;
  for (const AnimatorParameter& p : controller_->parameters) {
    Value v;
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    // A trigger starts unset even if the data gives it a true default.
    v.b = p.type == AnimatorParameterType::Bool && p.defaultBool;
    values_.push_back(v);
  }
  for (const AnimatorLayer& l : controller_->layers) {
    LayerRuntime runtime;
    runtime.current.state = l.defaultStateIndex;
    runtime.weight = l.defaultWeight;
    layers_.push_back(runtime);
  }
}

// Remembers the key even when there is no log. The fixed keys begin with a control character and
// the others with a letter and a colon, so different kinds of warnings cannot hide each other.
void AnimatorPlayer::Warn(const std::string& key, const std::string& message) const {
  if (!warned_.insert(key).second) return;
  if (log_) log_->Warning(message);
}

// ---------------------------------------------------------------- parameters

int AnimatorPlayer::Parameter(std::string_view name, AnimatorParameterType wanted,
                              bool triggerAsBool) const {
  // Every setter and getter comes through here, so a missing controller, an unknown name or a
  // wrong type gives -1 and one logged warning instead of a bad index.
  if (!controller_) {
    Warn("\x01none", fmt::format("animator {}: no controller", owner_));
    return -1;
  }
  const int index = controller_->FindParameter(name);
  if (index < 0) {
    Warn(fmt::format("p:{}", name),
         fmt::format("animator {}: unknown parameter \"{}\"", owner_, name));
    return -1;
  }
  const AnimatorParameterType type = controller_->parameters[static_cast<std::size_t>(index)].type;
  // Only GetBool asks for triggerAsBool: a trigger can be read like a bool, but SetBool on one is
  // refused.
  const bool ok = type == wanted || (triggerAsBool && wanted == AnimatorParameterType::Bool &&
                                     type == AnimatorParameterType::Trigger);
  if (!ok) {
    // The wanted type is part of the key, so misusing one parameter as two different types is
    // logged once for each.
    Warn(fmt::format("t:{}:{}", name, AnimatorParameterTypeName(wanted)),
         fmt::format("animator {}: parameter \"{}\" is a {}, not a {}", owner_, name,
                     AnimatorParameterTypeName(type), AnimatorParameterTypeName(wanted)));
    return -1;
  }
  return index;
}

// Asks without a warning, unlike the getters, so it suits probing for optional parameters.
bool AnimatorPlayer::HasParameter(std::string_view name) const {
  return controller_ && controller_->FindParameter(name) >= 0;
}

// NaN and infinity are stored as 0, which keeps them out of blend weights and speeds.
void AnimatorPlayer::SetFloat(std::string_view name, float value) {
  const int i = Parameter(name, AnimatorParameterType::Float, false);
  if (i >= 0) values_[static_cast<std::size_t>(i)].f = std::isfinite(value) ? value : 0.0f;
}

void AnimatorPlayer::SetInteger(std::string_view name, int value) {
  const int i = Parameter(name, AnimatorParameterType::Int, false);
  if (i >= 0) values_[static_cast<std::size_t>(i)].i = value;
}

void AnimatorPlayer::SetBool(std::string_view name, bool value) {
  const int i = Parameter(name, AnimatorParameterType::Bool, false);
  if (i >= 0) values_[static_cast<std::size_t>(i)].b = value;
}

// Stays set until a transition that tests it is taken or ResetTrigger is called.
void AnimatorPlayer::SetTrigger(std::string_view name) {
  const int i = Parameter(name, AnimatorParameterType::Trigger, false);
  if (i >= 0) values_[static_cast<std::size_t>(i)].b = true;
}

void AnimatorPlayer::ResetTrigger(std::string_view name) {
  const int i = Parameter(name, AnimatorParameterType::Trigger, false);
  if (i >= 0) values_[static_cast<std::size_t>(i)].b = false;
}

float AnimatorPlayer::GetFloat(std::string_view name) const {
  const int i = Parameter(name, AnimatorParameterType::Float, false);
  return i >= 0 ? values_[static_cast<std::size_t>(i)].f : 0.0f;
}

int AnimatorPlayer::GetInteger(std::string_view name) const {
  const int i = Parameter(name, AnimatorParameterType::Int, false);
  return i >= 0 ? values_[static_cast<std::size_t>(i)].i : 0;
}

bool AnimatorPlayer::GetBool(std::string_view name) const {
  const int i = Parameter(name, AnimatorParameterType::Bool, true);
  return i >= 0 && values_[static_cast<std::size_t>(i)].b;
}

// -------------------------------------------------------- layers and states

int AnimatorPlayer::LayerCount() const {
  return static_cast<int>(layers_.size());
}

// Guards the indexing of layers_ in the methods that take a layer number from the caller.
bool AnimatorPlayer::ValidLayer(int layer) const {
  if (!controller_) {
    Warn("\x01none", fmt::format("animator {}: no controller", owner_));
    return false;
  }
  if (layer >= 0 && layer < LayerCount()) return true;
  Warn(fmt::format("l:{}", layer), fmt::format("animator {}: no layer {}", owner_, layer));
  return false;
}

int AnimatorPlayer::GetLayerIndex(std::string_view name) const {
  if (!controller_) return -1;
  const int index = controller_->FindLayer(name);
  if (index < 0)
    Warn(fmt::format("L:{}", name), fmt::format("animator {}: unknown layer \"{}\"", owner_, name));
  return index;
}

// NonNegative runs first because std::clamp would let NaN through. On layer 0 the value is stored
// and returned but does not change the pose, as that layer always counts fully.
void AnimatorPlayer::SetLayerWeight(int layer, float weight) {
  if (!ValidLayer(layer)) return;
  layers_[static_cast<std::size_t>(layer)].weight = std::clamp(NonNegative(weight), 0.0f, 1.0f);
}

float AnimatorPlayer::GetLayerWeight(int layer) const {
  if (!ValidLayer(layer)) return 0.0f;
  return layers_[static_cast<std::size_t>(layer)].weight;
}

int AnimatorPlayer::StateIndex(std::string_view name, int layer) const {
  if (!ValidLayer(layer)) return -1;
  const int index = controller_->FindState(layer, name);
  if (index < 0)
    Warn(fmt::format("s:{}:{}", layer, name),
         fmt::format("animator {}: unknown state \"{}\" in layer {}", owner_, name, layer));
  return index;
}

// The name is checked now, the change happens in the next Update. There is one request slot per
// layer, so a later Play or CrossFade replaces an earlier one that has not been applied yet. A
// time that is not finite counts as not given.
void AnimatorPlayer::Play(std::string_view state, int layer, std::optional<float> normalizedTime) {
  const int index = StateIndex(state, layer);
  if (index < 0) return;
  Pending& p = layers_[static_cast<std::size_t>(layer)].pending;
  p = {};
  p.kind = Pending::Kind::Play;
  p.state = index;
  if (normalizedTime && std::isfinite(*normalizedTime)) p.normalizedTime = *normalizedTime;
}

// Shares the request slot with Play. Unlike Play without a time, it also starts over when the
// target is the state already playing.
void AnimatorPlayer::CrossFade(std::string_view state, float duration, int layer, float offset) {
  const int index = StateIndex(state, layer);
  if (index < 0) return;
  Pending& p = layers_[static_cast<std::size_t>(layer)].pending;
  p = {};
  p.kind = Pending::Kind::CrossFade;
  p.state = index;
  p.duration = NonNegative(duration);
  p.offset = std::clamp(NonNegative(offset), 0.0f, 1.0f);
}

const AnimatorState& AnimatorPlayer::StateData(int layer, int state) const {
  return controller_->layers[static_cast<std::size_t>(layer)]
      .states[static_cast<std::size_t>(state)];
}

// Appends the clips a state plays, with shares that add up to `weight`; a state without clip or
// blend adds none. Outside the threshold range the nearest end motion gets everything. With
// thresholds 0, 2 and 6 and a value of 3, the second pair is used with t = (3 - 2) / 4 = 0.25, so
// its motions get 0.75 and 0.25.
void AnimatorPlayer::StateMotions(int layer, int state, float weight,
                                  std::vector<Motion>& out) const {
  const AnimatorState& s = StateData(layer, state);
  if (s.clipIndex >= 0) {
    out.push_back({s.clipIndex, weight});
    return;
  }
  if (s.blend.empty()) return;
  const float v = values_[static_cast<std::size_t>(s.blendParameterIndex)].f;
  const auto& m = s.blend;
  if (m.size() == 1 || v <= m.front().threshold) {
    out.push_back({m.front().clipIndex, weight});
    return;
  }
  if (v >= m.back().threshold) {
    out.push_back({m.back().clipIndex, weight});
    return;
  }
  for (std::size_t i = 0; i + 1 < m.size(); ++i) {
    // Relies on the thresholds being sorted: the first upper threshold not below the value closes
    // the right pair.
    if (v > m[i + 1].threshold) continue;
    const float span = m[i + 1].threshold - m[i].threshold;
    const float t = span > 0.0f ? (v - m[i].threshold) / span : 1.0f;
    // Motions with no share are left out, so a value exactly on a threshold plays one clip and
    // only that clip's events can fire.
    if (t < 1.0f) out.push_back({m[i].clipIndex, weight * (1.0f - t)});
    if (t > 0.0f) out.push_back({m[i + 1].clipIndex, weight * t});
    return;
  }
}

// The weighted mean of the playing clips' lengths: 0.75 of a 1 second clip and 0.25 of a 2 second
// clip give 1.25. Clips of zero length and states without a clip count as 1 second, so Advance can
// divide by the result. It overwrites motionScratch_, so do not call it while iterating over that
// buffer.
float AnimatorPlayer::StateLength(int layer, int state) const {
  motionScratch_.clear();
  StateMotions(layer, state, 1.0f, motionScratch_);
  float length = 0.0f;
  for (const Motion& m : motionScratch_) {
    const float clipLength = controller_->clips[static_cast<std::size_t>(m.clip)].length;
    length += m.weight * (clipLength > 0.0f ? clipLength : 1.0f);
  }
  return length > 0.0f ? length : 1.0f;
}

// A negative or NaN product becomes 0, so a state can stand still but not run backwards. The
// player's own speed is left out because Update has already applied it to the step.
float AnimatorPlayer::StateSpeed(int layer, int state) const {
  const AnimatorState& s = StateData(layer, state);
  float speed = s.speed;
  if (s.speedParameterIndex >= 0)
    speed *= values_[static_cast<std::size_t>(s.speedParameterIndex)].f;
  return NonNegative(speed);
}

// Unlike StateSpeed, the reported speed includes the player's own. A blend counts as looping as
// soon as one of its clips loops, whatever its current weight.
AnimatorStateInfo AnimatorPlayer::Info(int layer, const Playback& p) const {
  AnimatorStateInfo info;
  if (p.state < 0) return info;
  const AnimatorState& s = StateData(layer, p.state);
  info.state = p.state;
  info.name = s.name;
  info.normalizedTime = p.normalizedTime;
  info.length = StateLength(layer, p.state);
  info.speed = StateSpeed(layer, p.state) * NonNegative(speed_);
  if (s.clipIndex >= 0) info.loop = controller_->clips[static_cast<std::size_t>(s.clipIndex)].loop;
  for (const BlendMotion& m : s.blend)
    if (m.clipIndex >= 0 && controller_->clips[static_cast<std::size_t>(m.clipIndex)].loop)
      info.loop = true;
  return info;
}

AnimatorStateInfo AnimatorPlayer::CurrentState(int layer) const {
  if (!ValidLayer(layer)) return {};
  return Info(layer, layers_[static_cast<std::size_t>(layer)].current);
}

AnimatorStateInfo AnimatorPlayer::NextState(int layer) const {
  if (!ValidLayer(layer)) return {};
  const LayerRuntime& l = layers_[static_cast<std::size_t>(layer)];
  return l.inTransition ? Info(layer, l.next) : AnimatorStateInfo{};
}

bool AnimatorPlayer::IsInTransition(int layer) const {
  return ValidLayer(layer) && layers_[static_cast<std::size_t>(layer)].inTransition;
}

// Progress is capped at 1; outside a transition the default info is returned.
AnimatorTransitionInfo AnimatorPlayer::TransitionInfo(int layer) const {
  if (!IsInTransition(layer)) return {};
  const LayerRuntime& l = layers_[static_cast<std::size_t>(layer)];
  AnimatorTransitionInfo info;
  info.destination = l.next.state;
  info.duration = static_cast<float>(l.transitionDuration);
  info.normalizedTime =
      l.transitionDuration > 0.0
          ? static_cast<float>(std::min(l.transitionElapsed / l.transitionDuration, 1.0))
          : 1.0f;
  return info;
}

// ------------------------------------------------------------------- update

std::vector<AnimatorNotice> AnimatorPlayer::Update(float dt) {
  std::vector<AnimatorNotice> notices;
  Update(dt, notices);
  return notices;
}

// Appends to `notices` without clearing it, so a caller that reuses the vector must empty it
// first. A negative or NaN dt becomes a step of 0, which still applies requests and tests
// transitions.
void AnimatorPlayer::Update(float dt, std::vector<AnimatorNotice>& notices) {
  if (!controller_) return;
  const float step = NonNegative(dt) * NonNegative(speed_);
  // Parameter values are shared by the layers, so a trigger used up by one layer is already unset
  // for the layers after it in the same update.
  for (int layer = 0; layer < LayerCount(); ++layer) UpdateLayer(layer, step, notices);
}

void AnimatorPlayer::Enter(int layer, int state, std::vector<AnimatorNotice>& notices) const {
  AnimatorNotice n;
  n.kind = AnimatorNotice::Kind::StateEnter;
  n.layer = layer;
  n.state = state;
  n.stateName = StateData(layer, state).name;
  notices.push_back(n);
}

void AnimatorPlayer::Exit(int layer, int state, std::vector<AnimatorNotice>& notices) const {
  AnimatorNotice n;
  n.kind = AnimatorNotice::Kind::StateExit;
  n.layer = layer;
  n.state = state;
  n.stateName = StateData(layer, state).name;
  notices.push_back(n);
}

void AnimatorPlayer::UpdateLayer(int layer, float dt, std::vector<AnimatorNotice>& notices) {
  LayerRuntime& l = layers_[static_cast<std::size_t>(layer)];
  // The default state is entered before any request is applied. A Play of another state made
  // before the first update therefore gives an enter and an exit for the default state, then the
  // enter for the new one.
  if (!l.started) {
    l.started = true;
    Enter(layer, l.current.state, notices);
  }
  ApplyPending(layer, notices);

  // A higher layer at weight 0 keeps advancing and reporting enters and exits, but its clip events
  // stay silent.
  const bool fireEvents = layer == 0 || l.weight > 0.0f;
  Advance(layer, l.current, dt, fireEvents, notices);
  // During a cross-fade both states advance and both can fire events. The elapsed time grows by
  // the step, which contains the player's speed but not the states': at player speed 2, a fade of
  // 0.5 is over after 0.25 of dt.
  if (l.inTransition) {
    Advance(layer, l.next, dt, fireEvents, notices);
    l.transitionElapsed += dt;
    if (l.transitionElapsed >= l.transitionDuration) {
      Exit(layer, l.current.state, notices);
      // The destination keeps the time it has already played, so its motion does not jump when the
      // fade ends.
      l.current = l.next;
      l.inTransition = false;
    }
  }

  const AnimatorLayer& data = controller_->layers[static_cast<std::size_t>(layer)];
  // While fading, the layer counts as being in the destination. Without the test below, an
  // any-state transition whose conditions stay true would restart its own target again and again.
  const int occupied = l.inTransition ? l.next.state : l.current.state;
  const AnimatorTransition* chosen = nullptr;
  for (const AnimatorTransition& t : data.anyStateTransitions) {
    if (!t.canTransitionToSelf && t.destinationIndex == occupied) continue;
    if (ExitTimeReached(t, l.current) && ConditionsHold(t)) {
      chosen = &t;
      break;
    }
  }
  // Any-state transitions come first and may interrupt a fade. A state's own transitions wait
  // until no fade is running. In both lists the first match wins, so the authored order is the
  // priority.
  if (!chosen && !l.inTransition) {
    for (const AnimatorTransition& t : StateData(layer, l.current.state).transitions) {
      if (ExitTimeReached(t, l.current) && ConditionsHold(t)) {
        chosen = &t;
        break;
      }
    }
  }
  if (!chosen) return;
  // Only the triggers of the chosen transition are used up; those of transitions that did not
  // start stay set for a later update.
  for (const AnimatorCondition& c : chosen->conditions) {
    if (controller_->parameters[static_cast<std::size_t>(c.parameterIndex)].type ==
        AnimatorParameterType::Trigger)
      values_[static_cast<std::size_t>(c.parameterIndex)].b = false;
  }
  if (l.inTransition) {
    // Interrupted: the cross-fade's source is dropped at once.
    Exit(layer, l.current.state, notices);
    l.current = l.next;
    l.inTransition = false;
  }
  // A relative duration is a fraction of the source state's length: 0.25 of a 2 second state gives
  // 0.5. After an interruption the source is the state that was being faded in, which is why this
  // comes after the block above.
  const double duration = chosen->fixedDuration
                              ? chosen->duration
                              : chosen->duration * StateLength(layer, l.current.state);
  StartTransition(layer, chosen->destinationIndex, duration, chosen->offset, notices);
}

// The request is copied and cleared first, so it takes effect once.
void AnimatorPlayer::ApplyPending(int layer, std::vector<AnimatorNotice>& notices) {
  LayerRuntime& l = layers_[static_cast<std::size_t>(layer)];
  const Pending p = l.pending;
  l.pending = {};
  if (p.kind == Pending::Kind::None) return;
  if (p.kind == Pending::Kind::Play) {
    // Play without a time leaves a state that is already playing alone, so it can be called every
    // frame. An explicit time, even 0, restarts it.
    if (!p.normalizedTime && !l.inTransition && l.current.state == p.state) return;
    if (l.inTransition) {
      // Both sides of a running fade have been entered, so both need an exit to keep enters and
      // exits paired.
      Exit(layer, l.current.state, notices);
      Exit(layer, l.next.state, notices);
      l.inTransition = false;
    } else {
      Exit(layer, l.current.state, notices);
    }
    l.current = {};
    l.current.state = p.state;
    l.current.normalizedTime = l.current.previousTime = p.normalizedTime.value_or(0.0f);
    Enter(layer, p.state, notices);
    return;
  }
  // The fade's source is exited and its destination becomes the new source, because a layer can
  // blend only two states.
  if (l.inTransition) {
    Exit(layer, l.current.state, notices);
    l.current = l.next;
    l.inTransition = false;
  }
  StartTransition(layer, p.state, p.duration, p.offset, notices);
}

// Overwrites l.next without an exit notice, so callers must settle a running transition first. The
// fade begins at 0 and makes progress from the next Advance on.
void AnimatorPlayer::StartTransition(int layer, int destination, double duration, float offset,
                                     std::vector<AnimatorNotice>& notices) {
  LayerRuntime& l = layers_[static_cast<std::size_t>(layer)];
  Enter(layer, destination, notices);
  l.next = {};
  l.next.state = destination;
  l.next.normalizedTime = l.next.previousTime = offset;
  // Without a duration the switch is immediate. The destination's enter is still recorded before
  // the source's exit, whereas Play records the exit first.
  if (!(duration > 0.0)) {
    Exit(layer, l.current.state, notices);
    l.current = l.next;
    l.inTransition = false;
    return;
  }
  l.inTransition = true;
  l.transitionElapsed = 0.0;
  l.transitionDuration = duration;
}

// Moves a playback on in normalized time, where 1 is one pass through the state, and records the
// events passed. A dt of 0.1 at speed 2 in a state of length 0.5 adds 0.4. The time is not
// wrapped: 2.25 is a quarter into the third loop.
void AnimatorPlayer::Advance(int layer, Playback& p, double dt, bool fireEvents,
                             std::vector<AnimatorNotice>& notices) {
  // Set before the early return, so a paused state has an empty interval and cannot reach an exit
  // fraction again.
  p.previousTime = p.normalizedTime;
  const double delta = dt * StateSpeed(layer, p.state) / StateLength(layer, p.state);
  if (!(delta > 0.0)) return;
  p.normalizedTime += delta;
  if (!fireEvents) return;

  // Events of every clip the state plays, in the order they were passed.
  struct Crossing {
    double at;
    int clip;
    const AnimationEvent* event;
  };
  std::vector<Crossing> crossings;
  // Filled only after StateLength above, which uses the same buffer.
  motionScratch_.clear();
  StateMotions(layer, p.state, 1.0f, motionScratch_);
  const double from = p.previousTime, to = p.normalizedTime;
  for (const Motion& m : motionScratch_) {
    const AnimationClip& clip = controller_->clips[static_cast<std::size_t>(m.clip)];
    for (const AnimationEvent& e : clip.events) {
      const double at = clip.length > 0.0f ? e.time / clip.length : 0.0;
      if (!clip.loop) {
        // The start of the interval counts and its end does not, so an event exactly on the border
        // between two updates fires once. Time runs on past 1, so an event at the very end of the
        // clip is still passed.
        if (from <= at && at < to) crossings.push_back({at, m.clip, &e});
        continue;
      }
      // Finds the first loop in which the event is not already behind. For an event at 0.25 and an
      // interval from 0.9 to 1.4, ceil(0.65) gives 1, so it fires at 1.25; the next crossing at
      // 2.25 is out of range.
      double k = std::max(0.0, std::ceil(from - at));
      if (at + k < from) k += 1.0;  // rounding
      // Crossings beyond the cap are lost, since the next update starts at `to`. From 0 to 20, an
      // event at 0.5 is reported at 0.5 up to 15.5.
      for (int n = 0; n < kMaxCrossingsPerUpdate && at + k < to; ++n, k += 1.0)
        crossings.push_back({at + k, m.clip, &e});
    }
  }
  // They were collected clip by clip and event by event, so several clips or loops need merging by
  // time. Ties keep the order of collection.
  std::stable_sort(crossings.begin(), crossings.end(),
                   [](const Crossing& a, const Crossing& b) { return a.at < b.at; });
  for (const Crossing& c : crossings) {
    AnimatorNotice n;
    n.kind = AnimatorNotice::Kind::Event;
    n.layer = layer;
    n.state = p.state;
    n.stateName = StateData(layer, p.state).name;
    // Points into the controller's clip data, so a notice must not be used after the controller is
    // gone.
    n.event = c.event;
    n.clipName = controller_->clips[static_cast<std::size_t>(c.clip)].name;
    notices.push_back(n);
  }
}

bool AnimatorPlayer::ExitTimeReached(const AnimatorTransition& t, const Playback& p) const {
  if (!t.hasExitTime) return true;
  if (t.exitTime >= 1.0f) return p.normalizedTime >= t.exitTime;
  // Below 1: the exit fraction of any loop, reached during this update
  // (after the previous time, up to and including the new one).
  const double from = p.previousTime, to = p.normalizedTime;
  const double exit = t.exitTime;
  // Counts the loops to skip so that exit + k is the first exit point after `from`. With an exit
  // time of 0.75, going from 0.8 to 1.8 gives k = 1 and 1.75 is reached. Starting exactly at 0.75
  // also gives k = 1, so the same point does not count twice.
  const double k = from < exit ? 0.0 : std::floor(from - exit) + 1.0;
  return exit + k <= to;
}

// All conditions must hold, so an empty list passes and leaves the decision to the exit time.
// Build has made sure that each mode fits its parameter's type.
bool AnimatorPlayer::ConditionsHold(const AnimatorTransition& t) const {
  for (const AnimatorCondition& c : t.conditions) {
    const Value& v = values_[static_cast<std::size_t>(c.parameterIndex)];
    const AnimatorParameterType type =
        controller_->parameters[static_cast<std::size_t>(c.parameterIndex)].type;
    const double number = type == AnimatorParameterType::Int ? static_cast<double>(v.i) : v.f;
    bool holds = false;
    switch (c.mode) {
      case ConditionMode::If:
        holds = v.b;
        break;
      case ConditionMode::IfNot:
        holds = !v.b;
        break;
      case ConditionMode::Greater:
        holds = number > c.threshold;
        break;
      case ConditionMode::Less:
        holds = number < c.threshold;
        break;
      case ConditionMode::Equals:
        // The float threshold is rounded to the nearest int: 2.6 is compared as 3.
        holds = v.i == static_cast<int>(std::lround(c.threshold));
        break;
      case ConditionMode::NotEqual:
        holds = v.i != static_cast<int>(std::lround(c.threshold));
        break;
    }
    if (!holds) return false;
  }
  return true;
}

// --------------------------------------------------------------------- pose

void AnimatorPlayer::EvaluatePose(std::span<PartPose> pose) const {
  // The caller fills `pose` with the pose to start from, in partPaths order; channels that no
  // playing clip keys keep it. A span that is too short is left untouched, and entries past the
  // last part are ignored.
  if (!controller_ || pose.size() < controller_->partPaths.size()) return;
  const std::size_t parts = controller_->partPaths.size();
  std::vector<Motion>& motions = poseMotions_;
  std::vector<TimedMotion>& timed = timedScratch_;
  for (int layer = 0; layer < LayerCount(); ++layer) {
    const LayerRuntime& l = layers_[static_cast<std::size_t>(layer)];
    // Each layer writes its result back into `pose`, so the next layer mixes over what the lower
    // ones produced.
    const float layerWeight = layer == 0 ? 1.0f : l.weight;
    if (!(layerWeight > 0.0f)) continue;

    // The layer's motions with their weights and normalized times.
    timed.clear();
    const float fade =
        l.inTransition && l.transitionDuration > 0.0
            ? static_cast<float>(std::min(l.transitionElapsed / l.transitionDuration, 1.0))
            : 0.0f;
    motions.clear();
    // The source gets what the destination does not: at a fade of 0.3, the shares are 0.7 and 0.3.
    StateMotions(layer, l.current.state, 1.0f - fade, motions);
    // The clips of a blend share the state's normalized time, so clips of different lengths stay
    // in step.
    for (const Motion& m : motions) timed.push_back({m, l.current.normalizedTime});
    if (l.inTransition) {
      motions.clear();
      StateMotions(layer, l.next.state, fade, motions);
      for (const Motion& m : motions) timed.push_back({m, l.next.normalizedTime});
    }

    layerScratch_.assign(pose.begin(), pose.begin() + static_cast<std::ptrdiff_t>(parts));
    keyedScratch_.assign(parts, 0);
    float accumulated = 0.0f;
    for (const TimedMotion& t : timed) {
      if (!(t.motion.weight > 0.0f)) continue;
      const auto clipIndex = static_cast<std::size_t>(t.motion.clip);
      const AnimationClip& clip = controller_->clips[clipIndex];
      const std::vector<int>& bindings = controller_->partBindings[clipIndex];
      const float localTime = clip.LocalTime(t.normalizedTime * clip.length);
      accumulated += t.motion.weight;
      // A running average: weights 0.5, 0.25 and 0.25 give shares 1, 1/3 and 1/4, which leaves
      // each motion with its own weight at the end. The first share is 1, so the buffer's starting
      // content drops out.
      const float share = t.motion.weight / accumulated;
      // Parts this clip leaves alone pull towards the input pose.
      sampleScratch_.assign(pose.begin(), pose.begin() + static_cast<std::ptrdiff_t>(parts));
      for (std::size_t i = 0; i < clip.parts.size(); ++i) {
        const auto b = static_cast<std::size_t>(bindings[i]);
        const PartCurves& curves = clip.parts[i];
        // Samples against pose[b], which stays unchanged until all motions of this layer are
        // mixed.
        sampleScratch_[b] = clip.Sample(curves, localTime, pose[b]);
        keyedScratch_[b] |= static_cast<char>((curves.KeysPosition() ? kKeyPosition : 0) |
                                              (curves.KeysRotation() ? kKeyRotation : 0) |
                                              (curves.KeysScale() ? kKeyScale : 0));
      }
      for (std::size_t b = 0; b < parts; ++b)
        layerScratch_[b] = MixPose(layerScratch_[b], sampleScratch_[b], share);
    }

    for (std::size_t b = 0; b < parts; ++b) {
      const char keyed = keyedScratch_[b];
      // Only channels keyed by a contributing clip are written back. Without the mask, a layer
      // could disturb parts and channels its clips do not animate.
      if (!keyed) continue;
      const PartPose mixed = MixPose(pose[b], layerScratch_[b], layerWeight);
      if (keyed & kKeyPosition) pose[b].position = mixed.position;
      if (keyed & kKeyRotation) pose[b].rotation = mixed.rotation;
      if (keyed & kKeyScale) pose[b].scale = mixed.scale;
    }
  }
}

}  // namespace engine
