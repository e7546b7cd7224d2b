// The 3D part of a frame: shadow map, instanced mesh batches, outlines, sky,
// transparent meshes, particles and world labels.
#include <algorithm>
#include <cmath>
#include <tuple>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>

#include "engine/render/renderer_impl.h"
#include "engine/render/shaders.h"

namespace engine {

namespace {

// Draws can share one instanced call only when all three values match: the mesh picks the vertex
// array, the mode is a uniform and sidedness is GL culling state, none of which can change between
// instances. The tuple serves both as sort order and as equality test, so sorting by it puts
// mergeable draws side by side.
auto BatchKey(const MeshDraw& d) {
  return std::make_tuple(d.mesh, d.mode, d.doubleSided);
}

// Appends the draws' instances and cuts them into runs of equal key.
// `useShadowMesh` draws each run with the meshes' shadow proxies.
template <class KeyFn>
void AppendBatches(const std::vector<const MeshDraw*>& list, KeyFn key,
                   std::vector<InstanceData>& instances, std::vector<Batch>& batches,
                   bool useShadowMesh = false) {
  // Only neighbours are compared, so a list not sorted by the same key still draws correctly, just
  // in more batches. Keys A A B A give runs of 2, 1 and 1, starting at 0, 2 and 3 in an empty
  // instance array.
  const MeshDraw* previous = nullptr;
  for (const MeshDraw* d : list) {
    if (previous != nullptr && key(*previous) == key(*d)) {
      ++batches.back().count;
    } else {
      uint32_t mesh = useShadowMesh ? d->shadowMesh : d->mesh;
      // `first` is the array's size before this draw is appended, so the push must stay below.
      // Successive calls share the array, which makes the index count from the start of the whole
      // array, not of this list.
      batches.push_back({mesh, d->mode, d->doubleSided, instances.size(), 1});
    }
    instances.push_back(d->instance);
    previous = d;
  }
}

// The direction towards the light; straight up when none is given.
glm::vec3 TowardsLight(const glm::vec3& direction) {
  // The given direction is the one the light travels in, hence the minus sign. The length test
  // keeps normalize from dividing by zero and handing NaN to the shader.
  return glm::length(direction) > 1e-6f ? -glm::normalize(direction) : glm::vec3(0, 1, 0);
}

// Sorts a pass's draws (in their given order) into its batches: the opaque
// ones by mesh, mode and sidedness, the outlined ones by mesh, the
// transparent ones far to near so blending composes correctly.
PassBatches BatchPass(const std::vector<const MeshDraw*>& draws,
                      std::vector<InstanceData>& instances) {
  std::vector<const MeshDraw*> opaque, outlined, transparent;
  for (const MeshDraw* d : draws) {
    if (d->transparent) {
      // A transparent draw goes into this list alone, so its outline flag adds no hull.
      transparent.push_back(d);
      continue;
    }
    opaque.push_back(d);
    // An outlined draw stays in the opaque list too: body and hull are separate batches, and its
    // instance data is stored once for each.
    if (d->outline) outlined.push_back(d);
  }
  auto byKey = [](const MeshDraw* a, const MeshDraw* b) { return BatchKey(*a) < BatchKey(*b); };
  std::stable_sort(opaque.begin(), opaque.end(), byKey);
  auto byMesh = [](const MeshDraw* a, const MeshDraw* b) { return a->mesh < b->mesh; };
  std::stable_sort(outlined.begin(), outlined.end(), byMesh);
  // Depth order wins over batching here: only draws that end up adjacent and share a key are
  // merged. Meshes 1, 2, 1 at depths 9, 5, 2 take three calls.
  std::stable_sort(
      transparent.begin(), transparent.end(),
      [](const MeshDraw* a, const MeshDraw* b) { return a->viewDepth > b->viewDepth; });
  PassBatches batches;
  AppendBatches(opaque, BatchKey, instances, batches.opaque);
  // The mesh alone is the key, because DrawBatches overrides both mode and sidedness for outlines.
  // Two draws of one mesh with different modes therefore share a hull batch.
  AppendBatches(
      outlined, [](const MeshDraw& d) { return d.mesh; }, instances, batches.outline);
  AppendBatches(transparent, BatchKey, instances, batches.transparent);
  return batches;
}

}  // namespace

// Relies on UploadInstances having stored the array that `batch.first` indexes. Mesh ids start at
// 1, so an id of 0 would read before the vector. The returned reference holds only until `meshes`
// is resized.
const GpuMesh& Renderer::Impl::DrawInstanced(const Batch& batch) {
  const GpuMesh& mesh = meshes[batch.mesh - 1];
  glBindVertexArray(mesh.vao.Id());
  // Attribute pointers are recorded in the bound vertex array, so the mesh's array must be bound
  // before this call.
  BindInstances(batch.first);
  glDrawElementsInstanced(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr,
                          GLsizei(batch.count));
  CountDraw();
  return mesh;
}

// Replaces the buffer's whole contents. The scene and each UI model view index only their own
// upload, so a pass has to finish drawing before the next one uploads.
void Renderer::Impl::UploadInstances(const std::vector<InstanceData>& instances) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.Id());
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(instances.size() * sizeof(InstanceData)),
               instances.data(), GL_STREAM_DRAW);
}

