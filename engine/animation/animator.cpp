/*
 * Plays a controller on a game object and the parts below it. Player loads the controller lazily
 * from the path, and Start then builds the player, makes the state handlers and binds the parts
 * through Rebind. Each Tick advances the player, evaluates a pose, writes it to the bound
 * transforms and last delivers the collected notices to components and handlers. Those callbacks
 * may destroy the animator or swap its controller, so delivery works on copies and keeps checking
 * for destruction.
 */
#include "engine/animation/animator.h"

#include <algorithm>
#include <array>

#include <fmt/format.h>

#include "engine/animation/animation_system.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

// ------------------------------------------------------------ method table

AnimationMethodTable& AnimationMethodTable::Put(std::string name, Call_ call) {
  // Putting a name that is already there replaces its call in place, so names stay unique and Call
  // can stop at the first match.
  for (auto& [existing, fn] : entries_) {
    if (existing == name) {
      fn = std::move(call);
      return *this;
    }
  }
  entries_.emplace_back(std::move(name), std::move(call));
  return *this;
}

bool AnimationMethodTable::Has(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [name](const auto& entry) { return entry.first == name; });
}

bool AnimationMethodTable::Call(AnimationEventReceiver& receiver, std::string_view name,
                                const AnimationEvent& e) const {
  for (const auto& [method, call] : entries_) {
    if (method != name) continue;
    call(receiver, e);
    return true;
  }
  return false;
}

void AnimatorStateHandler::OnStateEnter(Animator&, const AnimatorStateInfo&, int) {}
void AnimatorStateHandler::OnStateExit(Animator&, const AnimatorStateInfo&, int) {}

std::span<const std::string_view> EnumNames(AnimatorUpdateMode) {
  static constexpr std::array<std::string_view, 2> kNames = {"Normal", "UnscaledTime"};
  return kNames;
}

// ---------------------------------------------------------------- animator

void Animator::Fields(FieldVisitor& v) {
  v("controller", controllerPath_);
  v("speed", speed_);
  v("updateMode", updateMode_);
}

void Animator::OnCreate() {
  AnimationSystem::Of(GetEngine()).Add(*this);
}

void Animator::OnDestroy() {
  // Asks for the module instead of using Of, so that destroying an animator does not install a new
  // system.
  if (AnimationSystem* system = GetEngine().GetModule<AnimationSystem>()) system->Remove(*this);
}

// Logs once per key for each animator. The prefix keeps kinds apart: a handler and an event both
// named "Hit" use "h:Hit" and "e:Hit", so both are reported.
void Animator::Warn(const std::string& key, const std::string& message) {
  if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
  warned_.push_back(key);
  GetEngine().GetLog().Warning(message);
}

void Animator::SetControllerPath(std::string assetPath) {
  controllerPath_ = std::move(assetPath);
  direct_ = false;
  // Nothing loads here. Clearing this makes the next Player call start afresh, even when the path
  // is unchanged.
  loadedPath_.reset();
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  direct_ = true;
  Start(std::move(controller));
}

const AnimatorController* Animator::Controller() {
  return Player().Controller();
}

AnimatorPlayer& Animator::Player() {
  // An unset loadedPath_ differs from any string, so an empty path also passes once and starts
  // with no controller. The path is recorded before loading, so a failed load is not tried again
  // on each call.
  if (!direct_ && loadedPath_ != controllerPath_) {
    loadedPath_ = controllerPath_;
    Start(controllerPath_.empty()
              ? nullptr
              : AnimationSystem::Of(GetEngine()).LoadController(controllerPath_));
  }
  return player_;
}

void Animator::Start(std::shared_ptr<const AnimatorController> controller) {
  controller_ = controller;
  player_ = AnimatorPlayer(std::move(controller), &GetEngine().GetLog(), Owner().Name());
  // Handlers are stored by layer and state index, which mean nothing in another controller. Those
  // added through AddStateHandler go too and must be added again after a swap.
  handlers_.clear();
  if (!controller_) {
    parts_.clear();
    return;
  }
  AnimationSystem& system = AnimationSystem::Of(GetEngine());
  for (std::size_t l = 0; l < controller_->layers.size(); ++l) {
    const auto& states = controller_->layers[l].states;
    for (std::size_t s = 0; s < states.size(); ++s) {
      for (const std::string& name : states[s].handlers) {
        std::shared_ptr<AnimatorStateHandler> handler = system.MakeStateHandler(name);
        if (!handler) {
          Warn("h:" + name, fmt::format("animator {}: no state handler \"{}\" is registered",
                                        Owner().Name(), name));
          continue;
        }
        handlers_.push_back({static_cast<int>(l), static_cast<int>(s), std::move(handler)});
      }
    }
  }
  Rebind();
}

