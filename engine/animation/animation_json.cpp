/*
 * Reads animation curves, clips and animator controllers from strict JSON and writes curves back.
 * A Reader carries the file name and the error list through the Read functions; a problem is
 * recorded with its JSON path and reading goes on where it can, so one pass can report several
 * problems. For clips and controllers the Parse functions then decide: the result is handed out
 * only when reading it added no error. A controller also pulls in clips from other files and is
 * checked as a whole by Build once everything has been read.
 */
#include "engine/animation/animation_json.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <limits>
#include <sstream>
#include <string_view>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

namespace engine {

namespace {

using nlohmann::json;

// Worded with its article to complete messages such as "expected an object, found a string".
std::string TypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::object:
      return "an object";
    case json::value_t::array:
      return "an array";
    case json::value_t::string:
      return "a string";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
    case json::value_t::number_float:
      return "a number";
    default:
      return "a value";
  }
}

// Paths read like the rest of the assets' errors: "layers[0].states[2].clip".
std::string Child(const std::string& path, std::string_view key) {
  // At the root the path is empty, so a key stands there without a leading dot: "layers", but
  // "layers[0].name" further down.
  return path.empty() ? std::string(key) : path + "." + std::string(key);
}
std::string Child(const std::string& path, std::size_t index) {
  return fmt::format("{}[{}]", path, index);
}

// A strict reader over one file's JSON that records every problem.
class Reader {
 public:
  // Keeps a reference to the list, so errors must outlive the reader; the file name is its own
  // copy.
  Reader(std::string file, AssetErrors& errors) : file_(std::move(file)), errors_(errors) {}

  const std::string& File() const { return file_; }

  void Error(const std::string& path, std::string message) {
    errors_.push_back({file_, path, std::move(message)});
  }

  // True when `j` is an object; every key outside `allowed` is an error.
  bool Object(const json& j, const std::string& path,
              std::initializer_list<std::string_view> allowed) {
    if (!j.is_object()) {
      Error(path, fmt::format("expected an object, found {}", TypeName(j)));
      return false;
    }
    // Unknown keys are reported but don't stop the caller: the result is still true, so the known
    // fields get read and checked in the same pass.
    for (const auto& [key, value] : j.items()) {
      if (std::find(allowed.begin(), allowed.end(), key) == allowed.end())
        Error(Child(path, key), fmt::format("unknown field \"{}\"", key));
    }
    return true;
  }

  // The pointer refers into obj and is valid only while obj lives unchanged. A key whose value is
  // JSON null counts as found, so the typed readers report it as a wrong type and not as missing.
  const json* Find(const json& obj, std::string_view key, const std::string& path, bool required) {
    auto it = obj.find(key);
    if (it == obj.end()) {
      if (required) Error(Child(path, key), "missing required field");
      return nullptr;
    }
    return &*it;
  }

  bool Array(const json& j, const std::string& path) {
    if (j.is_array()) return true;
    Error(path, fmt::format("expected an array, found {}", TypeName(j)));
    return false;
  }

  // An empty result means either an absent field or a wrong type; the difference shows only in the
  // error list. Int and Bool below work the same way.
  std::optional<std::string> String(const json& obj, std::string_view key, const std::string& path,
                                    bool required) {
    const json* v = Find(obj, key, path, required);
    if (!v) return std::nullopt;
    if (!v->is_string()) {
      Error(Child(path, key), fmt::format("expected a string, found {}", TypeName(*v)));
      return std::nullopt;
    }
    return v->get<std::string>();
  }

  std::optional<float> Float(const json& j, const std::string& path) {
    if (!j.is_number()) {
      Error(path, fmt::format("expected a number, found {}", TypeName(j)));
      return std::nullopt;
    }
    const double d = j.get<double>();
    // Checked as a double, before narrowing: 1e39 is a fine double but doesn't fit a float, and
    // converting it would be undefined.
    if (!std::isfinite(d) || std::abs(d) > std::numeric_limits<float>::max()) {
      Error(path, "number out of range");
      return std::nullopt;
    }
    return static_cast<float>(d);
  }

