#pragma once
// Assets: typed, cached loading of the authored content under assets/.
//
//   const FoodData* food = assets.Load<FoodData>("data/foods/apple");
//
// A record type declares its fields once (engine/core/fields.h); it may also
// have `void Validate(engine::AssetValidation&) const` for checks that span
// fields. Every problem is an AssetError naming the file and the JSON path.
// Load logs them ("assets: ...") and still returns the record, with the bad
// fields left at their defaults; it returns nullptr only when the file is
// missing or is not JSON. CheckAll (the --check-assets command) loads every
// registered kind, every template and every scene and returns every error.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/assets/asset_error.h"
#include "engine/assets/json_fields.h"
#include "engine/base/log.h"
#include "engine/core/fields.h"

namespace engine {

class Assets;
class ComponentRegistry;

struct AssetValidation {
  Assets& assets;
  std::string file;
  AssetErrors& errors;
  void Error(std::string jsonPath, std::string message) {
    errors.push_back({file, std::move(jsonPath), std::move(message)});
  }
};

template <class T>
concept HasValidate = requires(const T& t, AssetValidation& v) {
  t.Validate(v);
};

class Assets {
 public:
  Assets(std::filesystem::path root, Log& log);

  const std::filesystem::path& Root() const { return root_; }
  // "data/foods/apple" or "data/foods/apple.json" -> "data/foods/apple.json"
  static std::string Normalise(std::string_view path);
  bool Exists(std::string_view path) const;

  // Parsed JSON of a file, cached; nullptr with an error when missing or malformed.
  const nlohmann::json* Json(std::string_view path, AssetErrors* errors = nullptr);

  template <class T>
  const T* Load(std::string_view path, AssetErrors& errors) {
    std::string file = Normalise(path);
    auto key = std::make_pair(file, std::type_index(typeid(T)));
    auto it = records_.find(key);
    if (it != records_.end()) {
      errors.insert(errors.end(), it->second.errors.begin(), it->second.errors.end());
      return static_cast<const T*>(it->second.value.get());
    }
    CachedRecord entry;
    const nlohmann::json* json = Json(file, &entry.errors);
    if (json) {
      auto record = std::make_shared<T>();
      JsonReadContext ctx{file, &entry.errors, this, nullptr};
      // Cache before reading, so a reference back to this file does not recurse.
      records_[key] = CachedRecord{record, {}};
      ReadRecord(*json, *record, ctx);
      if constexpr (HasValidate<T>) {
        AssetValidation v{*this, file, entry.errors};
        record->Validate(v);
      }
      entry.value = record;
    }
    errors.insert(errors.end(), entry.errors.begin(), entry.errors.end());
    records_[key] = entry;
    return static_cast<const T*>(entry.value.get());
  }

  // Same, logging each error once (at first load).
  template <class T>
  const T* Load(std::string_view path) {
    std::string file = Normalise(path);
    bool first = !records_.count(std::make_pair(file, std::type_index(typeid(T))));
    AssetErrors errors;
    const T* out = Load<T>(path, errors);
    if (first) LogErrors(errors);
    return out;
  }

  // Files below a folder, as asset paths without ".json", sorted.
  std::vector<std::string> List(std::string_view folder, bool recursive = true) const;

  // --check-assets: which folders hold which record kind.
  template <class T>
  void RegisterKind(std::string folder) {
    kinds_.push_back({std::move(folder), [this](const std::string& path, AssetErrors& errors) {
                        Load<T>(path, errors);
                      }});
  }
  // Extra checks across records (content rules), run by CheckAll.
  void AddCheck(std::function<void(Assets&, AssetErrors&)> check) {
    checks_.push_back(std::move(check));
  }
  // Checks templates and scenes with this registry (set by the templates module).
  void SetTemplateChecker(std::function<void(const std::string& path, AssetErrors&)> checker) {
    templateChecker_ = std::move(checker);
  }
  AssetErrors CheckAll();

  // Logs each error once per run: content that is built again and again (a
  // template instantiated every level) reports its fault a single time.
  void LogErrors(const AssetErrors& errors);
  Log& GetLog() { return log_; }

  // Data of type T a higher layer keeps with these assets (the game's record
  // kinds the settings refer to), so it lives and goes with them: another
  // Assets, say a test's next engine, does not see it. nullptr when never set.
  template <class T>
  T* Extension() const {
    auto it = extensions_.find(std::type_index(typeid(T)));
    return it == extensions_.end() ? nullptr : static_cast<T*>(it->second.get());
  }
  template <class T>
  T& SetExtension(T value) {
    auto stored = std::make_shared<T>(std::move(value));
    T& out = *stored;
    extensions_[std::type_index(typeid(T))] = std::move(stored);
    return out;
  }
  // Forget everything cached (tests that rewrite files).
  void ClearCache();
  // Forget what is cached of one file: its JSON and every record read from
  // it. For a file no other cached record refers to (a tool's scratch file);
  // a record holding a reference to it would be left pointing at nothing.
  void Forget(std::string_view path);

 private:
  struct CachedRecord {
    std::shared_ptr<void> value;
    AssetErrors errors;
  };
  struct Kind {
    std::string folder;
    std::function<void(const std::string&, AssetErrors&)> load;
  };
  std::filesystem::path root_;
  Log& log_;
  std::map<std::string, std::shared_ptr<nlohmann::json>> json_;
  std::map<std::string, AssetErrors> jsonErrors_;
  // Files seen to exist: records name the same templates again and again.
  mutable std::set<std::string, std::less<>> present_;
  std::map<std::pair<std::string, std::type_index>, CachedRecord> records_;
  std::vector<Kind> kinds_;
  std::vector<std::function<void(Assets&, AssetErrors&)>> checks_;
  std::function<void(const std::string&, AssetErrors&)> templateChecker_;
  std::set<std::string, std::less<>> logged_;
  std::map<std::type_index, std::shared_ptr<void>> extensions_;
};

// Authored JSON nests no deeper than this (arrays and objects together);
// deeper is a broken file, refused before it can exhaust the stack.
inline constexpr int kMaxJsonDepth = 128;

// The build list "scenes/build.json": {"scenes": [name, ...]}, each name a
// scene file under scenes/. Returns the names; every problem (missing file,
// no list, an empty list, a name that is not a string, a scene that does not
// exist, a name listed twice) is an error naming the entry.
std::vector<std::string> ReadBuildList(Assets& assets, AssetErrors& errors);

template <class T>
constexpr std::string_view AssetKindName() {
  return "record";
}

// A field that names another record by path; resolved when the owner loads.
template <class T>
class AssetRef : public AssetRefBase {
 public:
  AssetRef() = default;
  explicit AssetRef(std::string path) { SetPath(std::move(path)); }
  const T* Get() const { return value_; }
  const T* operator->() const { return value_; }
  explicit operator bool() const { return value_ != nullptr; }
  bool Resolve(Assets& assets, AssetErrors& errors) override {
    value_ = assets.Load<T>(path_, errors);
    return value_ != nullptr;
  }
  std::string_view KindName() const override { return AssetKindName<T>(); }

 protected:
  void Clear() override { value_ = nullptr; }

 private:
  const T* value_ = nullptr;
};

// A field that names a template (an object tree under templates/).
class TemplateRef : public AssetRefBase {
 public:
  TemplateRef() = default;
  explicit TemplateRef(std::string path) { SetPath(std::move(path)); }
  bool Resolve(Assets& assets, AssetErrors& errors) override;
  std::string_view KindName() const override { return "template"; }

 protected:
  void Clear() override {}
};

}  // namespace engine
