#include "engine/assets/assets.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

Assets::Assets(fs::path root, Log& log) : root_(std::move(root)), log_(log) {}

std::string Assets::Normalise(std::string_view path) {
  std::string p(path);
  while (!p.empty() && p.front() == '/') p.erase(p.begin());
  if (p.size() < 5 || p.substr(p.size() - 5) != ".json") p += ".json";
  return p;
}

bool Assets::Exists(std::string_view path) const {
  std::error_code ec;
  return fs::is_regular_file(root_ / Normalise(path), ec);
}

const json* Assets::Json(std::string_view path, AssetErrors* errors) {
  std::string file = Normalise(path);
  auto it = json_.find(file);
  if (it != json_.end()) {
    if (!it->second && errors) {
      auto& stored = jsonErrors_[file];
      errors->insert(errors->end(), stored.begin(), stored.end());
    }
    return it->second.get();
  }
  AssetErrors found;
  std::shared_ptr<json> parsed;
  if (file.find("..") != std::string::npos) {
    found.push_back({file, "", "asset paths may not leave the assets folder"});
  } else {
    std::ifstream in(root_ / file, std::ios::binary);
    if (!in) {
      found.push_back({file, "", "file not found"});
    } else {
      std::stringstream buffer;
      buffer << in.rdbuf();
      try {
        parsed = std::make_shared<json>(json::parse(buffer.str()));
      } catch (const json::parse_error& e) {
        found.push_back({file, "", fmt::format("malformed JSON: {}", e.what())});
      }
    }
  }
  json_[file] = parsed;
  jsonErrors_[file] = found;
  if (errors) errors->insert(errors->end(), found.begin(), found.end());
  return parsed.get();
}

std::vector<std::string> Assets::List(std::string_view folder, bool recursive) const {
  std::vector<std::string> out;
  fs::path dir = root_ / std::string(folder);
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return out;
  auto add = [&](const fs::directory_entry& e) {
    if (!e.is_regular_file() || e.path().extension() != ".json") return;
    std::string rel = fs::relative(e.path(), root_).generic_string();
    out.push_back(rel.substr(0, rel.size() - 5));
  };
  if (recursive) {
    for (const auto& e : fs::recursive_directory_iterator(dir, ec)) add(e);
  } else {
    for (const auto& e : fs::directory_iterator(dir, ec)) add(e);
  }
  std::sort(out.begin(), out.end());
  return out;
}

AssetErrors Assets::CheckAll() {
  AssetErrors errors;
  for (const auto& kind : kinds_) {
    std::string folder = kind.folder;
    if (Exists(folder)) {  // a single file kind ("data/settings")
      kind.load(folder, errors);
      continue;
    }
    for (const auto& path : List(folder)) kind.load(path, errors);
  }
  if (templateChecker_) {
    for (const auto& path : List("templates")) templateChecker_(path, errors);
    for (const auto& path : List("scenes")) {
      if (path == "scenes/build") continue;
      templateChecker_(path, errors);
    }
  }
  for (const auto& check : checks_) check(*this, errors);
  // The same broken file reached twice (directly and through a reference) is one error.
  std::vector<AssetError> unique;
  for (auto& e : errors) {
    bool seen = std::any_of(unique.begin(), unique.end(), [&](const AssetError& u) {
      return u.file == e.file && u.jsonPath == e.jsonPath && u.message == e.message;
    });
    if (!seen) unique.push_back(e);
  }
  return unique;
}

void Assets::LogErrors(const AssetErrors& errors) {
  for (const auto& e : errors) log_.Error("assets: " + e.ToString());
}

void Assets::ClearCache() {
  json_.clear();
  jsonErrors_.clear();
  records_.clear();
}

bool TemplateRef::Resolve(Assets& assets, AssetErrors& errors) {
  const json* j = assets.Json(path_, &errors);
  if (!j) return false;
  if (!j->is_object()) {
    errors.push_back({Assets::Normalise(path_), "", "a template must be a JSON object"});
    return false;
  }
  return true;
}

}  // namespace engine