  std::optional<float> Float(const json& obj, std::string_view key, const std::string& path,
                             bool required) {
    const json* v = Find(obj, key, path, required);
    return v ? Float(*v, Child(path, key)) : std::nullopt;
  }

  std::optional<int> Int(const json& obj, std::string_view key, const std::string& path,
                         bool required) {
    const json* v = Find(obj, key, path, required);
    if (!v) return std::nullopt;
    // Holds only for numbers written without fraction or exponent, so 3.0 is refused here.
    if (!v->is_number_integer()) {
      Error(Child(path, key), fmt::format("expected an integer, found {}", TypeName(*v)));
      return std::nullopt;
    }
    const auto value = v->get<std::int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
      Error(Child(path, key), "integer out of range");
      return std::nullopt;
    }
    return static_cast<int>(value);
  }

  std::optional<bool> Bool(const json& obj, std::string_view key, const std::string& path,
                           bool required) {
    const json* v = Find(obj, key, path, required);
    if (!v) return std::nullopt;
    if (!v->is_boolean()) {
      Error(Child(path, key), fmt::format("expected true or false, found {}", TypeName(*v)));
      return std::nullopt;
    }
    return v->get<bool>();
  }

  // Calls `each(element, elementPath)` for every element of an array field.
  template <class F>
  void Each(const json& obj, std::string_view key, const std::string& path, bool required,
            F&& each) {
    const json* v = Find(obj, key, path, required);
    if (!v) return;
    const std::string arrayPath = Child(path, key);
    if (!Array(*v, arrayPath)) return;
    // Element paths carry the index: the second entry of "parts" is visited as "parts[1]".
    for (std::size_t i = 0; i < v->size(); ++i) each((*v)[i], Child(arrayPath, i));
  }

 private:
  std::string file_;
  AssetErrors& errors_;
};

// Reads a string field and maps it with fromName, which returns an empty optional for an unknown
// name. An absent optional field gives no value and no error, so callers can add their default
// with value_or; expected is only text for the message.
template <class Enum, class FromName>
std::optional<Enum> EnumField(Reader& r, const json& obj, std::string_view key,
                              const std::string& path, bool required, FromName fromName,
                              std::string_view expected) {
  const std::optional<std::string> name = r.String(obj, key, path, required);
  if (!name) return std::nullopt;
  std::optional<Enum> value = fromName(*name);
  if (!value)
    r.Error(Child(path, key), fmt::format("unknown value \"{}\", expected {}", *name, expected));
  return value;
}

std::optional<TangentMode> TangentModeFromName(std::string_view name) {
  if (name == "Auto") return TangentMode::Auto;
  if (name == "Linear") return TangentMode::Linear;
  if (name == "Flat") return TangentMode::Flat;
  return std::nullopt;
}

std::optional<AnimatorParameterType> ParameterTypeFromName(std::string_view name) {
  if (name == "float") return AnimatorParameterType::Float;
  if (name == "int") return AnimatorParameterType::Int;
  if (name == "bool") return AnimatorParameterType::Bool;
  if (name == "trigger") return AnimatorParameterType::Trigger;
  return std::nullopt;
}

std::optional<ConditionMode> ConditionModeFromName(std::string_view name) {
  // Compares against ConditionModeName so the spellings live in one place. A mode missing from
  // this list can't be read from a file.
  for (ConditionMode m : {ConditionMode::If, ConditionMode::IfNot, ConditionMode::Greater,
                          ConditionMode::Less, ConditionMode::Equals, ConditionMode::NotEqual})
    if (ConditionModeName(m) == name) return m;
  return std::nullopt;
}

// ------------------------------------------------------------------- curves

