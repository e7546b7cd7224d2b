/*
 * Supplies the tap codes' key names, field binding and asset check, with Keys() as the reading
 * that puts one Up in place of an empty list.
 */
#include "game/devtools/dev_code.h"

#include <string>

namespace game {

std::span<const std::string_view> EnumNames(CodeKeys) {
  static constexpr std::string_view names[] = {"Up", "Down"};
  return names;
}

std::span<const CodeKeys> DevCode::Keys() const {
  // Static, because the returned span only points at its keys; the other span points into the
  // member vector and goes stale when that reallocates.
  static constexpr CodeKeys kOneUp[] = {CodeKeys::Up};
  if (keys.empty()) return kOneUp;
  return keys;
}

void DevCode::Fields(engine::FieldVisitor& v) {
  v("keys", keys);
}

void RegisterDevCodeContent(engine::Assets& assets) {
  assets.RegisterKind<DevCode>(std::string(kDevCodeFolder));
  assets.AddCheck([](engine::Assets& a, engine::AssetErrors& errors) {
    for (const std::string& path : a.List(kDevCodeFolder)) {
      engine::AssetErrors ignored;  // the kind's own load reports those
      const DevCode* code = a.Load<DevCode>(path, ignored);
      if (code && code->IsEmpty())
        errors.push_back({engine::Assets::Normalise(path), "keys",
                          "a developer code needs at least one key (it would read as one Up)"});
    }
  });
}

}  // namespace game