void Renderer::Impl::BeginMeshPass(GLbitfield clearBits, bool mirrored) {
  // glClear obeys the depth mask, so with writes still off from a blended pass the depth clear
  // would do nothing.
  glDepthMask(GL_TRUE);
  glClear(clearBits);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_BLEND);
  glCullFace(GL_BACK);
  // A mirrored view reverses the winding on screen; without the swap, culling would remove the
  // sides that face the camera. Both callers go back to GL_CCW when they are done.
  glFrontFace(mirrored ? GL_CW : GL_CCW);
}

// Sets only what the scene and the UI model views share. Uniforms keep their values between
// passes, so each caller must set the shadow and fog ones itself, or it would draw with those of
// the pass before.
void Renderer::Impl::UseMeshProgram(const glm::mat4& viewProj, glm::vec2 viewport,
                                    const CameraParams& camera, const LightParams& light) {
  meshProgram.Use();
  meshProgram.Set("uViewProj", viewProj);
  meshProgram.Set("uViewport", viewport);
  meshProgram.Set("uCameraPos", camera.Position());
  meshProgram.Set("uLightDir", TowardsLight(light.direction));
  meshProgram.Set("uLightColor", light.color * light.intensity);
  meshProgram.Set("uAmbientSky", light.ambientSky);
  meshProgram.Set("uAmbientGround", light.ambientGround);
  meshProgram.Set("uTime", frame.time);
}

void Renderer::Impl::DrawOpaqueAndOutlines(const PassBatches& batches) {
  DrawBatches(batches.opaque, -1, stats.meshDrawCalls);
  if (!batches.outline.empty()) {
    // With front faces culled only the far side of each hull is left. The depth test hides it
    // behind the body drawn just before, so what shows is the rim beyond the body's edge.
    glCullFace(GL_FRONT);
    DrawBatches(batches.outline, shaders::kModeOutline, stats.meshDrawCalls);
    glCullFace(GL_BACK);
  }
}

void Renderer::Impl::BeginBlendedDraws() {
  glEnable(GL_BLEND);
  // Alpha has its own source factor of one, so that an opaque target stays opaque: drawing alpha
  // 0.5 over 1.0 gives 0.5 + 1.0 * 0.5 = 1.0, where the colour factors would give 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  // A transparent surface must not hide what is blended after it. The depth test stays on, so
  // opaque meshes still cover these draws; callers have to turn writes back on afterwards.
  glDepthMask(GL_FALSE);
}