AnimationCurve ReadCurve(Reader& r, const json& j, const std::string& path) {
  // A curve may be a bare array of keys, which then uses Auto tangents and Clamp on both sides, or
  // an object with "keys" and options. keysJson and keysPath point at the array in either form, so
  // the loop below serves both.
  const json* keysJson = &j;
  std::string keysPath = path;
  TangentMode mode = TangentMode::Auto;
  CurveWrap pre = CurveWrap::Clamp, post = CurveWrap::Clamp;
  if (j.is_object()) {
    if (!r.Object(j, path, {"keys", "preWrap", "postWrap", "tangents"})) return {};
    pre = EnumField<CurveWrap>(r, j, "preWrap", path, false, CurveWrapFromName,
                               "\"Clamp\", \"Loop\" or \"PingPong\"")
              .value_or(CurveWrap::Clamp);
    post = EnumField<CurveWrap>(r, j, "postWrap", path, false, CurveWrapFromName,
                                "\"Clamp\", \"Loop\" or \"PingPong\"")
               .value_or(CurveWrap::Clamp);
    mode = EnumField<TangentMode>(r, j, "tangents", path, false, TangentModeFromName,
                                  "\"Auto\", \"Linear\" or \"Flat\"")
               .value_or(TangentMode::Auto);
    keysJson = r.Find(j, "keys", path, true);
    if (!keysJson) return {};
    keysPath = Child(path, "keys");
  }
  if (!r.Array(*keysJson, keysPath)) return {};

  std::vector<Keyframe> keys;
  std::vector<bool> missing;
  for (std::size_t i = 0; i < keysJson->size(); ++i) {
    const json& k = (*keysJson)[i];
    const std::string keyPath = Child(keysPath, i);
    Keyframe key;
    std::optional<float> time, value, in, out;
    if (k.is_array()) {
      if (k.size() != 2 && k.size() != 4) {
        r.Error(keyPath, fmt::format("a key is [time, value] or [time, value, inTangent, "
                                     "outTangent], found {} numbers",
                                     k.size()));
        continue;
      }
      time = r.Float(k[0], Child(keyPath, 0));
      value = r.Float(k[1], Child(keyPath, 1));
      if (k.size() == 4) {
        in = r.Float(k[2], Child(keyPath, 2));
        out = r.Float(k[3], Child(keyPath, 3));
        // Both slopes are present in this form, so an empty one means Float has already reported
        // it.
        if (!in || !out) continue;
      }
    } else if (k.is_object()) {
      if (!r.Object(k, keyPath, {"time", "value", "inTangent", "outTangent"})) continue;
      time = r.Float(k, "time", keyPath, true);
      value = r.Float(k, "value", keyPath, true);
      in = r.Float(k, "inTangent", keyPath, false);
      out = r.Float(k, "outTangent", keyPath, false);
    } else {
      r.Error(keyPath,
              fmt::format("expected a key (an array or an object), found {}", TypeName(k)));
      continue;
    }
    if (!time || !value) continue;
    // Measured against the last key accepted: times 0, 2, 1, 3 report the 1 and keep 0, 2, 3.
    // Equal times pass; they make a jump, because Evaluate picks the later of two such keys from
    // that time on.
    if (!keys.empty() && *time < keys.back().time) {
      r.Error(keyPath, "keys must be in time order");
      continue;
    }
    key.time = *time;
    key.value = *value;
    // One given slope serves both sides.
    key.inTangent = in.value_or(out.value_or(0.0f));
    key.outTangent = out.value_or(in.value_or(0.0f));
    keys.push_back(key);
    // Kept in step with keys, one flag for each key pushed; FillTangents pairs them by index. A
    // key with just one slope given isn't missing.
    missing.push_back(!in && !out);
  }
  // Comes before the curve is built, since Keys() gives no write access afterwards. The keys are
  // already finite and in time order, so the constructor neither drops nor reorders them and the
  // slopes stay right.
  AnimationCurve::FillTangents(keys, missing, mode);
  AnimationCurve curve(std::move(keys));
  curve.preWrap = pre;
  curve.postWrap = post;
  return curve;
}

// -------------------------------------------------------------------- clips

void ReadAxes(Reader& r, const json& part, std::string_view key, const std::string& path,
              std::array<AnimationCurve, 3>& axes) {
  // Axes that aren't named keep their empty curve, which counts as unkeyed when the clip is
  // sampled.
  const json* v = r.Find(part, key, path, false);
  if (!v) return;
  const std::string p = Child(path, key);
  if (!r.Object(*v, p, {"x", "y", "z"})) return;
  static constexpr std::string_view kAxes[3] = {"x", "y", "z"};
  for (int a = 0; a < 3; ++a) {
    const json* c = r.Find(*v, kAxes[a], p, false);
    if (c) axes[static_cast<std::size_t>(a)] = ReadCurve(r, *c, Child(p, kAxes[a]));
  }
}

