// Templates: the first byte picks a shipped template, and the rest is built
// as a template in that template's folder, the way --check-assets builds one,
// with every component type the game registers.
#include <cstdint>

#include "engine/assets/templates.h"
#include "fuzz/content_input.h"

namespace {

fuzz::ContentInput MakeInput() {
  fuzz::ContentInput in("templates");
  auto* templates = in.Game().GetEngine().GetModule<engine::Templates>();
  in.AddKind({"templates", [templates](const std::string& path, engine::AssetErrors& errors) {
                templates->Check(path, errors);
              }});
  return in;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static fuzz::ContentInput input = MakeInput();
  input.Run(data, size);
  return 0;
}
