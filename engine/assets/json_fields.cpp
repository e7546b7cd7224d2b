/*
 * Moves typed fields to and from JSON behind one visitor interface, so a record that visits its
 * fields once can be both read and written. On reading, each visit finds its key, notes it as
 * used, checks the JSON type and either stores the value or adds an error with file and path; a
 * bad or absent field keeps what it held and reading goes on. Records and lists are handled by a
 * nested reader or writer for the inner node. Unknown keys can only be told once the fields have
 * been visited, because that check compares against the keys used so far.
 */
#include "engine/assets/json_fields.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "engine/assets/assets.h"
#include "engine/core/transform.h"

namespace engine {

using nlohmann::json;

// Gives, for example, "data/settings.json: levels[2].health: expected a number, got a string"; the
// middle part is left out when the error concerns the whole file.
std::string AssetError::ToString() const {
  if (jsonPath.empty()) return fmt::format("{}: {}", file, message);
  return fmt::format("{}: {}: {}", file, jsonPath, message);
}

// The article is part of the result, so it can follow "got" in a message as it stands.
std::string JsonTypeName(const json& j) {
  switch (j.type()) {
    case json::value_t::null:
      return "null";
    case json::value_t::boolean:
      return "a boolean";
    case json::value_t::number_integer:
    case json::value_t::number_unsigned:
      return "an integer";
    case json::value_t::number_float:
      return "a number";
    case json::value_t::string:
      return "a string";
    case json::value_t::array:
      return "an array";
    case json::value_t::object:
      return "an object";
    default:
      return "something else";
  }
}

// ---------------------------------------------------------------- reader

JsonFieldReader::JsonFieldReader(const json& node, std::string jsonPath, JsonReadContext& ctx)
    : node_(node), path_(std::move(jsonPath)), ctx_(ctx) {}

// An empty name stands for the node itself. With path_ "levels[2]", "health" gives
// "levels[2].health" and "" gives "levels[2]"; at the root, where path_ is empty, no leading dot
// is added.
std::string JsonFieldReader::PathOf(std::string_view name) const {
  if (name.empty()) return path_;
  if (path_.empty()) return std::string(name);
  return path_ + "." + std::string(name);
}

// Without an error list the problem is dropped silently; what gets stored in the field is the same
// either way.
void JsonFieldReader::Error(std::string_view name, std::string message) {
  if (ctx_.errors) ctx_.errors->push_back({ctx_.file, PathOf(name), std::move(message)});
}

// An empty name returns the node itself, which is how a list element that is a bare number or
// string is read. An absent key gives nullptr, and an error only if the field is required, so an
// optional field keeps its default.
const json* JsonFieldReader::Find(std::string_view name, FieldOptions o) {
  if (name.empty()) return &node_;
  if (!node_.is_object()) return nullptr;
  auto it = node_.find(name);
  if (it == node_.end()) {
    if (o.required) Error(name, "missing required field");
    return nullptr;
  }
  // Marked before its type is checked, so a known field holding a bad value is not reported a
  // second time as unknown.
  used_.push_back(&*it);
  return &*it;
}

// The parse callback returns an empty string for success or the message to report. It may store a
// value and still return a message, as the clamping of integers does. It is not called when the
// field is absent.
template <class F>
void JsonFieldReader::Read(std::string_view name, FieldOptions o, F&& parse) {
  const json* j = Find(name, o);
  if (!j) return;
  std::string problem = parse(*j);
  if (!problem.empty()) Error(name, problem);
}

// Keys are matched by the address of their value, not by name, so used_ must hold pointers into
// this same node. Reserved keys are ones accepted here although no field visit read them.
void JsonFieldReader::ReportUnknownKeys(const std::set<std::string>& reserved) {
  if (!node_.is_object()) return;
  for (auto it = node_.begin(); it != node_.end(); ++it) {
    if (std::find(used_.begin(), used_.end(), &*it) != used_.end() || reserved.count(it.key()))
      continue;
    Error(it.key(), "unknown field");
  }
}

namespace {
std::string Expect(const char* what, const json& j) {
  return fmt::format("expected {}, got {}", what, JsonTypeName(j));
}

// The length must match exactly. Elements are written as they are read, so a failure part way
// leaves out half filled; callers therefore pass a temporary and copy it only on success.
bool ReadFloats(const json& j, float* out, std::size_t n) {
  if (!j.is_array() || j.size() != n) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (!j[i].is_number()) return false;
    out[i] = j[i].get<float>();
  }
  return true;
}

// Accepts "#RRGGBB" and "#RRGGBBAA" with digits of either case. "#FF8000" has (7 - 1) / 2 = 3
// bytes, 255, 128 and 0, which become about (1, 0.502, 0, 1).
bool ParseHexColour(const std::string& s, glm::vec4& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  // Alpha starts at 255, so the six-digit form is opaque.
  unsigned v[4] = {0, 0, 0, 255};
  for (std::size_t i = 0; i < (s.size() - 1) / 2; ++i) {
    unsigned byte = 0;
    for (int k = 0; k < 2; ++k) {
      char c = s[1 + i * 2 + static_cast<std::size_t>(k)];
      unsigned d;
      if (c >= '0' && c <= '9')
        d = static_cast<unsigned>(c - '0');
      else if (c >= 'a' && c <= 'f')
        d = static_cast<unsigned>(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        d = static_cast<unsigned>(c - 'A' + 10);
      else
        return false;
      byte = byte * 16 + d;
    }
    v[i] = byte;
  }
  out = glm::vec4(v[0], v[1], v[2], v[3]) / 255.0f;
  return true;
}
}  // namespace

void JsonFieldReader::Visit(std::string_view name, bool& v, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    if (!j.is_boolean()) return Expect("true or false", j);
    v = j.get<bool>();
    return {};
  });
}

