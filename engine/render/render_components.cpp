/*
 * Links authored component values to what is drawn. Each Fields method hands its members to a
 * visitor under their template keys. MeshRenderer resolves its material on demand and keeps it,
 * while Light and RenderSettings copy their values into the frame's parameters. Those two write
 * different members of LightParams, so their Apply calls can run in either order.
 */
#include "engine/render/render_components.h"

#include "engine/core/engine.h"
#include "engine/core/game_object.h"

namespace engine {

void MeshRenderer::Fields(FieldVisitor& v) {
  // Only authored values are visited; the live material_ and its ownership flag stay out.
  v("mesh", mesh);
  v("size", size);
  v("radius", radius);
  v("segments", segments);
  v("material", material);
  v("shading", shading);
  v("color", color);
  v("emissionColor", emissionColor);
  v("outlineColor", outlineColor);
  v("outlineWidth", outlineWidth);
  v("outline", outline);
  v("castShadows", castShadows);
  v("receiveShadows", receiveShadows);
  v("doubleSided", doubleSided);
}

// Resolved once, then cached, so later edits to the inline fields do not reach a material already
// made. The result refers to the member itself: copy the pointer to keep this material past a
// SetSharedMaterial or GetMaterial call.
const std::shared_ptr<Material>& MeshRenderer::SharedMaterial() {
  if (material_) return material_;
  if (material) material_ = MaterialLibrary::Of(GetEngine()).Shared(material);
  if (!material_) {
    // No asset (or it failed to load): the inline values, this renderer's own.
    Material inline_;
    inline_.shading = shading;
    inline_.SetColor("_Color", color);
    inline_.SetColor("_EmissionColor", emissionColor);
    inline_.SetColor("_OutlineColor", outlineColor);
    inline_.SetFloat("_OutlineWidth", outlineWidth);
    material_ = std::make_shared<Material>(std::move(inline_));
  }
  return material_;
}

void MeshRenderer::SetSharedMaterial(std::shared_ptr<Material> shared) {
  material_ = std::move(shared);
  // Clearing the flag makes the next GetMaterial copy again instead of writing into the shared
  // material. Passing null makes SharedMaterial resolve the authored values anew.
  ownMaterial_ = false;
}

Material& MeshRenderer::GetMaterial() {
  if (!ownMaterial_) {
    // SharedMaterial runs first so there is something to copy, even before the first draw. Inline
    // materials are copied once too, as they never set the flag.
    material_ = std::make_shared<Material>(*SharedMaterial());
    ownMaterial_ = true;
  }
  return *material_;
}

void Light::Fields(FieldVisitor& v) {
  v("color", color);
  v("intensity", intensity);
  v("shadows", shadows);
  v("shadowStrength", shadowStrength);
  v("shadowDistance", shadowDistance);
}

void Light::Apply(LightParams& light) const {
  light.direction = GetTransform().Forward();
  light.color = color;
  light.intensity = intensity;
  // Switching shadows off is passed on as zero strength.
  light.shadowStrength = shadows ? shadowStrength : 0.0f;
  light.shadowDistance = shadowDistance;
}

void RenderSettings::Fields(FieldVisitor& v) {
  v("skyTopColor", skyTopColor);
  v("skyHorizonColor", skyHorizonColor);
  v("skyBottomColor", skyBottomColor);
  v("fogStart", fogStart);
  v("fogEnd", fogEnd);
  v("ambientSkyColor", ambientSkyColor);
  v("ambientGroundColor", ambientGroundColor);
}

void RenderSettings::SetSkyMaterial(const Material& sky) {
  // Tries "_TopColor", then the material's base colour, then keeps the present value.
  skyTopColor = sky.GetColor("_TopColor", sky.GetColor(sky.colorProperty, skyTopColor));
  skyHorizonColor = sky.GetColor("_HorizonColor", skyHorizonColor);
  skyBottomColor = sky.GetColor("_BottomColor", skyBottomColor);
}

void RenderSettings::Apply(SkyParams& sky, LightParams& light) const {
  sky.topColor = skyTopColor;
  sky.horizonColor = skyHorizonColor;
  sky.bottomColor = skyBottomColor;
  sky.fogStart = fogStart;
  sky.fogEnd = fogEnd;
  // The light takes no alpha, so the fourth component is dropped.
  light.ambientSky = glm::vec3(ambientSkyColor);
  light.ambientGround = glm::vec3(ambientGroundColor);
}

void TextLabel::Fields(FieldVisitor& v) {
  v("text", text);
  v("size", size);
  v("color", color);
  v("outlineColor", outlineColor);
  v("outlineWidth", outlineWidth);
  v("offset", offset);
  v("alwaysOnTop", alwaysOnTop);
  v("billboard", billboard);
  v("fadeStartDistance", fadeStartDistance);
  v("fadeEndDistance", fadeEndDistance);
}

void RegisterRenderComponents(ComponentRegistry& registry) {
  registry.Register<MeshRenderer>("MeshRenderer");
  registry.Register<Light>("Light");
  registry.Register<RenderSettings>("RenderSettings");
  registry.Register<TextLabel>("TextLabel");
}

}  // namespace engine
