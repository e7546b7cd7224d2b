#pragma once
// Materials as authored content (assets/materials/*.json), and the library
// that turns each into one live, shared Material.
//
//   { "shading": "Lit", "colorProperty": "_Color",
//     "colors": [ { "name": "_Color", "value": [1, 0.4, 0.7, 1] } ],
//     "floats": [ { "name": "_OutlineWidth", "value": 3 } ] }
//
// Every renderer that names the same material file shares one Material:
// recolouring it recolours all of them (the boss balls change together).
// A renderer that wants its own copy asks for an instance (MeshRenderer::
// GetMaterial), which leaves the shared one alone.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.h"
#include "engine/render/material.h"

namespace engine {

class Engine;

struct MaterialAsset {
  struct ColorProperty {
    std::string name;
    glm::vec4 value{1.0f};
    void Fields(FieldVisitor& v);
  };
  struct FloatProperty {
    std::string name;
    float value = 0.0f;
    void Fields(FieldVisitor& v);
  };

  Shading shading = Shading::Lit;
  std::string colorProperty = "_Color";
  std::vector<ColorProperty> colors;
  std::vector<FloatProperty> floats;

  void Fields(FieldVisitor& v);
  // Property names must be set and appear once.
  void Validate(AssetValidation& v) const;
  Material ToMaterial() const;
};

// The live Material of each material asset, as an engine module.
class MaterialLibrary {
 public:
  // Installed on first use.
  static MaterialLibrary& Of(Engine& engine);

  // The one shared Material of the asset at `path` (made at the first request).
  std::shared_ptr<Material> Shared(const std::string& path, const MaterialAsset& asset);
  // The same for an asset reference; nothing when it names no material.
  std::shared_ptr<Material> Shared(const AssetRef<MaterialAsset>& ref);
  int Count() const { return int(materials_.size()); }

 private:
  std::map<std::string, std::shared_ptr<Material>> materials_;  // by normalised asset path
};

// Tells --check-assets that assets/materials holds material records.
void RegisterRenderAssets(Assets& assets);

template <>
constexpr std::string_view AssetKindName<MaterialAsset>() {
  return "material";
}

}  // namespace engine
