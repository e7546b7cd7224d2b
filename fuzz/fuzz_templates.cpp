// Templates: the input replaces one shipped template (the first byte picks
// which) and is built the way --check-assets builds it, with every component
// type the game registers.
#include <cstdint>

#include "app/app_options.h"
#include "app/game_app.h"
#include "engine/assets/templates.h"
#include "fuzz/fuzz_support.h"

namespace {

struct Fixture {
  std::vector<std::string> files = fuzz::FilesIn("templates", ".json");
  std::vector<std::string> originals;
  std::unique_ptr<app::GameApp> game;
  Fixture() {
    for (const auto& f : files) originals.push_back(fuzz::ReadFile(fuzz::AssetsCopy() / f));
    app::AppOptions options;
    options.headless = true;
    options.assetsDir = fuzz::AssetsCopy().string();
    options.dataDir = (fuzz::ScratchDir() / "data").string();
    game = std::make_unique<app::GameApp>(options);
    game->GetEngine().GetLog().SetErrorEcho(false);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Fixture fixture;
  if (size < 1 || fixture.files.empty()) return 0;
  const std::size_t which = data[0] % fixture.files.size();
  const std::string& file = fixture.files[which];
  fuzz::WriteFile(fuzz::AssetsCopy() / file, data + 1, size - 1);
  engine::Assets& assets = fixture.game->GetAssets();
  assets.ClearCache();
  engine::AssetErrors errors;
  auto* templates = fixture.game->GetEngine().GetModule<engine::Templates>();
  templates->Check(file.substr(0, file.size() - 5), errors);
  const std::string& original = fixture.originals[which];
  fuzz::WriteFile(fuzz::AssetsCopy() / file, reinterpret_cast<const std::uint8_t*>(original.data()),
                  original.size());
  return 0;
}