void Renderer::Impl::BindInstances(size_t firstInstance) {
  glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer.Id());
  // The instanced call used here has no argument for a first instance, so the run's start goes
  // into the attribute offsets. InstanceData is 128 bytes, eight vec4s: for instance 3 the base is
  // 384, and location 8, the colour after the four matrix columns, reads from 384 + 64 = 448.
  size_t base = firstInstance * sizeof(InstanceData);
  for (GLuint i = 0; i < 8; ++i) {
    glEnableVertexAttribArray(4 + i);
    glVertexAttribPointer(4 + i, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                          reinterpret_cast<const void*>(base + i * sizeof(glm::vec4)));
  }
}

// Needs the mesh program in use. A negative `modeOverride` keeps each batch's own mode. Culling is
// left as the last batch needed it, so a double-sided one leaves it off for whatever follows.
void Renderer::Impl::DrawBatches(const std::vector<Batch>& batches, int modeOverride,
                                 int& counter) {
  // Starting both at -1 makes the first batch set its state whatever earlier draws left behind;
  // after that GL is touched only on a change.
  int currentMode = -1;
  int cullState = -1;
  for (const Batch& b : batches) {
    int mode = modeOverride >= 0 ? modeOverride : b.mode;
    if (mode != currentMode) {
      meshProgram.Set("uMode", mode);
      currentMode = mode;
    }
    // Outlines are always drawn from the back faces of their hull.
    int cull = modeOverride == shaders::kModeOutline ? 1 : (b.doubleSided ? 0 : 1);
    if (cull != cullState) {
      if (cull != 0) {
        glEnable(GL_CULL_FACE);
      } else {
        glDisable(GL_CULL_FACE);
      }
      cullState = cull;
    }
    const GpuMesh& mesh = DrawInstanced(b);
    ++counter;
    // A mesh of 36 indices drawn 10 times adds 12 * 10 = 120. Shadow draws bypass this function
    // and are not part of the triangle count.
    stats.triangles += int(mesh.indexCount / 3) * int(b.count);
  }
}

glm::mat4 Renderer::Impl::ShadowViewProjection() const {
  const LightParams& light = frame.light;
  // The lower limit keeps the box and its texel size above zero, as the snapping below divides by
  // the latter.
  float distance = std::max(light.shadowDistance, 1.0f);
  glm::vec3 focus;
  if (light.shadowFocus) {
    focus = *light.shadowFocus;
  } else {
    // Where the camera's gaze meets the ground, or a point ahead of it.
    glm::vec3 eye = frame.camera.Position(), forward = frame.camera.Forward();
    float t = distance * 0.5f;
    // The ground is the plane y = 0: an eye at height 10 looking along y = -0.5 meets it 10 / 0.5
    // = 20 units ahead. A nearly level or rising gaze keeps the half distance, which avoids
    // dividing by almost zero, and an eye below ground clamps to 0.
    if (forward.y < -0.05f) t = std::clamp(-eye.y / forward.y, 0.0f, distance);
    focus = eye + forward * t;
  }
  glm::vec3 dir =
      glm::length(light.direction) > 1e-6f ? glm::normalize(light.direction) : glm::vec3(0, -1, 0);
  // lookAt needs an up vector that is not parallel to the view direction; a light straight
  // overhead would otherwise give a degenerate matrix.
  glm::vec3 up = std::abs(dir.y) > 0.99f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
  // The view looks from the origin, not from the focus, so it depends on the light's direction
  // alone. Camera movement then enters only through the box's position, where it can be snapped.
  glm::mat4 lightView = glm::lookAt(glm::vec3(0.0f), dir, up);
  // Snap the focus to whole texels so shadow edges do not crawl as the
  // camera moves.
  glm::vec3 f = glm::vec3(lightView * glm::vec4(focus, 1.0f));
  float half = distance * 0.5f;
  float texel = 2.0f * half / float(std::max(shadowSize, 1));
  // With a distance of 40 and a 2000 texel map, a texel is 0.02 units, and x = 1.237 snaps down to
  // 61 * 0.02 = 1.22. Movement within one texel leaves the box where it is.
  f.x = std::floor(f.x / texel) * texel;
  f.y = std::floor(f.y / texel) * texel;
  float depth = distance * 2.0f;
  // View space looks down negative z, so the focus lies at distance -f.z. The box reaches twice
  // the shadow distance to either side of it, which takes in casters standing between the light
  // and the focus.
  glm::mat4 lightProj =
      glm::ortho(f.x - half, f.x + half, f.y - half, f.y + half, -f.z - depth, -f.z + depth);
  return lightProj * lightView;
}