// Gives no value only when j isn't an object. Other problems leave a partly filled clip and an
// entry in the error list, so callers have to look at the errors before they use the clip.
std::optional<AnimationClip> ReadClip(Reader& r, const json& j, const std::string& path) {
  if (!r.Object(j, path, {"name", "length", "loop", "parts", "events"})) return std::nullopt;
  AnimationClip clip;
  clip.name = r.String(j, "name", path, true).value_or("");
  clip.loop = r.Bool(j, "loop", path, false).value_or(false);
  // Latest key or event time seen, used as the length when the file gives none. It starts at 0, so
  // it never goes negative: curves ending at 0.5 and 1.2 with an event at 1.5 give a length of
  // 1.5.
  float lastTime = 0.0f;
  r.Each(j, "parts", path, false, [&](const json& part, const std::string& partPath) {
    if (!r.Object(part, partPath, {"path", "position", "rotation", "scale"})) return;
    PartCurves curves;
    curves.path = r.String(part, "path", partPath, false).value_or("");
    ReadAxes(r, part, "position", partPath, curves.position);
    ReadAxes(r, part, "rotation", partPath, curves.rotation);
    ReadAxes(r, part, "scale", partPath, curves.scale);
    for (const auto* axes : {&curves.position, &curves.rotation, &curves.scale})
      for (const AnimationCurve& c : *axes) lastTime = std::max(lastTime, c.EndTime());
    clip.parts.push_back(std::move(curves));
  });
  r.Each(j, "events", path, false, [&](const json& e, const std::string& eventPath) {
    if (!r.Object(e, eventPath, {"time", "method", "float", "int", "string"})) return;
    AnimationEvent event;
    const std::optional<float> time = r.Float(e, "time", eventPath, true);
    const std::optional<std::string> method = r.String(e, "method", eventPath, true);
    event.floatParameter = r.Float(e, "float", eventPath, false).value_or(0.0f);
    event.intParameter = r.Int(e, "int", eventPath, false).value_or(0);
    event.stringParameter = r.String(e, "string", eventPath, false).value_or("");
    // Tested after the arguments were read, so mistakes in those are reported too.
    if (!time || !method) return;
    event.time = *time;
    event.method = *method;
    lastTime = std::max(lastTime, event.time);
    clip.events.push_back(std::move(event));
  });
  const std::optional<float> length = r.Float(j, "length", path, false);
  clip.length = length.value_or(lastTime);
  if (length && *length < 0.0f) r.Error(Child(path, "length"), "length must be 0 or more");
  // Stable, so events at the same time keep the file's order.
  std::stable_sort(
      clip.events.begin(), clip.events.end(),
      [](const AnimationEvent& a, const AnimationEvent& b) { return a.time < b.time; });
  return clip;
}

// Needs the length that ReadClip settles at its end. Both bounds are inclusive, so an event
// exactly at the clip's end is accepted; when the length was derived from the content, only a
// negative time can fall outside.
void CheckClipEvents(Reader& r, const AnimationClip& clip, const std::string& path) {
  for (std::size_t i = 0; i < clip.events.size(); ++i) {
    const AnimationEvent& e = clip.events[i];
    if (e.method.empty())
      r.Error(Child(Child(Child(path, "events"), i), "method"), "empty method name");
    if (e.time < 0.0f || e.time > clip.length)
      r.Error(Child(Child(Child(path, "events"), i), "time"),
              fmt::format("time {} is outside the clip (0 .. {})", e.time, clip.length));
  }
}

// -------------------------------------------------------------- controllers