void Animator::Rebind() {
  parts_.clear();
  if (!controller_) return;
  parts_.resize(controller_->partPaths.size());
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const std::string& path = controller_->partPaths[i];
    GameObject* object = path.empty() ? &Owner() : Owner().Find(path);
    if (!object) {
      Warn("p:" + path, fmt::format("animator {}: no part \"{}\" below it", Owner().Name(), path));
      // The slot stays, with no object, because parts_ must keep the same indexes as partPaths.
      // Tick skips it.
      continue;
    }
    Part& part = parts_[i];
    part.object.Reset(object);
    const Transform& t = object->GetTransform();
    part.rest = {t.LocalPosition(), t.LocalRotation(), t.LocalScale()};
  }
  for (std::size_t c = 0; c < controller_->clips.size(); ++c) {
    const AnimationClip& clip = controller_->clips[c];
    for (std::size_t i = 0; i < clip.parts.size(); ++i) {
      // partBindings turns a clip's own part number into an index in parts_: if entry [2][0] is 3,
      // part 0 of clip 2 drives parts_[3]. The flags gather what any clip keys. A part whose
      // rotation alone is keyed has its rotation written each Tick, whichever clip plays, while
      // its position and scale are left to other code.
      Part& part = parts_[static_cast<std::size_t>(controller_->partBindings[c][i])];
      part.position |= clip.parts[i].KeysPosition();
      part.rotation |= clip.parts[i].KeysRotation();
      part.scale |= clip.parts[i].KeysScale();
    }
  }
}

void Animator::AddStateHandler(std::string_view state,
                               std::shared_ptr<AnimatorStateHandler> handler, int layer) {
  // Fetching the player first loads a pending controller. Loading it afterwards would clear the
  // handler added here.
  AnimatorPlayer& player = Player();
  if (!handler || !player.Controller()) return;
  const int index = player.Controller()->FindState(layer, state);
  if (index < 0) {
    Warn(
        fmt::format("s:{}:{}", layer, state),
        fmt::format("animator {}: unknown state \"{}\" in layer {}", Owner().Name(), state, layer));
    return;
  }
  handlers_.push_back({layer, index, std::move(handler)});
}

void Animator::Tick(float scaledDeltaTime, float unscaledDeltaTime) {
  AnimatorPlayer& player = Player();
  if (!player.HasController()) return;
  // Callbacks may swap the controller: keep this one (and its names) alive.
  const std::shared_ptr<const AnimatorController> keep = controller_;
  player.SetSpeed(speed_);
  notices_.clear();
  player.Update(updateMode_ == AnimatorUpdateMode::Normal ? scaledDeltaTime : unscaledDeltaTime,
                notices_);

  pose_.resize(parts_.size());
  // Starting from rest means that whatever EvaluatePose leaves untouched goes back to its bound
  // value instead of keeping last frame's.
  for (std::size_t i = 0; i < parts_.size(); ++i) pose_[i] = parts_[i].rest;
  player.EvaluatePose(pose_);
  for (std::size_t i = 0; i < parts_.size(); ++i) {
    const Part& part = parts_[i];
    GameObject* object = part.object.Get();
    if (!object) continue;
    Transform& t = object->GetTransform();
    if (part.position) t.SetLocalPosition(pose_[i].position);
    if (part.rotation) t.SetLocalRotation(pose_[i].rotation);
    if (part.scale) t.SetLocalScale(pose_[i].scale);
  }

  // Delivery comes after the transforms are written, so callbacks see this frame's pose.
  const std::vector<AnimatorNotice> notices = notices_;
  Deliver(notices);
}

void Animator::Deliver(const std::vector<AnimatorNotice>& notices) {
  for (const AnimatorNotice& n : notices) {
    if (IsDestroyed()) return;
    if (n.kind == AnimatorNotice::Kind::Event) {
      bool taken = false;
      const auto& components = Owner().Components();
      // Walks by index and reads the size again each time, since a called method may add
      // components and invalidate iterators. The loop goes on after a match, so each live
      // component with the method gets the event.
      for (std::size_t i = 0; i < components.size(); ++i) {
        Component* c = components[i].get();
        if (c->IsDestroyed()) continue;
        auto* receiver = dynamic_cast<AnimationEventReceiver*>(c);
        if (receiver && receiver->AnimationMethods().Call(*receiver, n.event->method, *n.event))
          taken = true;
        if (IsDestroyed()) return;
      }
      if (!taken)
        Warn("e:" + n.event->method,
             fmt::format("animator {}: no component on it has the clip event method \"{}\"",
                         Owner().Name(), n.event->method));
      continue;
    }
    AnimatorStateInfo info;
    info.state = n.state;
    info.name = n.stateName;
    // A copy: a handler may add handlers or swap the controller.
    std::vector<std::shared_ptr<AnimatorStateHandler>> matching;
    // Holding shared pointers keeps these handlers alive if a callback clears handlers_. A notice
    // for layer 0, state 1 picks just the entries stored as {0, 1}.
    for (const Handler& h : handlers_)
      if (h.layer == n.layer && h.state == n.state) matching.push_back(h.handler);
    for (const auto& handler : matching) {
      if (IsDestroyed()) return;
      if (n.kind == AnimatorNotice::Kind::StateEnter) {
        handler->OnStateEnter(*this, info, n.layer);
      } else {
        handler->OnStateExit(*this, info, n.layer);
      }
    }
  }
}

}  // namespace engine