// Leaves its own framebuffer and viewport bound and culling off; DrawScene binds the scene's
// target right afterwards.
void Renderer::Impl::RenderShadows(const std::vector<Batch>& batches,
                                   const glm::mat4& lightViewProj) {
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo.Id());
  glViewport(0, 0, shadowSize, shadowSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  // Both sides of each triangle cast, so open meshes throw a full shadow and winding does not
  // matter.
  glDisable(GL_CULL_FACE);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // Pushes the stored depth away from the light so that lit surfaces do not shadow themselves. It
  // has to be disabled at the end, or later filled triangles would be shifted as well.
  glPolygonOffset(1.5f, 3.0f);
  shadowProgram.Use();
  shadowProgram.Set("uLightViewProj", lightViewProj);
  for (const Batch& b : batches) {
    DrawInstanced(b);
    ++stats.shadowDrawCalls;
  }
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void Renderer::Impl::DrawScene() {
  // Sort the frame's meshes into the passes' batches.
  std::vector<const MeshDraw*> visible, casters;
  for (const MeshDraw& d : draws) {
    // Casters are taken whether or not they are in view, because a mesh beyond the screen's edge
    // can still throw its shadow into the picture.
    if (d.castShadow) casters.push_back(&d);
    if (d.visible) visible.push_back(&d);
  }
  // Sorted by proxy rather than by mesh, so different meshes that share a shadow proxy merge into
  // one run.
  std::stable_sort(casters.begin(), casters.end(), [](const MeshDraw* a, const MeshDraw* b) {
    return a->shadowMesh < b->shadowMesh;
  });

  std::vector<InstanceData> instances;
  // Allows for one entry in the visible pass and one as a caster. An outlined mesh needs a third,
  // in which case the vector may simply grow.
  instances.reserve(draws.size() * 2);
  const PassBatches batches = BatchPass(visible, instances);
  std::vector<Batch> shadowBatches;
  bool shadows = def.shadowMapSize > 0 && !casters.empty();
  if (shadows) {
    AppendBatches(
        casters, [](const MeshDraw& d) { return d.shadowMesh; }, instances, shadowBatches, true);
  }
  // One upload serves the shadow map and the scene, so the shadow batches must be appended before
  // it and nothing may upload again until the transparent meshes are drawn.
  UploadInstances(instances);

  EnsureShadowMap();
  glm::mat4 lightViewProj = ShadowViewProjection();
  if (shadows && shadowFbo) RenderShadows(shadowBatches, lightViewProj);

  glBindFramebuffer(GL_FRAMEBUFFER, samples > 0 ? msaaFbo.Id() : resolveFbo.Id());
  glViewport(0, 0, targetSize.x, targetSize.y);
  glm::vec4 horizon = frame.sky.horizonColor;
  glClearColor(horizon.r, horizon.g, horizon.b, 1.0f);
  BeginMeshPass(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT, mirroredView);

  const LightParams& light = frame.light;
  // Takes clip space from -1..1 to the 0..1 of texture coordinates and depth. The scale applies
  // first: -1 becomes -0.5, then 0.
  const glm::mat4 bias = glm::translate(glm::mat4(1.0f), glm::vec3(0.5f)) *
                         glm::scale(glm::mat4(1.0f), glm::vec3(0.5f));
  UseMeshProgram(viewProjection, glm::vec2(targetSize), frame.camera, light);
  meshProgram.Set("uShadowMatrix", bias * lightViewProj);
  // Without casters RenderShadows is skipped and the map may still hold an older frame's depth, so
  // the strength goes to 0 as well.
  meshProgram.Set("uShadowStrength", shadows && shadowFbo ? light.shadowStrength : 0.0f);
  meshProgram.Set("uShadowTexel", 1.0f / float(std::max(shadowSize, 1)));
  // The map spans shadowDistance; the lookup's offset is counted in its texels.
  meshProgram.Set("uShadowNormalOffset",
                  1.5f * std::max(light.shadowDistance, 1.0f) / float(std::max(shadowSize, 1)));
  meshProgram.Set("uFogColor", glm::vec3(horizon));
  meshProgram.Set("uFogRange", glm::vec2(frame.sky.fogStart, frame.sky.fogEnd));
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, shadowTexture.Id());
  // Unit 0 becomes active again so that later binds which do not choose a unit leave the shadow
  // map in place.
  glActiveTexture(GL_TEXTURE0);

  DrawOpaqueAndOutlines(batches);
  glEnable(GL_CULL_FACE);
  // Coming after the opaque meshes, the sky is rejected by the depth test where they cover it. It
  // must come before the blended draws, which need it as their background.
  DrawSky();

  BeginBlendedDraws();
  if (!batches.transparent.empty()) {
    // DrawSky switched programs. The uniforms set above still hold, so making the mesh program
    // current is enough.
    meshProgram.Use();
    DrawBatches(batches.transparent, -1, stats.meshDrawCalls);
  }
  glEnable(GL_CULL_FACE);
  DrawParticleSets(particles, viewProjection, frame.camera);
  DrawLabels();
  glDepthMask(GL_TRUE);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
}

