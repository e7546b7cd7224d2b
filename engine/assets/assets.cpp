#include "engine/assets/assets.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "engine/assets/json_text.h"

namespace engine {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// How deep arrays and objects nest in a JSON text, the outermost value at
// depth 0; brackets inside strings do not count. A scan before parsing, so a
// file nested too deep is refused without building any of it, and the parser
// runs without a callback on every value.
int NestingDepth(std::string_view text) {
  int depth = 0, deepest = 0;
  bool inString = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\')
        ++i;  // the escaped character, a quote perhaps, is not the end
      else if (c == '"')
        inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      deepest = std::max(deepest, ++depth);
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
  return deepest - 1;
}

// An open file's text, read at once at its size. A size the stream cannot
// tell (not a plain file) or past any content file's is read as a stream.
std::string ReadWhole(std::ifstream& in) {
  constexpr std::streamoff kLargestAtOnce = std::streamoff(64) << 20;
  in.seekg(0, std::ios::end);
  const std::streamoff size = in.tellg();
  in.clear();
  in.seekg(0, std::ios::beg);
  if (size >= 0 && size <= kLargestAtOnce) {
    std::string text(static_cast<std::size_t>(size), '\0');
    in.read(text.data(), size);
    text.resize(static_cast<std::size_t>(in.gcount()));
    return text;
  }
  in.clear();
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

}  // namespace

Assets::Assets(fs::path root, Log& log) : root_(std::move(root)), log_(log) {}

std::string Assets::Normalise(std::string_view path) {
  std::string p(path);
  while (!p.empty() && p.front() == '/') p.erase(p.begin());
  if (p.size() < 5 || p.substr(p.size() - 5) != ".json") p += ".json";
  return p;
}

bool Assets::Exists(std::string_view path) const {
  std::string file = Normalise(path);
  if (present_.contains(file)) return true;
  if (auto it = json_.find(file); it != json_.end() && it->second) return true;
  std::error_code ec;
  if (!fs::is_regular_file(root_ / file, ec)) return false;
  present_.insert(std::move(file));
  return true;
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
      const std::string text = ReadWhole(in);
      // The quick reader takes well-formed files; the rest (and the rare
      // valid text it leaves, see ParseJsonText) go through the library,
      // which words the error. Every exception of the library is caught: a
      // number too big for a double is out_of_range, not a parse error.
      auto quick = std::make_shared<json>();
      try {
        if (ParseJsonText(text, *quick, kMaxJsonDepth)) {
          parsed = std::move(quick);
        } else if (NestingDepth(text) > kMaxJsonDepth) {
          found.push_back(
              {file, "",
               fmt::format("malformed JSON: nested deeper than {} levels", kMaxJsonDepth)});
        } else {
          parsed = std::make_shared<json>(json::parse(text));
        }
      } catch (const json::exception& e) {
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
  // The list of scenes the game loads, by index.
  std::error_code ec;
  if (Exists("scenes/build") || fs::is_directory(root_ / "scenes", ec))
    ReadBuildList(*this, errors);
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
  for (const auto& e : errors) {
    std::string line = "assets: " + e.ToString();
    if (logged_.contains(line)) continue;
    log_.Error(line);
    logged_.insert(std::move(line));
  }
}

void Assets::ClearCache() {
  json_.clear();
  jsonErrors_.clear();
  records_.clear();
  present_.clear();
}

void Assets::Forget(std::string_view path) {
  const std::string file = Normalise(path);
  json_.erase(file);
  jsonErrors_.erase(file);
  present_.erase(file);
  std::erase_if(records_, [&file](const auto& entry) { return entry.first.first == file; });
}

std::vector<std::string> ReadBuildList(Assets& assets, AssetErrors& errors) {
  const std::string file = "scenes/build.json";
  std::vector<std::string> names;
  const json* build = assets.Json(file, &errors);
  if (!build) return names;
  if (!build->is_object() || !build->contains("scenes") || !(*build)["scenes"].is_array()) {
    errors.push_back({file, "scenes", "the build list needs a \"scenes\" array of scene names"});
    return names;
  }
  const json& list = (*build)["scenes"];
  if (list.empty()) errors.push_back({file, "scenes", "the build list names no scene"});
  for (std::size_t i = 0; i < list.size(); ++i) {
    const std::string where = fmt::format("scenes[{}]", i);
    if (!list[i].is_string() || list[i].get<std::string>().empty()) {
      errors.push_back({file, where, "expected a scene name, got " + JsonTypeName(list[i])});
      continue;
    }
    std::string name = list[i].get<std::string>();
    if (std::find(names.begin(), names.end(), name) != names.end()) {
      errors.push_back({file, where, fmt::format("the scene \"{}\" is listed twice", name)});
    } else if (name.find("..") != std::string::npos || !assets.Exists("scenes/" + name)) {
      errors.push_back({file, where, fmt::format("no scene file scenes/{}.json", name)});
    }
    names.push_back(std::move(name));
  }
  return names;
}

bool TemplateRef::Resolve(Assets& assets, AssetErrors& errors) {
  // Only that the file is there: a record names many templates (the settings
  // name every segment, food and effect) and a level builds a few of them.
  // Each is read when first built, which reports a malformed one with its
  // file; --check-assets reads them all.
  const std::string file = Assets::Normalise(path_);
  if (file.find("..") != std::string::npos) {
    errors.push_back({file, "", "asset paths may not leave the assets folder"});
    return false;
  }
  if (!assets.Exists(file)) {
    errors.push_back({file, "", "file not found"});
    return false;
  }
  return true;
}

}  // namespace engine
