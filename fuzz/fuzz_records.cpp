// Data records: the input replaces one shipped file under data/ (the first
// byte picks which), then the game settings load, which follows every
// reference to characters, foods, languages and level layouts.
#include <cstdint>

#include "app/app_options.h"
#include "app/game_app.h"
#include "fuzz/fuzz_support.h"
#include "game/core/asset_accessor.h"

namespace {

struct Fixture {
  std::vector<std::string> files = fuzz::FilesIn("data", ".json");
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
  const auto path = fuzz::AssetsCopy() / fixture.files[which];
  fuzz::WriteFile(path, data + 1, size - 1);
  engine::Assets& assets = fixture.game->GetAssets();
  assets.ClearCache();
  (void)game::LoadGameSettings(assets);
  const std::string& original = fixture.originals[which];
  fuzz::WriteFile(path, reinterpret_cast<const std::uint8_t*>(original.data()), original.size());
  return 0;
}
