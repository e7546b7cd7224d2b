#pragma once
// DevCode: one secret order of taps for testers, authored in
// assets/data/devcodes/*.json as {"keys": ["Up", "Up", "Down", ...]}: Up is a
// tap in the upper half of the screen, Down one in the lower half.
//
// A code always has at least one key: an empty list reads as one Up (with a
// warning from whoever uses it), and --check-assets reports it as an error.
#include <span>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/core/fields.h"

namespace game {

enum class CodeKeys { Up = 0, Down = 1 };
std::span<const std::string_view> EnumNames(CodeKeys);

class DevCode {
 public:
  std::vector<CodeKeys> keys;

  // The authored keys; one Up when none are authored.
  std::span<const CodeKeys> Keys() const;
  bool IsEmpty() const { return keys.empty(); }

  void Fields(engine::FieldVisitor& v);
};

// The folder of the codes, for --check-assets.
inline constexpr std::string_view kDevCodeFolder = "data/devcodes";

// Installs the kind for --check-assets, where an empty key list is an error.
void RegisterDevCodeContent(engine::Assets& assets);

}  // namespace game

namespace engine {
template <>
constexpr std::string_view AssetKindName<game::DevCode>() {
  return "developer code";
}
}  // namespace engine