AnimatorTransition ReadTransition(Reader& r, const json& j, const std::string& path,
                                  bool anyState) {
  // An early return hands back a default transition. The caller still appends it, which has no
  // effect in the end because the recorded error keeps the controller from being handed out.
  AnimatorTransition t;
  // Only a transition from any state may carry "canTransitionToSelf"; on an ordinary one it is
  // reported as an unknown field.
  if (anyState) {
    if (!r.Object(j, path,
                  {"to", "conditions", "hasExitTime", "exitTime", "duration", "fixedDuration",
                   "offset", "canTransitionToSelf"}))
      return t;
  } else if (!r.Object(j, path,
                       {"to", "conditions", "hasExitTime", "exitTime", "duration", "fixedDuration",
                        "offset"})) {
    return t;
  }
  t.destination = r.String(j, "to", path, true).value_or("");
  r.Each(j, "conditions", path, false, [&](const json& c, const std::string& conditionPath) {
    if (!r.Object(c, conditionPath, {"parameter", "mode", "threshold"})) return;
    AnimatorCondition condition;
    condition.parameter = r.String(c, "parameter", conditionPath, true).value_or("");
    condition.mode =
        EnumField<ConditionMode>(r, c, "mode", conditionPath, true, ConditionModeFromName,
                                 "If, IfNot, Greater, Less, Equals or NotEqual")
            .value_or(ConditionMode::If);
    condition.threshold = r.Float(c, "threshold", conditionPath, false).value_or(0.0f);
    t.conditions.push_back(std::move(condition));
  });
  t.hasExitTime = r.Bool(j, "hasExitTime", path, false).value_or(false);
  t.exitTime = r.Float(j, "exitTime", path, false).value_or(1.0f);
  t.duration = r.Float(j, "duration", path, false).value_or(0.25f);
  t.fixedDuration = r.Bool(j, "fixedDuration", path, false).value_or(true);
  t.offset = r.Float(j, "offset", path, false).value_or(0.0f);
  t.canTransitionToSelf = r.Bool(j, "canTransitionToSelf", path, false).value_or(false);
  return t;
}

AnimatorState ReadState(Reader& r, const json& j, const std::string& path) {
  AnimatorState s;
  if (!r.Object(j, path,
                {"name", "clip", "blend", "speed", "speedParameter", "handlers", "transitions"}))
    return s;
  s.name = r.String(j, "name", path, true).value_or("");
  s.clip = r.String(j, "clip", path, false).value_or("");
  if (const json* blend = r.Find(j, "blend", path, false)) {
    const std::string blendPath = Child(path, "blend");
    if (r.Object(*blend, blendPath, {"parameter", "motions"})) {
      s.blendParameter = r.String(*blend, "parameter", blendPath, true).value_or("");
      r.Each(*blend, "motions", blendPath, true, [&](const json& m, const std::string& motionPath) {
        if (!r.Object(m, motionPath, {"clip", "threshold"})) return;
        BlendMotion motion;
        motion.clip = r.String(m, "clip", motionPath, true).value_or("");
        motion.threshold = r.Float(m, "threshold", motionPath, true).value_or(0.0f);
        s.blend.push_back(std::move(motion));
      });
      // Catches an empty array as well as one whose entries were all rejected; a missing "motions"
      // gets this message in addition to the one about the required field.
      if (s.blend.empty())
        r.Error(Child(blendPath, "motions"), "a blend needs at least one motion");
    }
  }
  s.speed = r.Float(j, "speed", path, false).value_or(1.0f);
  s.speedParameter = r.String(j, "speedParameter", path, false).value_or("");
  r.Each(j, "handlers", path, false, [&](const json& h, const std::string& handlerPath) {
    // The type test has to come first, since asking the library for a string throws on other
    // types.
    if (!h.is_string() || h.get<std::string>().empty()) {
      r.Error(handlerPath, fmt::format("expected a handler name, found {}", TypeName(h)));
      return;
    }
    s.handlers.push_back(h.get<std::string>());
  });
  r.Each(j, "transitions", path, false, [&](const json& t, const std::string& transitionPath) {
    s.transitions.push_back(ReadTransition(r, t, transitionPath, false));
  });
  return s;
}

// An unreadable file and malformed JSON both end as an error entry with an empty path, meaning the
// whole file. The library's parse exception is caught here, so callers deal only with the empty
// result.
std::optional<json> ReadJsonFile(const std::string& filePath, AssetErrors& errors) {
  std::ifstream in(filePath, std::ios::binary);
  if (!in) {
    errors.push_back({filePath, "", "cannot open the file"});
    return std::nullopt;
  }
  std::ostringstream text;
  text << in.rdbuf();
  try {
    return json::parse(text.str());
  } catch (const json::parse_error& e) {
    errors.push_back({filePath, "", fmt::format("malformed JSON: {}", e.what())});
    return std::nullopt;
  }
}

}  // namespace

