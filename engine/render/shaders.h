#pragma once
// The renderer's shader bodies, one per program, in the GLSL subset shared by
// 3.30 core and ES 3.00 (see shader_source.h for the lines put in front).
#include <string_view>

namespace engine::shaders {

// Meshes of every shading model, drawn instanced (uMode picks the model).
extern const std::string_view kMeshVertex;
extern const std::string_view kMeshFragment;
// Depth only, for the shadow map.
extern const std::string_view kShadowVertex;
extern const std::string_view kShadowFragment;
extern const std::string_view kSkyVertex;
extern const std::string_view kSkyFragment;
extern const std::string_view kParticleVertex;
extern const std::string_view kParticleFragment;
// Distance-field text placed in the world (labels).
extern const std::string_view kLabelVertex;
extern const std::string_view kLabelFragment;
// Screen-space rectangles, shapes and text.
extern const std::string_view kUiVertex;
extern const std::string_view kUiFragment;
// The developer overlay.
extern const std::string_view kOverlayVertex;
extern const std::string_view kOverlayFragment;

// Mesh shading models, as uMode.
inline constexpr int kModeLit = 0;
inline constexpr int kModeUnlit = 1;
inline constexpr int kModeWater = 2;
inline constexpr int kModeOutline = 3;

}  // namespace engine::shaders