void Renderer::Impl::DrawSky() {
  skyProgram.Use();
  skyProgram.Set("uInvViewProj", glm::inverse(viewProjection));
  skyProgram.Set("uTop", glm::vec3(frame.sky.topColor));
  skyProgram.Set("uHorizon", glm::vec3(frame.sky.horizonColor));
  skyProgram.Set("uBottom", glm::vec3(frame.sky.bottomColor));
  skyProgram.Set("uLightDir", TowardsLight(frame.light.direction));
  skyProgram.Set("uLightColor", frame.light.color);
  // Lets the sky pass where its depth equals the cleared value, which GL_LESS would reject.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  // The triangle is drawn without vertex buffers, yet a core profile still requires some vertex
  // array to be bound.
  glBindVertexArray(emptyVao.Id());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  CountDraw();
  glDepthFunc(GL_LESS);
  glDepthMask(GL_TRUE);
}

// Expects BeginBlendedDraws to have run. Sets and the particles in them are drawn in the order
// given, without sorting by depth.
void Renderer::Impl::DrawParticleSets(
    const std::vector<std::pair<ParticleStyle, std::vector<Particle>>>& sets,
    const glm::mat4& viewProj, const CameraParams& camera) {
  bool any =
      std::any_of(sets.begin(), sets.end(), [](const auto& set) { return !set.second.empty(); });
  if (!any) return;
  particleProgram.Use();
  particleProgram.Set("uViewProj", viewProj);
  particleProgram.Set("uRight", camera.Right());
  particleProgram.Set("uUp", camera.Up());
  glDisable(GL_CULL_FACE);
  glBindVertexArray(particleVao.Id());
  glBindBuffer(GL_ARRAY_BUFFER, particleBuffer.Id());
  for (const auto& [style, list] : sets) {
    if (list.empty()) continue;
    // Refilling the same buffer object keeps the vertex array's attribute pointers valid, so one
    // binding serves all the sets.
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(list.size() * sizeof(Particle)), list.data(),
                 GL_STREAM_DRAW);
    if (style.blend == ParticleBlend::Additive) {
      // Adds light scaled by alpha and keeps the target's alpha: 0.8 at alpha 0.5 over 0.3 gives
      // 0.7.
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
    } else {
      glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    particleProgram.Set("uShape", style.shape == ParticleShape::Square ? 1 : 0);
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, GLsizei(list.size()));
    CountDraw();
    ++stats.meshDrawCalls;
  }
  // The last set may have been additive, and the labels that follow in DrawScene need ordinary
  // alpha blending.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_CULL_FACE);
}