// A curve comes back even after errors, possibly empty or with keys left out, so the caller has to
// check whether errors has grown.
AnimationCurve ParseAnimationCurve(const json& j, const std::string& file, const std::string& path,
                                   AssetErrors& errors) {
  Reader r(file, errors);
  return ReadCurve(r, j, path);
}

// Writes the object form that ReadCurve accepts. Both tangents of each key are written out, so no
// tangent mode is stored: on reading, no key counts as missing and FillTangents leaves them alone.
json AnimationCurveToJson(const AnimationCurve& curve) {
  json keys = json::array();
  for (const Keyframe& k : curve.Keys())
    keys.push_back({{"time", k.time},
                    {"value", k.value},
                    {"inTangent", k.inTangent},
                    {"outTangent", k.outTangent}});
  return {{"keys", keys},
          {"preWrap", CurveWrapName(curve.preWrap)},
          {"postWrap", CurveWrapName(curve.postWrap)}};
}

std::optional<AnimationClip> ParseAnimationClip(const json& j, const std::string& file,
                                                const std::string& path, AssetErrors& errors) {
  Reader r(file, errors);
  // The list may already hold entries from earlier parses; only errors added from here on reject
  // this clip.
  const std::size_t before = errors.size();
  std::optional<AnimationClip> clip = ReadClip(r, j, path);
  if (clip) CheckClipEvents(r, *clip, path);
  if (errors.size() != before) return std::nullopt;
  return clip;
}

AnimationClipLoad LoadAnimationClip(const std::string& filePath) {
  AnimationClipLoad out;
  if (std::optional<json> j = ReadJsonFile(filePath, out.errors))
    out.clip = ParseAnimationClip(*j, filePath, "", out.errors);
  return out;
}

