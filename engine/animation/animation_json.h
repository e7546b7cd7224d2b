#pragma once
// Reading animation data from JSON: curves, clips and animator controllers.
//
// Strict: an unknown field, a missing required field, a wrong type or an
// unknown name is an error naming the file, the JSON path ("layers[0].
// states[2].clip") and what was expected; every error is reported. A controller with any error is
// not returned (the caller falls back to an animator that stays still).
//
// Curve: an array of keys, or {"keys": [...], "preWrap": "Clamp"|"Loop"|
//   "PingPong", "postWrap": ..., "tangents": "Auto"|"Linear"|"Flat"}.
//   A key is [time, value], [time, value, inTangent, outTangent] or
//   {"time", "value", "inTangent", "outTangent"}; left-out tangents follow
//   "tangents" (default "Auto": smooth, flat at the ends).
// Clip: {"name", "length" (default: the last key or event), "loop",
//   "parts": [{"path", "position": {"x": curve, "y": ..., "z": ...},
//              "rotation": {...} (Euler degrees), "scale": {...}}],
//   "events": [{"time", "method", "float", "int", "string"}]}
// Controller: {"name", "parameters": [{"name", "type": "float"|"int"|"bool"|
//   "trigger", "default"}], "clips": [clip, or "file.json" relative to the
//   controller's folder], "layers": [{"name", "weight", "defaultState",
//   "states": [{"name", "clip", "blend": {"parameter", "motions": [{"clip",
//   "threshold"}]}, "speed", "speedParameter", "handlers": ["Name"],
//   "transitions": [transition]}], "anyStateTransitions": [transition]}]}
// Transition: {"to", "conditions": [{"parameter", "mode": "If"|"IfNot"|
//   "Greater"|"Less"|"Equals"|"NotEqual", "threshold"}], "hasExitTime",
//   "exitTime", "duration", "fixedDuration", "offset", "canTransitionToSelf"
//   (any-state transitions only)}
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json_fwd.hpp>

#include "engine/animation/animation_clip.h"
#include "engine/animation/animation_curve.h"
#include "engine/animation/animator_controller.h"
#include "engine/assets/asset_error.h"

namespace engine {

// Appends problems to `errors` and returns what could be read (an empty
// curve when nothing could).
AnimationCurve ParseAnimationCurve(const nlohmann::json& json, const std::string& file,
                                   const std::string& path, AssetErrors& errors);
// Writes a curve in the object form (all tangents explicit), so a parsed
// curve reads back equal.
nlohmann::json AnimationCurveToJson(const AnimationCurve& curve);

std::optional<AnimationClip> ParseAnimationClip(const nlohmann::json& json, const std::string& file,
                                                const std::string& path, AssetErrors& errors);

struct AnimationClipLoad {
  std::optional<AnimationClip> clip;
  AssetErrors errors;
};
AnimationClipLoad LoadAnimationClip(const std::string& filePath);

struct AnimatorControllerLoad {
  std::shared_ptr<const AnimatorController> controller;  // null when there are errors
  AssetErrors errors;
};
// Reads a clip file named by `file` (relative clip names are resolved against
// the controller's folder first); appends an error and returns nothing when
// it cannot. The default reads from the file system.
using JsonFileReader =
    std::function<std::optional<nlohmann::json>(const std::string& file, AssetErrors& errors)>;

// `file` names the data in errors and is the base for relative clip files.
AnimatorControllerLoad ParseAnimatorController(const nlohmann::json& json, const std::string& file,
                                               const JsonFileReader& readFile = {});
AnimatorControllerLoad LoadAnimatorController(const std::string& filePath);

}  // namespace engine
