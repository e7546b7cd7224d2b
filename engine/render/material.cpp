/*
 * Keeps a material's colours and numbers as lists of name and value pairs searched from the front.
 * Setters overwrite an existing entry or append one, so names stay unique while changes go through
 * them; getters return the caller's fallback for a missing name.
 */
#include "engine/render/material.h"

namespace engine {

namespace {

// The pointer leads into the vector, so it is valid only until the list next grows.
template <class T>
T* Find(std::vector<std::pair<std::string, T>>& list, std::string_view name) {
  for (auto& [key, value] : list)
    if (key == name) return &value;
  return nullptr;
}

template <class T>
const T* Find(const std::vector<std::pair<std::string, T>>& list, std::string_view name) {
  for (const auto& [key, value] : list)
    if (key == name) return &value;
  return nullptr;
}

// Same order as the values of Shading, so Water, value 2, sits at index 2.
constexpr std::string_view kShadingNames[] = {"Lit", "Unlit", "Water"};

}  // namespace

// The argument only selects the overload by type; the span views a static array and stays valid.
std::span<const std::string_view> EnumNames(Shading) {
  return kShadingNames;
}

void Material::SetColor(std::string_view name, glm::vec4 color) {
  if (glm::vec4* existing = Find(colors, name)) {
    *existing = color;
    return;
  }
  colors.emplace_back(std::string(name), color);
}

glm::vec4 Material::GetColor(std::string_view name, glm::vec4 fallback) const {
  const glm::vec4* found = Find(colors, name);
  return found != nullptr ? *found : fallback;
}

bool Material::HasColor(std::string_view name) const {
  return Find(colors, name) != nullptr;
}

void Material::SetFloat(std::string_view name, float value) {
  if (float* existing = Find(floats, name)) {
    *existing = value;
    return;
  }
  floats.emplace_back(std::string(name), value);
}

float Material::GetFloat(std::string_view name, float fallback) const {
  const float* found = Find(floats, name);
  return found != nullptr ? *found : fallback;
}

bool Material::HasFloat(std::string_view name) const {
  return Find(floats, name) != nullptr;
}

Material MakeLitMaterial(glm::vec4 color) {
  Material material;
  material.SetBaseColor(color);
  return material;
}

}  // namespace engine