// Turns the text into world space triangles at once, using the current frame's camera for fade and
// facing, so the frame's parameters must be set before labels are added.
void Renderer::Impl::AddLabel(const LabelDef& label) {
  if (label.text.empty() || label.size <= 0.0f) return;
  TextLayoutParams params;
  params.size = label.size;
  params.align = TextAlign::Center;
  const float shown = LabelFade(glm::distance(label.position, frame.camera.Position()),
                                label.fadeStartDistance, label.fadeEndDistance);
  if (shown <= 0.0f) return;
  glm::vec4 color = label.color, outlineColor = label.outlineColor;
  color.a *= shown;
  outlineColor.a *= shown;
  TextLayout layout = fonts.Layout(label.text, params);
  glm::vec3 right = frame.camera.Right(), up = frame.camera.Up();
  if (label.plane) {
    right = label.plane->right;
    up = label.plane->up;
  }
  // This is the block's top left corner, as layout y runs down while `up` points up. A 4 by 1 text
  // centred on the world origin starts at (-2, 0.5), and its layout point (4, 1) lands on (2,
  // -0.5).
  glm::vec3 origin = label.position - right * (layout.size.x * 0.5f) + up * (layout.size.y * 0.5f);
  float outline = fonts.SdfOutlineWidth(label.outlineWidth);
  std::vector<LabelVertex>& out = label.alwaysOnTop ? labelsOnTop : labels;
  for (const GlyphQuad& q : layout.quads) {
    auto corner = [&](float x, float y, float u, float v) {
      out.push_back({origin + right * x - up * y, {u, v}, color, outlineColor, outline});
    };
    corner(q.min.x, q.max.y, q.uvMin.x, q.uvMax.y);
    corner(q.max.x, q.max.y, q.uvMax.x, q.uvMax.y);
    corner(q.max.x, q.min.y, q.uvMax.x, q.uvMin.y);
    corner(q.min.x, q.max.y, q.uvMin.x, q.uvMax.y);
    corner(q.max.x, q.min.y, q.uvMax.x, q.uvMin.y);
    corner(q.min.x, q.min.y, q.uvMin.x, q.uvMin.y);
  }
}

void Renderer::Impl::DrawLabels() {
  if (labels.empty() && labelsOnTop.empty()) return;
  UploadAtlas();  // labels may have brought new glyphs
  // One buffer holds both kinds, depth-tested labels first. With 12 and 6 vertices the draws cover
  // 0 to 11 and 12 to 17.
  std::vector<LabelVertex> all = labels;
  all.insert(all.end(), labelsOnTop.begin(), labelsOnTop.end());
  labelProgram.Use();
  labelProgram.Set("uViewProj", viewProjection);
  glActiveTexture(GL_TEXTURE2);
  glBindTexture(GL_TEXTURE_2D, atlasTexture.Id());
  glActiveTexture(GL_TEXTURE0);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(labelVao.Id());
  glBindBuffer(GL_ARRAY_BUFFER, labelBuffer.Id());
  glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(all.size() * sizeof(LabelVertex)), all.data(),
               GL_STREAM_DRAW);
  if (!labels.empty()) {
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(labels.size()));
    CountDraw();
    ++stats.meshDrawCalls;
  }
  if (!labelsOnTop.empty()) {
    // These go last and without the depth test, so they cover both the scene and the other labels.
    glDisable(GL_DEPTH_TEST);
    glDrawArrays(GL_TRIANGLES, GLsizei(labels.size()), GLsizei(labelsOnTop.size()));
    CountDraw();
    ++stats.meshDrawCalls;
    glEnable(GL_DEPTH_TEST);
  }
  glEnable(GL_CULL_FACE);
}

}  // namespace engine

