/*
 * Turns the names in an authored controller into indices and collects the problems it finds on the
 * way. Build clears the derived part tables, then walks parameters, clips and layers with a
 * Checker that writes each resolved index straight into the data and appends errors to one shared
 * list. The clip pass also gathers the part paths that poses are indexed by. A controller counts
 * as built only when that list ends up empty, which lets AnimatorPlayer use the stored indices
 * without checking them again.
 */
#include "engine/animation/animator_controller.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include <fmt/format.h>

namespace engine {

std::string_view AnimatorParameterTypeName(AnimatorParameterType type) {
  switch (type) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  // Reached only with a value outside the enum, so the function still returns a usable name.
  return "float";
}

std::string_view ConditionModeName(ConditionMode mode) {
  switch (mode) {
    case ConditionMode::If:
      return "If";
    case ConditionMode::IfNot:
      return "IfNot";
    case ConditionMode::Greater:
      return "Greater";
    case ConditionMode::Less:
      return "Less";
    case ConditionMode::Equals:
      return "Equals";
    case ConditionMode::NotEqual:
      return "NotEqual";
  }
  return "If";
}

// Linear search by exact name, -1 when absent. The index is also the parameter's slot in
// AnimatorPlayer's values, so reordering parameters under a live player would mix up their values.
int AnimatorController::FindParameter(std::string_view name) const {
  for (std::size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

// The result also selects the clip's row in partBindings, so both lists must keep the same order.
int AnimatorController::FindClip(std::string_view name) const {
  for (std::size_t i = 0; i < clips.size(); ++i)
    if (clips[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindLayer(std::string_view name) const {
  for (std::size_t i = 0; i < layers.size(); ++i)
    if (layers[i].name == name) return static_cast<int>(i);
  return -1;
}

// Any layer number may be passed: one out of range gives -1, the same answer as an unknown state.
int AnimatorController::FindState(int layer, std::string_view name) const {
  if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
  const auto& states = layers[static_cast<std::size_t>(layer)].states;
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

namespace {

// Joins with a dot: "layers[0]" and "weight" give "layers[0].weight". An empty path gives the bare
// name, without a leading dot.
std::string Field(const std::string& path, std::string_view name) {
  return path.empty() ? std::string(name) : path + "." + std::string(name);
}
// Index("clips", 2) gives "clips[2]".
std::string Index(const std::string& path, std::size_t index) {
  return fmt::format("{}[{}]", path, index);
}

// Works on references to the controller and Build's error list, so it must not outlive that call.
// Its checks carry on after an error where they can, so one run reports many problems.
class Checker {
 public:
  Checker(AnimatorController& c, AssetErrors& errors) : c_(c), errors_(errors) {}

  void Error(std::string path, std::string message) {
    errors_.push_back({"", std::move(path), std::move(message)});
  }

  // The caller owns `seen` and so decides the scope in which names must be unique. An empty name
  // is not inserted, so two nameless items are both reported as missing a name, not as duplicates.
  void CheckName(const std::string& name, const std::string& path, std::string_view what,
                 std::unordered_set<std::string>& seen) {
    if (name.empty()) {
      Error(Field(path, "name"), fmt::format("a {} needs a name", what));
    } else if (!seen.insert(name).second) {
      Error(Field(path, "name"), fmt::format("duplicate {} name \"{}\"", what, name));
    }
  }

  // Gives -1 for a parameter of another type as well as for an unknown one, so a stored index
  // always refers to a float.
  int FloatParameter(const std::string& name, const std::string& path) {
    const int index = c_.FindParameter(name);
    if (index < 0) {
      Error(path, fmt::format("unknown parameter \"{}\"", name));
    } else if (c_.parameters[static_cast<std::size_t>(index)].type !=
               AnimatorParameterType::Float) {
      Error(path, fmt::format("parameter \"{}\" is a {}, expected a float", name,
                              AnimatorParameterTypeName(
                                  c_.parameters[static_cast<std::size_t>(index)].type)));
      return -1;
    }
    return index;
  }

  int Clip(const std::string& name, const std::string& path) {
    const int index = c_.FindClip(name);
    if (index < 0) Error(path, fmt::format("unknown clip \"{}\"", name));
    return index;
  }

  // Stops at an unknown parameter because the mode can only be judged against a known type.
  void CheckCondition(AnimatorCondition& cond, const std::string& path) {
    cond.parameterIndex = c_.FindParameter(cond.parameter);
    if (cond.parameterIndex < 0) {
      Error(Field(path, "parameter"), fmt::format("unknown parameter \"{}\"", cond.parameter));
      return;
    }
    const AnimatorParameterType type =
        c_.parameters[static_cast<std::size_t>(cond.parameterIndex)].type;
    bool ok = false;
    switch (cond.mode) {
      case ConditionMode::If:
        ok = type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger;
        break;
      // A trigger is refused here: it can be tested for being set, not for being unset.
      case ConditionMode::IfNot:
        ok = type == AnimatorParameterType::Bool;
        break;
      case ConditionMode::Greater:
      case ConditionMode::Less:
        ok = type == AnimatorParameterType::Float || type == AnimatorParameterType::Int;
        break;
      // Floats are refused for equality. For ints the player rounds the threshold to the nearest
      // whole number before comparing.
      case ConditionMode::Equals:
      case ConditionMode::NotEqual:
        ok = type == AnimatorParameterType::Int;
        break;
    }
    if (!ok) {
      Error(Field(path, "mode"),
            fmt::format("mode \"{}\" does not apply to the {} parameter \"{}\"",
                        ConditionModeName(cond.mode), AnimatorParameterTypeName(type),
                        cond.parameter));
    }
    if (!std::isfinite(cond.threshold)) Error(Field(path, "threshold"), "threshold must be finite");
  }

  // Looks the destination up among the states of the same layer, so a transition cannot lead into
  // another layer.
  void CheckTransition(int layer, AnimatorTransition& t, const std::string& path) {
    t.destinationIndex = c_.FindState(layer, t.destination);
    if (t.destinationIndex < 0)
      Error(Field(path, "to"), fmt::format("unknown state \"{}\"", t.destination));
    for (std::size_t i = 0; i < t.conditions.size(); ++i)
      CheckCondition(t.conditions[i], Index(Field(path, "conditions"), i));
    // Written as a negated comparison so that NaN, for which every comparison is false, is
    // rejected too. The same form is used for the other ranges.
    if (!(t.exitTime >= 0.0f) || !std::isfinite(t.exitTime))
      Error(Field(path, "exitTime"), "exit time must be a number of 0 or more");
    if (!(t.duration >= 0.0f) || !std::isfinite(t.duration))
      Error(Field(path, "duration"), "duration must be a number of 0 or more");
    if (!(t.offset >= 0.0f && t.offset <= 1.0f))
      Error(Field(path, "offset"), "offset must be within 0 .. 1");
    // With neither, the player's two tests would both pass at once and the state would be left in
    // the first update that checked it.
    if (t.conditions.empty() && !t.hasExitTime)
      Error(path, "a transition needs a condition or an exit time");
  }

  // Resolves the clip, blend and speed parameter, then the outgoing transitions. A state with
  // neither clip nor blend is accepted and plays nothing.
  void CheckState(int layer, AnimatorState& s, const std::string& path) {
    // Reset first, since Build may run again after a name was removed and an old index would
    // otherwise survive.
    s.clipIndex = -1;
    s.blendParameterIndex = -1;
    s.speedParameterIndex = -1;
    if (!s.clip.empty() && !s.blend.empty())
      Error(path, "a state plays either a clip or a blend, not both");
    if (!s.clip.empty()) s.clipIndex = Clip(s.clip, Field(path, "clip"));
    if (!s.blend.empty()) {
      s.blendParameterIndex =
          FloatParameter(s.blendParameter, Field(Field(path, "blend"), "parameter"));
      // AnimatorPlayer::StateMotions walks neighbouring thresholds and needs them ascending. The
      // stable sort keeps the authored order of equal thresholds.
      std::stable_sort(
          s.blend.begin(), s.blend.end(),
          [](const BlendMotion& a, const BlendMotion& b) { return a.threshold < b.threshold; });
      for (std::size_t i = 0; i < s.blend.size(); ++i) {
        const std::string motionPath = Index(Field(Field(path, "blend"), "motions"), i);
        s.blend[i].clipIndex = Clip(s.blend[i].clip, Field(motionPath, "clip"));
        if (!std::isfinite(s.blend[i].threshold))
          Error(Field(motionPath, "threshold"), "threshold must be finite");
      }
    }
    if (!std::isfinite(s.speed)) Error(Field(path, "speed"), "speed must be finite");
    if (!s.speedParameter.empty())
      s.speedParameterIndex = FloatParameter(s.speedParameter, Field(path, "speedParameter"));
    for (std::size_t i = 0; i < s.transitions.size(); ++i)
      CheckTransition(layer, s.transitions[i], Index(Field(path, "transitions"), i));
  }

  // Appends one row to partBindings, so it must run exactly once per clip and in clip order; a
  // skipped clip would shift the rows of all later ones.
  void CheckClip(std::size_t index, const std::string& path) {
    AnimationClip& clip = c_.clips[index];
    if (!(clip.length >= 0.0f) || !std::isfinite(clip.length))
      Error(Field(path, "length"), "length must be a number of 0 or more");
    // Stable, so events at the same time keep their authored order.
    std::stable_sort(
        clip.events.begin(), clip.events.end(),
        [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
    for (std::size_t i = 0; i < clip.events.size(); ++i) {
      const AnimationEvent& e = clip.events[i];
      const std::string eventPath = Index(Field(path, "events"), i);
      if (e.method.empty()) Error(Field(eventPath, "method"), "an event needs a method name");
      // Both ends are allowed: in a clip of length 2, events at 0 and at 2 pass and one at 2.1
      // does not.
      if (!(e.time >= 0.0f && e.time <= clip.length))
        Error(Field(eventPath, "time"),
              fmt::format("time must be within the clip (0 .. {})", clip.length));
    }
    std::vector<int> bindings;
    std::unordered_set<std::string> seen;
    for (std::size_t i = 0; i < clip.parts.size(); ++i) {
      const std::string& partPath = clip.parts[i].path;
      // A repeated part is reported but still gets a binding below, which keeps the row the same
      // length as clip.parts.
      if (!seen.insert(partPath).second)
        Error(Field(Index(Field(path, "parts"), i), "path"),
              fmt::format("part \"{}\" is keyed twice in this clip", partPath));
      // Reuses the index of a path an earlier clip has keyed. If clip 0 keys "a" and "b" and clip
      // 1 keys "b" and "c", partPaths becomes a, b, c and the rows are {0, 1} and {1, 2}.
      auto it = std::find(c_.partPaths.begin(), c_.partPaths.end(), partPath);
      if (it == c_.partPaths.end()) {
        c_.partPaths.push_back(partPath);
        it = c_.partPaths.end() - 1;
      }
      bindings.push_back(static_cast<int>(it - c_.partPaths.begin()));
    }
    c_.partBindings.push_back(std::move(bindings));
  }

 private:
  AnimatorController& c_;
  AssetErrors& errors_;
};

}  // namespace

// Run it again after editing the data, because the indices and part tables describe the data as it
// was during the call. The part tables are cleared first, as CheckClip only appends to them.
AssetErrors AnimatorController::Build() {
  AssetErrors errors;
  Checker check(*this, errors);
  partPaths.clear();
  partBindings.clear();

  std::unordered_set<std::string> names;
  for (std::size_t i = 0; i < parameters.size(); ++i)
    check.CheckName(parameters[i].name, Index("parameters", i), "parameter", names);
  // Names are unique per kind only, so a clip may share its name with a parameter.
  names.clear();
  for (std::size_t i = 0; i < clips.size(); ++i) {
    check.CheckName(clips[i].name, Index("clips", i), "clip", names);
    check.CheckClip(i, Index("clips", i));
  }

  if (layers.empty()) check.Error("layers", "a controller needs at least one layer");
  names.clear();
  for (std::size_t l = 0; l < layers.size(); ++l) {
    AnimatorLayer& layer = layers[l];
    const std::string path = Index("layers", l);
    check.CheckName(layer.name, path, "layer", names);
    if (!(layer.defaultWeight >= 0.0f && layer.defaultWeight <= 1.0f))
      check.Error(Field(path, "weight"), "weight must be within 0 .. 1");
    if (layer.states.empty())
      check.Error(Field(path, "states"), "a layer needs at least one state");
    // A fresh set per layer: two layers may both have a state of the same name.
    std::unordered_set<std::string> stateNames;
    for (std::size_t s = 0; s < layer.states.size(); ++s) {
      const std::string statePath = Index(Field(path, "states"), s);
      check.CheckName(layer.states[s].name, statePath, "state", stateNames);
      check.CheckState(static_cast<int>(l), layer.states[s], statePath);
    }
    for (std::size_t t = 0; t < layer.anyStateTransitions.size(); ++t)
      check.CheckTransition(static_cast<int>(l), layer.anyStateTransitions[t],
                            Index(Field(path, "anyStateTransitions"), t));
    // The first state serves when no default is named, and stays in place when the named one is
    // unknown.
    layer.defaultStateIndex = 0;
    if (!layer.defaultState.empty()) {
      const int index = FindState(static_cast<int>(l), layer.defaultState);
      if (index < 0) {
        check.Error(Field(path, "defaultState"),
                    fmt::format("unknown state \"{}\"", layer.defaultState));
      } else {
        layer.defaultStateIndex = index;
      }
    }
  }
  // A failed rebuild also takes back an earlier success.
  built_ = errors.empty();
  return errors;
}

}  // namespace engine
