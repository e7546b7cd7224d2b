/*
 * Describes a material as an asset, checks its property names and converts it to a Material.
 * MaterialLibrary keeps one converted material per normalised path and is itself an engine module
 * made on first request. Everyone asking one engine's library for a path therefore holds the same
 * object, and a recolour through one holder shows for all.
 */
#include "engine/render/material_asset.h"

#include <set>

#include <fmt/format.h>

#include "engine/core/engine.h"

namespace engine {

void MaterialAsset::ColorProperty::Fields(FieldVisitor& v) {
  v("name", name, kRequired);
  v("value", value, kRequired);
}

void MaterialAsset::FloatProperty::Fields(FieldVisitor& v) {
  v("name", name, kRequired);
  v("value", value, kRequired);
}

void MaterialAsset::Fields(FieldVisitor& v) {
  v("shading", shading);
  v("colorProperty", colorProperty);
  v("colors", colors);
  v("floats", floats);
}

void MaterialAsset::Validate(AssetValidation& v) const {
  auto check = [&v](std::string_view list, std::size_t index, const std::string& name,
                    std::set<std::string>& seen) {
    std::string path = fmt::format("{}[{}].name", list, index);
    if (name.empty()) v.Error(path, "a property needs a name");
    // Empty names stay out of `seen`, so two of them give two missing-name errors and no duplicate
    // error.
    if (!name.empty() && !seen.insert(name).second)
      v.Error(path, fmt::format("property \"{}\" is set twice", name));
  };
  // Separate sets, so a colour and a number may share a name.
  std::set<std::string> colorNames, floatNames;
  for (std::size_t i = 0; i < colors.size(); ++i) check("colors", i, colors[i].name, colorNames);
  for (std::size_t i = 0; i < floats.size(); ++i) check("floats", i, floats[i].name, floatNames);
  if (colorProperty.empty()) v.Error("colorProperty", "the base colour needs a property name");
}

Material MaterialAsset::ToMaterial() const {
  Material m;
  m.shading = shading;
  // An empty name leaves Material's default, "_Color", in place.
  if (!colorProperty.empty()) m.colorProperty = colorProperty;
  // SetColor overwrites, so if a name is listed twice the later value wins.
  for (const ColorProperty& c : colors) m.SetColor(c.name, c.value);
  for (const FloatProperty& f : floats) m.SetFloat(f.name, f.value);
  return m;
}

MaterialLibrary& MaterialLibrary::Of(Engine& engine) {
  if (auto* library = engine.GetModule<MaterialLibrary>()) return *library;
  return engine.SetModule(std::make_shared<MaterialLibrary>());
}

std::shared_ptr<Material> MaterialLibrary::Shared(const std::string& path,
                                                  const MaterialAsset& asset) {
  // A new path gets an empty slot here, filled through the reference below. `asset` is converted
  // only then; later calls return the existing material, with any changes made to it since.
  auto& slot = materials_[Assets::Normalise(path)];
  if (!slot) slot = std::make_shared<Material>(asset.ToMaterial());
  return slot;
}

std::shared_ptr<Material> MaterialLibrary::Shared(const AssetRef<MaterialAsset>& ref) {
  if (!ref) return nullptr;
  return Shared(ref.Path(), *ref.Get());
}

void RegisterRenderAssets(Assets& assets) {
  assets.RegisterKind<MaterialAsset>("materials");
}

}  // namespace engine