namespace engine {

namespace {

// The part of `a` inside `b`; empty (zero sized) when they do not meet.
PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
  // {0, 0, 100, 50} and {80, 10, 40, 100} meet in {80, 10, 20, 40}. Sizes are held at 0 or more
  // because glScissor rejects negative ones.
  const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  const int x1 = std::min(a.x + a.width, b.x + b.width);
  const int y1 = std::min(a.y + a.height, b.y + b.height);
  return {x0, y0, std::max(x1 - x0, 0), std::max(y1 - y0, 0)};
}

}  // namespace

void Renderer::Impl::DrawUiModel(const UiModelPass& pass) {
  if ((pass.draws.empty() && pass.particles.empty()) || pass.rect.width <= 0 ||
      pass.rect.height <= 0)
    return;
  // Only the scissor is cut to the screen and the clip. The viewport keeps the full rectangle, so
  // a partly hidden model is cropped instead of squeezed.
  PixelRect scissorRect = Intersect(pass.rect, {0, 0, targetSize.x, targetSize.y});
  if (pass.clip) scissorRect = Intersect(scissorRect, *pass.clip);
  if (scissorRect.width <= 0 || scissorRect.height <= 0) return;

  std::vector<const MeshDraw*> all;
  all.reserve(pass.draws.size());
  for (const MeshDraw& d : pass.draws) all.push_back(&d);
  std::vector<InstanceData> instances;
  const PassBatches batches = BatchPass(all, instances);
  // Outline widths are given for the whole screen's height; the shader
  // measures them against the viewport, which is the view's rectangle here.
  const float outlineScale = float(targetSize.y) / float(pass.rect.height);
  // A target 1080 pixels high with a view of 270 gives a factor of 4. Only the copies made for
  // this upload change, not the pass's draws.
  for (InstanceData& instance : instances) instance.params.x *= outlineScale;
  UploadInstances(instances);

  // GL counts rows from the bottom.
  glViewport(pass.rect.x, targetSize.y - (pass.rect.y + pass.rect.height), pass.rect.width,
             pass.rect.height);
  // glClear ignores the viewport but obeys the scissor, so this must precede BeginMeshPass to
  // confine the depth clear to the view. Colour is not cleared, which keeps what was drawn
  // beneath.
  glEnable(GL_SCISSOR_TEST);
  // On a 1080 row target, a rectangle 200 high at y 100 starts at GL row 1080 - 300 = 780.
  glScissor(scissorRect.x, targetSize.y - (scissorRect.y + scissorRect.height), scissorRect.width,
            scissorRect.height);
  BeginMeshPass(GL_DEPTH_BUFFER_BIT, pass.mirrored);

  UseMeshProgram(pass.viewProjection, glm::vec2(pass.rect.width, pass.rect.height), pass.camera,
                 pass.light);
  meshProgram.Set("uShadowMatrix", glm::mat4(1.0f));
  // The shadow map was rendered for the scene, not for these models, so it must not darken them.
  meshProgram.Set("uShadowStrength", 0.0f);
  meshProgram.Set("uFogColor", glm::vec3(1.0f));
  meshProgram.Set("uFogRange", glm::vec2(1e6f, 2e6f));  // no fog in a preview

  DrawOpaqueAndOutlines(batches);
  BeginBlendedDraws();
  if (!batches.transparent.empty()) DrawBatches(batches.transparent, -1, stats.meshDrawCalls);
  DrawParticleSets(pass.particles, pass.viewProjection, pass.camera);
  glDepthMask(GL_TRUE);
  glFrontFace(GL_CCW);
  glDisable(GL_SCISSOR_TEST);
  glViewport(0, 0, targetSize.x, targetSize.y);
  glBindVertexArray(0);
}

}  // namespace engine