// Reads the parameters, clips and layers in turn, then lets Build check the whole. readFile
// supplies the JSON of separately stored clips; when it is empty they are read from disk. The
// result carries either a controller or at least one error.
AnimatorControllerLoad ParseAnimatorController(const json& j, const std::string& file,
                                               const JsonFileReader& readFile) {
  AnimatorControllerLoad out;
  Reader r(file, out.errors);
  auto controller = std::make_shared<AnimatorController>();
  if (!r.Object(j, "", {"name", "parameters", "clips", "layers"})) return out;
  // Without a name the file's stem is used: "anim/hero.json" gives "hero".
  controller->name =
      r.String(j, "name", "", false).value_or(std::filesystem::path(file).stem().string());

  r.Each(j, "parameters", "", false, [&](const json& p, const std::string& path) {
    if (!r.Object(p, path, {"name", "type", "default"})) return;
    AnimatorParameter parameter;
    parameter.name = r.String(p, "name", path, true).value_or("");
    const std::optional<AnimatorParameterType> type =
        EnumField<AnimatorParameterType>(r, p, "type", path, true, ParameterTypeFromName,
                                         "\"float\", \"int\", \"bool\" or \"trigger\"");
    parameter.type = type.value_or(AnimatorParameterType::Float);
    // The type decides how "default" is read, so with an unknown type the default isn't looked at.
    if (type) {
      switch (*type) {
        case AnimatorParameterType::Float:
          parameter.defaultFloat = r.Float(p, "default", path, false).value_or(0.0f);
          break;
        case AnimatorParameterType::Int:
          parameter.defaultInt = r.Int(p, "default", path, false).value_or(0);
          break;
        case AnimatorParameterType::Bool:
          parameter.defaultBool = r.Bool(p, "default", path, false).value_or(false);
          break;
        case AnimatorParameterType::Trigger:
          if (p.contains("default")) r.Error(Child(path, "default"), "a trigger has no default");
          break;
      }
    }
    controller->parameters.push_back(std::move(parameter));
  });

  // Clips from other files: their problems name their own file.
  std::vector<std::string> clipFiles;
  const std::filesystem::path folder = std::filesystem::path(file).parent_path();
  r.Each(j, "clips", "", false, [&](const json& c, const std::string& path) {
    if (c.is_string()) {
      const std::filesystem::path relative(c.get<std::string>());
      if (relative.empty() || relative.is_absolute()) {
        r.Error(path, "a clip file is given relative to this controller's folder");
        // Each entry adds one element to both lists, also when it fails, so their indices follow
        // the "clips" array.
        controller->clips.emplace_back();
        clipFiles.emplace_back();
        return;
      }
      // With the controller at "anim/hero.json", the entry "../shared/run.json" becomes
      // "shared/run.json". This works on the text alone and doesn't ask the file system.
      const std::string clipFile = (folder / relative).lexically_normal().generic_string();
      AnimationClipLoad load;
      std::optional<json> clipJson =
          readFile ? readFile(clipFile, load.errors) : ReadJsonFile(clipFile, load.errors);
      if (clipJson) load.clip = ParseAnimationClip(*clipJson, clipFile, "", load.errors);
      out.errors.insert(out.errors.end(), load.errors.begin(), load.errors.end());
      controller->clips.push_back(load.clip.value_or(AnimationClip{}));
      clipFiles.push_back(clipFile);
      return;
    }
    std::optional<AnimationClip> clip = ReadClip(r, c, path);
    controller->clips.push_back(clip.value_or(AnimationClip{}));
    // No file of its own: the empty name makes the loop over Build's errors pass over this clip
    // and leave the error with the controller's file.
    clipFiles.emplace_back();
  });

  r.Each(j, "layers", "", true, [&](const json& l, const std::string& path) {
    if (!r.Object(l, path, {"name", "weight", "defaultState", "states", "anyStateTransitions"}))
      return;
    AnimatorLayer layer;
    layer.name = r.String(l, "name", path, true).value_or("");
    layer.defaultWeight = r.Float(l, "weight", path, false).value_or(1.0f);
    layer.defaultState = r.String(l, "defaultState", path, false).value_or("");
    r.Each(l, "states", path, true, [&](const json& s, const std::string& statePath) {
      layer.states.push_back(ReadState(r, s, statePath));
    });
    r.Each(l, "anyStateTransitions", path, false, [&](const json& t, const std::string& tPath) {
      layer.anyStateTransitions.push_back(ReadTransition(r, t, tPath, true));
    });
    controller->layers.push_back(std::move(layer));
  });

  // Names are only checked once everything was read, and only if reading went
  // well (a half-read controller would report follow-on errors).
  if (!out.errors.empty()) return out;
  for (AssetError& e : controller->Build()) {
    // Build's paths start at the controller, so its file is the starting assumption; the loop
    // below changes it where a clip file is concerned.
    e.file = file;
    // Problems inside a clip from its own file are reported against that file.
    for (std::size_t i = 0; i < clipFiles.size(); ++i) {
      // A path "clips[1].events[0]" with clip 1 loaded from a file becomes "events[0]" in that
      // file. The prefix includes the closing bracket, so "clips[1]" doesn't match "clips[10]".
      const std::string prefix = fmt::format("clips[{}]", i);
      if (clipFiles[i].empty() || e.jsonPath.rfind(prefix, 0) != 0) continue;
      const std::string rest = e.jsonPath.substr(prefix.size());
      if (!rest.empty() && rest[0] != '.' && rest[0] != '[') continue;
      e.file = clipFiles[i];
      e.jsonPath = !rest.empty() && rest[0] == '.' ? rest.substr(1) : rest;
    }
    out.errors.push_back(std::move(e));
  }
  // Handed out only when every check passed; otherwise the result holds just the errors.
  if (out.errors.empty()) out.controller = std::move(controller);
  return out;
}

// An unreadable controller ends here with the error that ReadJsonFile recorded. Otherwise filePath
// also serves as the base for the relative clip paths.
AnimatorControllerLoad LoadAnimatorController(const std::string& filePath) {
  AnimatorControllerLoad out;
  std::optional<json> j = ReadJsonFile(filePath, out.errors);
  if (!j) return out;
  return ParseAnimatorController(*j, filePath);
}

}  // namespace engine