// A value outside the range is both stored clamped and reported: with limits 0 to 10, 15 stores 10
// and adds an error. If no integer can be read, v is untouched and the range is not checked.
void JsonFieldReader::Visit(std::string_view name, int& v, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    std::string problem = ReadInt(j, v);
    if (!problem.empty()) return problem;
    if (v < o.minInt || v > o.maxInt) {
      const int clamped = std::clamp(v, o.minInt, o.maxInt);
      problem = fmt::format("{} is outside {} to {}; using {}", v, o.minInt, o.maxInt, clamped);
      v = clamped;
    }
    return problem;
  });
}

std::string JsonFieldReader::ReadInt(const json& j, int& v) {
  // The library also counts unsigned values as integers, so they are taken first. The comparison
  // is made in 64 bits, before the cast, so 3000000000 is refused rather than wrapped.
  if (j.is_number_unsigned()) {
    if (j.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      return "integer out of range";
    v = static_cast<int>(j.get<std::uint64_t>());
    return {};
  }
  if (j.is_number_integer()) {
    auto wide = j.get<long long>();
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
      return "integer out of range";
    v = static_cast<int>(wide);
    return {};
  }
  if (j.is_number_float()) {
    double d = j.get<double>();
    // A whole number written as a float is accepted, so 3.0 and 1e3 read as 3 and 1000 while 2.5
    // is refused. The magnitude test keeps the cast within the range of int.
    if (std::floor(d) == d && std::abs(d) < 2147483647.0) {
      v = static_cast<int>(d);
      return {};
    }
    return fmt::format("expected an integer, got {}", d);
  }
  return Expect("an integer", j);
}

void JsonFieldReader::Visit(std::string_view name, float& v, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    if (!j.is_number()) return Expect("a number", j);
    v = j.get<float>();
    return {};
  });
}

void JsonFieldReader::Visit(std::string_view name, double& v, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    if (!j.is_number()) return Expect("a number", j);
    v = j.get<double>();
    return {};
  });
}

void JsonFieldReader::Visit(std::string_view name, std::string& v, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    if (!j.is_string()) return Expect("a string", j);
    v = j.get<std::string>();
    return {};
  });
}

void JsonFieldReader::Visit(std::string_view name, glm::vec2& v, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    glm::vec2 t;
    if (!ReadFloats(j, &t.x, 2)) return "expected an array of 2 numbers";
    v = t;
    return {};
  });
}

void JsonFieldReader::Visit(std::string_view name, glm::vec3& v, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    glm::vec3 t;
    if (j.is_number()) {  // a uniform value, handy for scales
      v = glm::vec3(j.get<float>());
      return {};
    }
    if (!ReadFloats(j, &t.x, 3)) return "expected an array of 3 numbers";
    v = t;
    return {};
  });
}

