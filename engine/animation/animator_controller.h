#pragma once
// AnimatorController: the authored state machine an Animator plays.
//
// Plain data, shared read-only by every animator using it (hold it as
// std::shared_ptr<const AnimatorController>). Everything refers to everything
// else by exact name, as in its data file (animation_json.h):
//   - parameters: float, int, bool and trigger, each with a default;
//   - clips (animation_clip.h);
//   - layers, each a state machine with a default state and a weight; layer
//     0 is the base pose, higher layers override the parts their clips key,
//     mixed in by the layer's weight;
//   - states: a clip, a 1D blend of clips by a float parameter, or nothing;
//     a speed, optionally multiplied by a float parameter; the names of the
//     state handlers to call on entry and exit;
//   - transitions from a state, and from any state, with conditions on
//     parameters, an optional exit time (normalized), a cross-fade duration
//     and a start offset in the destination.
// Build() resolves the names to indices and checks them; the runtime
// (AnimatorPlayer) only accepts a built controller. Not offered: sub-state
// machines, 2D blends, additive layers, avatar masks, root motion.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/animation/animation_clip.h"
#include "engine/assets/asset_error.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
std::string_view AnimatorParameterTypeName(AnimatorParameterType type);

struct AnimatorParameter {
  std::string name;
  AnimatorParameterType type = AnimatorParameterType::Float;
  float defaultFloat = 0.0f;
  int defaultInt = 0;
  bool defaultBool = false;
};

enum class ConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };
std::string_view ConditionModeName(ConditionMode mode);

// If / IfNot: a bool is true / false, or a trigger is set (If only).
// Greater / Less: a float or int against the threshold (strictly).
// Equals / NotEqual: an int against the threshold.
struct AnimatorCondition {
  std::string parameter;
  ConditionMode mode = ConditionMode::If;
  float threshold = 0.0f;
  int parameterIndex = -1;  // set by Build()
};

struct AnimatorTransition {
  std::string destination;
  std::vector<AnimatorCondition> conditions;
  // With an exit time the transition may only start when the source state's
  // normalized time reaches exitTime: below 1, in the update that reaches that
  // fraction of a loop (any loop); from 1 on, in any update once reached.
  bool hasExitTime = false;
  float exitTime = 1.0f;
  float duration = 0.25f;            // cross-fade length
  bool fixedDuration = true;         // duration in seconds; else a fraction of the source's length
  float offset = 0.0f;               // normalized start time in the destination
  bool canTransitionToSelf = false;  // any-state transitions only
  int destinationIndex = -1;         // set by Build()
};

struct BlendMotion {
  std::string clip;
  float threshold = 0.0f;
  int clipIndex = -1;  // set by Build()
};

struct AnimatorState {
  std::string name;
  std::string clip;                // empty: no clip (or a blend)
  std::string blendParameter;      // a float; with `blend` the state blends its motions
  std::vector<BlendMotion> blend;  // sorted by threshold by Build()
  float speed = 1.0f;
  std::string speedParameter;  // optional float multiplier of `speed`
  std::vector<std::string> handlers;
  std::vector<AnimatorTransition> transitions;

  int clipIndex = -1;            // set by Build()
  int blendParameterIndex = -1;  // set by Build()
  int speedParameterIndex = -1;  // set by Build()
};

struct AnimatorLayer {
  std::string name;
  float defaultWeight = 1.0f;  // the base layer always counts fully
  std::string defaultState;    // empty: the first state
  std::vector<AnimatorState> states;
  std::vector<AnimatorTransition> anyStateTransitions;
  int defaultStateIndex = 0;  // set by Build()
};

struct AnimatorController {
  std::string name;
  std::vector<AnimatorParameter> parameters;
  std::vector<AnimationClip> clips;
  std::vector<AnimatorLayer> layers;

  // Every part path any clip keys, in first-seen order; poses are arrays
  // indexed like this list. Set by Build().
  std::vector<std::string> partPaths;
  // partBindings[clip][i]: index in partPaths of clips[clip].parts[i].
  std::vector<std::vector<int>> partBindings;

  // Resolves names and checks the data; returns every problem found, with
  // paths shaped like the data file's ("layers[0].states[2].clip"). Safe to
  // call again.
  AssetErrors Build();
  bool Built() const { return built_; }

  int FindParameter(std::string_view name) const;
  int FindClip(std::string_view name) const;
  int FindLayer(std::string_view name) const;
  int FindState(int layer, std::string_view name) const;

 private:
  bool built_ = false;
};

}  // namespace engine
