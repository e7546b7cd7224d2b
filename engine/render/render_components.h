#pragma once
// The components that put things on screen, authored in templates. They hold
// state only and work headless too (templates load the same everywhere); the
// SceneRenderer (scene_renderer.h) draws them in a window.
//
//   MeshRenderer    a procedural mesh with a material and an outline switch:
//                   { "type": "MeshRenderer", "mesh": "RoundedBox",
//                     "size": [1, 0.5, 1], "radius": 0.1, "color": [1, 0.3, 0.3, 1],
//                     "outline": true }
//                   or with "material": "materials/water" instead of the inline
//                   colour. The mesh fits `size` in the object's local frame.
//   Light           the directional sun; it shines along its object's +Z.
//   RenderSettings  sky gradient, ambient light and fog of the scene.
//   TextLabel       text standing in the world, facing the camera ("x2"), or
//                   lying in its object's plane ("billboard": false); it may
//                   fade out with its distance from the camera.
// The first enabled Light and RenderSettings on active objects are used.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/assets/assets.h"
#include "engine/core/component.h"
#include "engine/render/frame_params.h"
#include "engine/render/material.h"
#include "engine/render/material_asset.h"
#include "engine/render/mesh_data.h"

namespace engine {

class ComponentRegistry;

class MeshRenderer : public Component {
 public:
  // --- Authored: the mesh ---
  MeshKind mesh = MeshKind::Box;
  glm::vec3 size{1.0f};
  float radius = 0.1f;  // rounded box corners, torus tube
  int segments = 0;     // detail; 0 is the kind's default
  // --- Authored: the material (an asset, else the inline values) ---
  AssetRef<MaterialAsset> material;
  Shading shading = Shading::Lit;
  glm::vec4 color{1.0f};
  glm::vec4 emissionColor{0.0f};
  glm::vec4 outlineColor{0.1f, 0.08f, 0.12f, 1.0f};
  float outlineWidth = 3.0f;  // pixels at 960 high
  // --- Authored: how it is drawn ---
  bool outline = false;
  bool castShadows = true;
  bool receiveShadows = true;
  bool doubleSided = false;

  void Fields(FieldVisitor& v) override;

  MeshDesc Desc() const { return {mesh, size, radius, segments}; }

  // The material drawn with, shared with every renderer of the same material
  // asset. Changing it changes them all.
  const std::shared_ptr<Material>& SharedMaterial();
  void SetSharedMaterial(std::shared_ptr<Material> material);
  // This renderer's own material: the first call copies the shared one, so
  // changes stay on this renderer.
  Material& GetMaterial();
  bool HasOwnMaterial() const { return ownMaterial_; }

  void SetOutlineEnabled(bool enabled) { outline = enabled; }
  bool OutlineEnabled() const { return outline; }

 private:
  std::shared_ptr<Material> material_;
  bool ownMaterial_ = false;
};

class Light : public Component {
 public:
  glm::vec3 color{1.0f, 0.97f, 0.9f};
  float intensity = 0.55f;
  bool shadows = true;
  float shadowStrength = 0.7f;
  float shadowDistance = 40.0f;

  void Fields(FieldVisitor& v) override;
  // The frame's light from this one (direction from the object's +Z).
  void Apply(LightParams& light) const;
};

class RenderSettings : public Component {
 public:
  glm::vec4 skyTopColor = SkyParams{}.topColor;
  glm::vec4 skyHorizonColor = SkyParams{}.horizonColor;
  glm::vec4 skyBottomColor = SkyParams{}.bottomColor;
  float fogStart = SkyParams{}.fogStart;
  float fogEnd = SkyParams{}.fogEnd;
  glm::vec4 ambientSkyColor = glm::vec4(LightParams{}.ambientSky, 1.0f);
  glm::vec4 ambientGroundColor = glm::vec4(LightParams{}.ambientGround, 1.0f);

  void Fields(FieldVisitor& v) override;
  // A level's sky material: "_TopColor", "_HorizonColor" and "_BottomColor"
  // where it has them (the base colour stands in for the top).
  void SetSkyMaterial(const Material& sky);
  void Apply(SkyParams& sky, LightParams& light) const;
};

class TextLabel : public Component {
 public:
  std::string text;
  float size = 1.0f;  // em height in world units
  glm::vec4 color{1.0f};
  glm::vec4 outlineColor{0.0f, 0.0f, 0.0f, 1.0f};
  float outlineWidth = 0.12f;  // fraction of the size
  glm::vec3 offset{0.0f};      // world units from the object
  bool alwaysOnTop = false;
  // True: the text always faces the camera. False: it lies in the object's
  // own XY plane, reading along the object's +X with its top towards +Y, so
  // it can be painted on a surface.
  bool billboard = true;
  // Camera distances (world units) over which the text fades out: fully
  // shown up to fadeStartDistance, gone from fadeEndDistance. An end of 0
  // (or not beyond the start) never fades.
  float fadeStartDistance = 0.0f;
  float fadeEndDistance = 0.0f;

  void Fields(FieldVisitor& v) override;
  void SetText(std::string value) { text = std::move(value); }
};

// MeshRenderer, Light, RenderSettings, TextLabel.
void RegisterRenderComponents(ComponentRegistry& registry);

}  // namespace engine