void JsonFieldReader::Visit(std::string_view name, glm::vec4& v, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    glm::vec4 t;
    if (j.is_string()) {
      if (!ParseHexColour(j.get<std::string>(), t))
        return "expected a colour \"#RRGGBB\" or \"#RRGGBBAA\"";
      v = t;
      return {};
    }
    // A three-element array fails this on length before anything is written, then is taken below
    // as a colour or vector with a fourth component of 1.
    if (ReadFloats(j, &t.x, 4)) {
      v = t;
      return {};
    }
    if (ReadFloats(j, &t.x, 3)) {
      v = glm::vec4(t.x, t.y, t.z, 1.0f);
      return {};
    }
    return "expected an array of 4 numbers or a colour \"#RRGGBB\"";
  });
}

// Authored as three angles in degrees, not as four quaternion components; the writer converts back
// the same way.
void JsonFieldReader::Visit(std::string_view name, glm::quat& v, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    glm::vec3 e;
    if (!ReadFloats(j, &e.x, 3)) return "expected Euler angles in degrees, an array of 3 numbers";
    v = EulerDegrees(e);
    return {};
  });
}

// The value stored is the position in names, so their order must match the enum's values. With
// names "Linear" and "InQuad", both "InQuad" and the number 1 store 1, and 2 is refused as outside
// 0..1.
void JsonFieldReader::VisitEnum(std::string_view name, int& v,
                                std::span<const std::string_view> names, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    if (j.is_string()) {
      auto s = j.get<std::string>();
      for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == s) {
          v = static_cast<int>(i);
          return {};
        }
      std::string list;
      for (auto n : names) list += (list.empty() ? "" : ", ") + std::string(n);
      return fmt::format("unknown value \"{}\" (one of: {})", s, list);
    }
    if (j.is_number_integer()) {
      int i = j.get<int>();
      if (i >= 0 && i < static_cast<int>(names.size())) {
        v = i;
        return {};
      }
      return fmt::format("value {} out of range 0..{}", i, names.size() - 1);
    }
    return Expect("a name", j);
  });
}

// The path is only queued here with its slot, not looked up, so the target need not exist yet.
// Null leaves the slot as it was. With no pending list the type is still checked, but the path is
// not kept.
void JsonFieldReader::VisitRef(std::string_view name, const RefSlot& slot, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    if (j.is_null()) return {};
    if (!j.is_string()) return Expect("an object path", j);
    if (ctx_.pendingRefs) ctx_.pendingRefs->push_back({slot, j.get<std::string>(), PathOf(name)});
    return {};
  });
}

// Stores the path, then resolves it at once if the context has assets. For a record this loads the
// other file in turn; Assets caches a record before reading it, so two files that refer to each
// other do not recurse forever.
void JsonFieldReader::VisitAsset(std::string_view name, AssetRefBase& asset, FieldOptions o) {
  Read(name, o, [&](const json& j) -> std::string {
    if (j.is_null()) {
      asset.SetPath("");
      return {};
    }
    if (!j.is_string()) return Expect("an asset path", j);
    asset.SetPath(j.get<std::string>());
    if (ctx_.assets && !asset.Empty()) {
      AssetErrors inner;
      if (!asset.Resolve(*ctx_.assets, inner)) {
        // Only the first inner error is quoted, so a failed reference becomes one error at the
        // field that names it.
        std::string why = inner.empty() ? "cannot be loaded" : inner.front().ToString();
        return fmt::format("dangling {} reference \"{}\" ({})", asset.KindName(), asset.Path(),
                           why);
      }
      // The referenced record loaded with problems of its own: they name their
      // own file, and must not vanish into the cache.
      if (ctx_.errors) ctx_.errors->insert(ctx_.errors->end(), inner.begin(), inner.end());
    }
    return {};
  });
}

void JsonFieldReader::VisitRecord(std::string_view name,
                                  const std::function<void(FieldVisitor&)>& fields,
                                  FieldOptions o) {
  const json* j = Find(name, o);
  if (!j) return;
  if (!j->is_object()) {
    Error(name, Expect("an object", *j));
    return;
  }
  // The nested reader shares the context, so errors and pending references from any depth land in
  // the same lists. It tracks its own used keys and must check them itself, after its fields have
  // been visited.
  JsonFieldReader inner(*j, PathOf(name), ctx_);
  fields(inner);
  inner.ReportUnknownKeys();
}

