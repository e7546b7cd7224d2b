#pragma once
// A material: how a mesh is shaded, with named colour and number properties
// that code may change at any time (the game recolours levels and monsters).
//
// Property names follow the shading convention the content uses:
//   "_Color"          base colour (alpha below 1 makes the draw transparent)
//   "_EmissionColor"  added on top of the lit colour (glow), default black
//   "_OutlineColor"   colour of the outline hull, default near-black
//   "_OutlineWidth"   outline width in pixels at 960 pixels of screen height
//   "_DeepColor"      water: colour looking straight down into deep water
//   "_FoamColor"      water: colour of the wave crests' highlights
//   "_WaveScale", "_WaveSpeed"  water: size and speed of the ripples
// Unknown names are kept and simply not read by the shading model.
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/vec4.hpp>

namespace engine {

enum class Shading {
  Lit,    // soft directional light with ambient, shadows and rim
  Unlit,  // flat colour (plus emission), no light
  Water,  // animated sea surface; meant for a Plane mesh
};

std::span<const std::string_view> EnumNames(Shading);

struct Material {
  Shading shading = Shading::Lit;
  // Which colour property is the base colour. Content made with other
  // shading tools names it differently ("Color_1FA96F15"); code that sets
  // that name then recolours the mesh.
  std::string colorProperty = "_Color";

  void SetColor(std::string_view name, glm::vec4 color);
  glm::vec4 GetColor(std::string_view name, glm::vec4 fallback = {1, 1, 1, 1}) const;
  bool HasColor(std::string_view name) const;

  void SetFloat(std::string_view name, float value);
  float GetFloat(std::string_view name, float fallback = 0.0f) const;
  bool HasFloat(std::string_view name) const;

  // Shortcuts for the base colour.
  void SetBaseColor(glm::vec4 color) { SetColor(colorProperty, color); }
  glm::vec4 BaseColor() const { return GetColor(colorProperty); }

  std::vector<std::pair<std::string, glm::vec4>> colors;
  std::vector<std::pair<std::string, float>> floats;
};

// A lit material of one flat colour, the common case.
Material MakeLitMaterial(glm::vec4 color);

}  // namespace engine
