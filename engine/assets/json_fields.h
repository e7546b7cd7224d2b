#pragma once
// Reading and writing authored fields as JSON, through the one Fields()
// declaration each type makes (engine/core/fields.h).
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_error.h"
#include "engine/core/fields.h"

namespace engine {

class Assets;

// An object reference read from data, resolved once the whole tree exists.
struct PendingRef {
  RefSlot slot;
  std::string path;      // as authored
  std::string jsonPath;  // where it was authored
};

struct JsonReadContext {
  std::string file;
  AssetErrors* errors = nullptr;
  Assets* assets = nullptr;                        // resolves AssetRef fields when set
  std::vector<PendingRef>* pendingRefs = nullptr;  // object refs; ignored when null
};

class JsonFieldReader final : public FieldVisitor {
 public:
  // `node` is the JSON value the visited fields live in (an object for records).
  JsonFieldReader(const nlohmann::json& node, std::string jsonPath, JsonReadContext& ctx);

  // Keys of the node that no field claimed are errors; `reserved` keys are fine.
  void ReportUnknownKeys(const std::set<std::string>& reserved = {});

  void Visit(std::string_view name, bool& v, FieldOptions o) override;
  void Visit(std::string_view name, int& v, FieldOptions o) override;
  void Visit(std::string_view name, float& v, FieldOptions o) override;
  void Visit(std::string_view name, double& v, FieldOptions o) override;
  void Visit(std::string_view name, std::string& v, FieldOptions o) override;
  void Visit(std::string_view name, glm::vec2& v, FieldOptions o) override;
  void Visit(std::string_view name, glm::vec3& v, FieldOptions o) override;
  void Visit(std::string_view name, glm::vec4& v, FieldOptions o) override;
  void Visit(std::string_view name, glm::quat& v, FieldOptions o) override;
  void VisitEnum(std::string_view name, int& v, std::span<const std::string_view> names,
                 FieldOptions o) override;
  void VisitRef(std::string_view name, const RefSlot& slot, FieldOptions o) override;
  void VisitAsset(std::string_view name, AssetRefBase& asset, FieldOptions o) override;
  void VisitRecord(std::string_view name, const std::function<void(FieldVisitor&)>& fields,
                   FieldOptions o) override;
  void VisitList(std::string_view name, const ListSlot& list, FieldOptions o) override;

 private:
  const nlohmann::json* Find(std::string_view name, FieldOptions o);
  std::string PathOf(std::string_view name) const;
  static std::string ReadInt(const nlohmann::json& j, int& v);
  void Error(std::string_view name, std::string message);
  template <class F>
  void Read(std::string_view name, FieldOptions o, F&& parse);

  const nlohmann::json& node_;
  std::string path_;
  JsonReadContext& ctx_;
  std::vector<const nlohmann::json*> used_;  // the values a field claimed
};

// Writes fields to JSON. Object references are written through `refToPath`
// (an empty function writes null).
class JsonFieldWriter final : public FieldVisitor {
 public:
  explicit JsonFieldWriter(nlohmann::json& out,
                           std::function<nlohmann::json(GameObject*)> refToPath = {});

  void Visit(std::string_view name, bool& v, FieldOptions o) override;
  void Visit(std::string_view name, int& v, FieldOptions o) override;
  void Visit(std::string_view name, float& v, FieldOptions o) override;
  void Visit(std::string_view name, double& v, FieldOptions o) override;
  void Visit(std::string_view name, std::string& v, FieldOptions o) override;
  void Visit(std::string_view name, glm::vec2& v, FieldOptions o) override;
  void Visit(std::string_view name, glm::vec3& v, FieldOptions o) override;
  void Visit(std::string_view name, glm::vec4& v, FieldOptions o) override;
  void Visit(std::string_view name, glm::quat& v, FieldOptions o) override;
  void VisitEnum(std::string_view name, int& v, std::span<const std::string_view> names,
                 FieldOptions o) override;
  void VisitRef(std::string_view name, const RefSlot& slot, FieldOptions o) override;
  void VisitAsset(std::string_view name, AssetRefBase& asset, FieldOptions o) override;
  void VisitRecord(std::string_view name, const std::function<void(FieldVisitor&)>& fields,
                   FieldOptions o) override;
  void VisitList(std::string_view name, const ListSlot& list, FieldOptions o) override;

 private:
  void Put(std::string_view name, nlohmann::json value);
  nlohmann::json& out_;
  std::function<nlohmann::json(GameObject*)> refToPath_;
};

// Reads a whole record from JSON (unknown keys are errors).
template <class T>
void ReadRecord(const nlohmann::json& json, T& record, JsonReadContext& ctx) {
  JsonFieldReader reader(json, "", ctx);
  reader("", record);
}

template <class T>
nlohmann::json WriteRecord(T& record) {
  nlohmann::json out;
  JsonFieldWriter writer(out);
  writer("", record);
  return out;
}

std::string JsonTypeName(const nlohmann::json& j);

}  // namespace engine