void JsonFieldReader::VisitList(std::string_view name, const ListSlot& list, FieldOptions o) {
  const json* j = Find(name, o);
  if (!j) return;
  if (!j->is_array()) {
    Error(name, Expect("an array", *j));
    return;
  }
  // Sized before any element is visited, since elements are then reached by index. The JSON array
  // decides the length.
  list.resize(j->size());
  const std::string prefix = PathOf(name) + "[";
  for (std::size_t i = 0; i < j->size(); ++i) {
    JsonFieldReader element((*j)[i], prefix + std::to_string(i) + "]", ctx_);
    list.visitElement(i, element);
  }
}

// ---------------------------------------------------------------- writer

JsonFieldWriter::JsonFieldWriter(json& out, std::function<json(GameObject*)> refToPath)
    : out_(out), refToPath_(std::move(refToPath)) {}

// Mirrors the reader's lookup: an empty name replaces the whole output, a named value becomes a
// key. A null output turns into an object at its first named key.
void JsonFieldWriter::Put(std::string_view name, json value) {
  if (name.empty()) {
    out_ = std::move(value);
  } else {
    out_[std::string(name)] = std::move(value);
  }
}

void JsonFieldWriter::Visit(std::string_view n, bool& v, FieldOptions) {
  Put(n, v);
}
void JsonFieldWriter::Visit(std::string_view n, int& v, FieldOptions) {
  Put(n, v);
}
void JsonFieldWriter::Visit(std::string_view n, float& v, FieldOptions) {
  Put(n, v);
}
void JsonFieldWriter::Visit(std::string_view n, double& v, FieldOptions) {
  Put(n, v);
}
void JsonFieldWriter::Visit(std::string_view n, std::string& v, FieldOptions) {
  Put(n, v);
}
void JsonFieldWriter::Visit(std::string_view n, glm::vec2& v, FieldOptions) {
  Put(n, json::array({v.x, v.y}));
}
void JsonFieldWriter::Visit(std::string_view n, glm::vec3& v, FieldOptions) {
  Put(n, json::array({v.x, v.y, v.z}));
}
void JsonFieldWriter::Visit(std::string_view n, glm::vec4& v, FieldOptions) {
  Put(n, json::array({v.x, v.y, v.z, v.w}));
}
void JsonFieldWriter::Visit(std::string_view n, glm::quat& v, FieldOptions) {
  glm::vec3 e = ToEulerDegrees(v);
  Put(n, json::array({e.x, e.y, e.z}));
}
// A value with no name is written as its number instead of being lost, though the reader will
// refuse it as out of range.
void JsonFieldWriter::VisitEnum(std::string_view n, int& v, std::span<const std::string_view> names,
                                FieldOptions) {
  if (v >= 0 && v < static_cast<int>(names.size()))
    Put(n, std::string(names[static_cast<std::size_t>(v)]));
  else
    Put(n, v);
}
// Null is written both when nothing is referred to and when no function was given to turn the
// target into a path.
void JsonFieldWriter::VisitRef(std::string_view n, const RefSlot& slot, FieldOptions) {
  GameObject* target = slot.current();
  Put(n, (target && refToPath_) ? refToPath_(target) : json(nullptr));
}
void JsonFieldWriter::VisitAsset(std::string_view n, AssetRefBase& asset, FieldOptions) {
  Put(n, asset.Empty() ? json(nullptr) : json(asset.Path()));
}
void JsonFieldWriter::VisitRecord(std::string_view n,
                                  const std::function<void(FieldVisitor&)>& fields, FieldOptions) {
  // Starts as an empty object, so a record that writes no fields comes out as {} and not as null,
  // which the reader would reject.
  json inner = json::object();
  JsonFieldWriter w(inner, refToPath_);
  fields(w);
  Put(n, std::move(inner));
}
void JsonFieldWriter::VisitList(std::string_view n, const ListSlot& list, FieldOptions) {
  json arr = json::array();
  for (std::size_t i = 0; i < list.size(); ++i) {
    // Starts as null and takes its shape from the visit: a bare value through an empty name, or an
    // object through named fields.
    json element;
    JsonFieldWriter w(element, refToPath_);
    list.visitElement(i, w);
    arr.push_back(std::move(element));
  }
  Put(n, std::move(arr));
}

}  // namespace engine
