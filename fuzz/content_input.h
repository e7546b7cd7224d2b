#pragma once
// One fuzz input read as one file of a kind of content (a data record, a
// template), in the game wired as it ships, headless, on a copy of the
// content. The shipped files a load reaches stay cached for the whole run;
// each input is written under a name no shipped file uses, loaded, then
// forgotten and removed, so an input costs its own load and nothing more.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_options.h"
#include "app/game_app.h"
#include "engine/assets/assets.h"
#include "fuzz/fuzz_support.h"

namespace fuzz {

// A kind of content: the folder its files live in (or the one file of a
// single-file kind, without ".json") and how one file of it loads.
struct ContentKind {
  std::string folder;
  std::function<void(const std::string& path, engine::AssetErrors& errors)> load;
};

// A record kind read through Assets::Load<T>.
template <class T>
ContentKind RecordKind(engine::Assets& assets, std::string folder) {
  return {std::move(folder), [&assets](const std::string& path, engine::AssetErrors& errors) {
            (void)assets.Load<T>(path, errors);
          }};
}

class ContentInput {
 public:
  // The seeds are the shipped files under `folder`, each prefixed by its
  // index among them (scripts/fuzz-seeds); the kinds are added after.
  explicit ContentInput(const std::string& folder) : files_(FilesIn(folder, ".json")) {
    for (const std::string& f : files_) dirs_.insert(fs::path(f).parent_path().generic_string());
    app::AppOptions options;
    options.headless = true;
    options.assetsDir = AssetsCopy().string();
    options.dataDir = (ScratchDir() / "data").string();
    game_ = std::make_unique<app::GameApp>(options);
    game_->GetEngine().GetLog().SetErrorEcho(false);
  }

  app::GameApp& Game() { return *game_; }
  engine::Assets& Assets() { return game_->GetAssets(); }

  // Kinds are matched by their folder, the longest first.
  void AddKind(ContentKind kind) { kinds_.push_back(std::move(kind)); }

  // The first byte picks a shipped file; the rest is loaded as a file of that
  // file's kind, in that file's folder.
  void Run(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || files_.empty()) return;
    const std::string& shipped = files_[data[0] % files_.size()];
    const ContentKind* kind = KindOf(shipped);
    if (!kind) return;
    const std::string dir = fs::path(shipped).parent_path().generic_string();
    LoadAs(*kind, dir, std::string_view(reinterpret_cast<const char*>(data + 1), size - 1));
  }

  // Loads `text` as a file of `kind` in the folder `dir` of the content.
  void LoadAs(const ContentKind& kind, const std::string& dir, std::string_view text) {
    const std::string path = dir + "/" + kInputName;
    const fs::path file = AssetsCopy() / (path + ".json");
    WriteFile(file, reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    engine::AssetErrors errors;
    kind.load(path, errors);
    // An input may name itself, or the input path of another folder, as a
    // reference: each of them is forgotten, and only shipped files stay.
    std::error_code ec;
    fs::remove(file, ec);
    Assets().Forget(path);
    for (const std::string& other : dirs_) Assets().Forget(other + "/" + kInputName);
  }

 private:
  static constexpr const char* kInputName = "fuzz_input";

  const ContentKind* KindOf(const std::string& shipped) const {
    const std::string path = shipped.substr(0, shipped.size() - 5);  // without ".json"
    const ContentKind* best = nullptr;
    for (const ContentKind& kind : kinds_) {
      const bool inside = path == kind.folder || path.rfind(kind.folder + "/", 0) == 0;
      if (inside && (!best || kind.folder.size() > best->folder.size())) best = &kind;
    }
    return best;
  }

  std::vector<std::string> files_;
  std::vector<ContentKind> kinds_;
  std::unique_ptr<app::GameApp> game_;
  std::set<std::string> dirs_;  // the folders of the shipped files
};

}  // namespace fuzz
