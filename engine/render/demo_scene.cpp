#include "engine/render/demo_scene.h"

#include <array>
#include <cmath>
#include <string>

#include <fmt/format.h>
#include <glm/gtc/matrix_transform.hpp>

namespace engine {

namespace {

constexpr glm::vec4 kRed{0.96f, 0.22f, 0.24f, 1.0f};
constexpr glm::vec4 kYellow{1.0f, 0.84f, 0.12f, 1.0f};
constexpr glm::vec4 kGrass{0.42f, 0.84f, 0.30f, 1.0f};
constexpr glm::vec4 kSand{1.0f, 0.87f, 0.58f, 1.0f};
constexpr glm::vec4 kPurple{0.66f, 0.36f, 0.98f, 1.0f};
constexpr glm::vec4 kOrange{1.0f, 0.56f, 0.12f, 1.0f};
constexpr glm::vec4 kCyan{0.12f, 0.86f, 0.88f, 1.0f};
constexpr glm::vec4 kPink{1.0f, 0.42f, 0.70f, 1.0f};
constexpr glm::vec4 kWood{0.78f, 0.52f, 0.30f, 1.0f};

Material Water() {
  Material m;
  m.shading = Shading::Water;
  m.SetColor("_Color", {0.22f, 0.68f, 0.98f, 1.0f});
  m.SetColor("_DeepColor", {0.05f, 0.40f, 0.85f, 1.0f});
  m.SetColor("_FoamColor", {1.0f, 1.0f, 1.0f, 1.0f});
  m.SetFloat("_WaveScale", 0.45f);
  return m;
}

Material Outlined(glm::vec4 color) {
  Material m = MakeLitMaterial(color);
  m.SetColor("_OutlineColor", {0.16f, 0.10f, 0.22f, 1.0f});
  m.SetFloat("_OutlineWidth", 3.0f);
  return m;
}

glm::mat4 At(glm::vec3 position, float yawDegrees = 0.0f) {
  return glm::rotate(glm::translate(glm::mat4(1.0f), position), glm::radians(yawDegrees),
                     glm::vec3(0, 1, 0));
}

void DrawSea(Renderer& r) {
  MeshId sea = r.GetMesh({MeshKind::Plane, {600.0f, 0.0f, 600.0f}, 0.0f, 1});
  r.DrawMesh(sea, Water(), At({0.0f, -0.35f, 0.0f}), DrawFlags::ReceiveShadow);
}

void DrawIsland(Renderer& r, float radius) {
  MeshId sand = r.GetMesh({MeshKind::Cylinder, {radius * 2.0f + 0.8f, 0.6f, radius * 2.0f + 0.8f}});
  MeshId grass = r.GetMesh({MeshKind::Cylinder, {radius * 2.0f, 0.5f, radius * 2.0f}});
  r.DrawMesh(sand, MakeLitMaterial(kSand), At({0.0f, -0.3f, 0.0f}));
  r.DrawMesh(grass, MakeLitMaterial(kGrass), At({0.0f, -0.1f, 0.0f}));
}

}  // namespace

FrameParams DemoFrameParams(glm::ivec2 viewportSize, float time) {
  FrameParams params;
  params.viewportSize = viewportSize;
  params.camera = CameraParams::LookAt({0.0f, 7.0f, -15.5f}, {0.0f, 1.6f, 1.0f});
  params.camera.fieldOfView = 50.0f;
  params.time = time;
  params.deltaTime = 1.0f / 60.0f;
  return params;
}

glm::vec3 DemoLabelPosition() {
  return {0.0f, 2.35f, -3.2f};
}

std::vector<DemoProbe> DemoProbes() {
  return {
      {"red box", {-2.2f, 1.0f, -1.6f}, ProbeColor::Red},
      {"yellow sphere", {2.2f, 0.95f, -1.8f}, ProbeColor::Yellow},
      {"grass", {-3.0f, 0.15f, -3.4f}, ProbeColor::Green},
      {"purple capsule", {0.0f, 2.2f, 1.1f}, ProbeColor::Purple},
      {"sea", {-3.0f, -0.35f, 16.0f}, ProbeColor::Sea},
      {"sky", {0.0f, 30.0f, 400.0f}, ProbeColor::Sky},
  };
}

void DrawDemoScene(Renderer& r, glm::ivec2 viewportSize, float time) {
  r.BeginFrame(DemoFrameParams(viewportSize, time));
  DrawSea(r);
  DrawIsland(r, 5.2f);

  MeshId box = r.GetMesh({MeshKind::RoundedBox, {1.5f, 1.5f, 1.5f}, 0.18f});
  MeshId sphere = r.GetMesh({MeshKind::Sphere, {1.5f, 1.5f, 1.5f}});
  MeshId capsule = r.GetMesh({MeshKind::Capsule, {1.1f, 2.2f, 1.1f}});
  MeshId cone = r.GetMesh({MeshKind::Cone, {1.2f, 1.6f, 1.2f}});
  MeshId torus = r.GetMesh({MeshKind::Torus, {1.5f, 0.0f, 1.5f}, 0.22f});
  MeshId block = r.GetMesh({MeshKind::RoundedBox, {2.2f, 0.8f, 1.2f}, 0.12f});

  r.DrawMesh(box, Outlined(kRed), At({-2.2f, 0.9f, -0.9f}, 20.0f),
             DrawFlags::Default | DrawFlags::Outline);
  r.DrawMesh(sphere, Outlined(kYellow), At({2.2f, 0.95f, -1.0f}),
             DrawFlags::Default | DrawFlags::Outline);
  r.DrawMesh(capsule, Outlined(kPurple), At({0.0f, 1.3f, 1.6f}),
             DrawFlags::Default | DrawFlags::Outline);
  r.DrawMesh(cone, MakeLitMaterial(kOrange), At({-3.0f, 0.95f, 2.2f}));
  r.DrawMesh(torus, MakeLitMaterial(kCyan),
             glm::rotate(At({3.0f, 1.0f, 2.0f}), glm::radians(70.0f), glm::vec3(1, 0, 0)));
  r.DrawMesh(block, Outlined(kPink), At({0.0f, 0.55f, -3.2f}),
             DrawFlags::Default | DrawFlags::Outline);

  LabelDef label;
  label.text = kDemoLabel;
  label.position = DemoLabelPosition();
  label.size = 1.3f;
  label.outlineColor = {0.35f, 0.10f, 0.30f, 1.0f};
  label.outlineWidth = 0.1f;
  r.DrawLabel(label);

  std::array<Particle, 24> sparkles;
  for (size_t i = 0; i < sparkles.size(); ++i) {
    float a = float(i) / float(sparkles.size()) * 6.2831853f + time;
    sparkles[i].position = {2.2f + std::cos(a) * 1.3f, 1.1f + std::sin(a * 2.0f) * 0.4f,
                            -1.0f + std::sin(a) * 1.3f};
    sparkles[i].size = 0.22f;
    sparkles[i].color = {1.0f, 0.95f, 0.5f, 0.9f};
  }
  r.DrawParticles(sparkles, {ParticleBlend::Additive, ParticleShape::SoftDisc});

  // UI: a white panel with the title and a progress bar, plus a round gauge.
  UiQuad panel;
  panel.rect = kDemoPanelRect;
  panel.color = {1.0f, 1.0f, 1.0f, 0.94f};
  panel.cornerRadius = 48.0f;
  r.DrawUiRect(panel);
  TextStyle title;
  title.size = 92.0f;
  title.color = {0.16f, 0.12f, 0.30f, 1.0f};
  r.DrawUiText(kDemoTitle, kDemoTitleRect, title);
  UiQuad track;
  track.rect = kDemoBarRect;
  track.color = {0.85f, 0.85f, 0.92f, 1.0f};
  track.cornerRadius = 35.0f;
  r.DrawUiRect(track);
  UiQuad bar = track;
  bar.color = {0.35f, 0.80f, 0.30f, 1.0f};
  bar.fill = {FillMethod::Horizontal, 0, 0.65f};
  r.DrawUiRect(bar);
  UiQuad gauge;
  gauge.rect = {810.0f, 1560.0f, 130.0f, 130.0f};
  gauge.color = {1.0f, 0.70f, 0.10f, 1.0f};
  gauge.cornerRadius = 65.0f;
  gauge.fill = {FillMethod::Radial360, 2, 0.7f, true};
  r.DrawUiRect(gauge);
  r.EndFrame();
}

void DrawBenchScene(Renderer& r, glm::ivec2 viewportSize, float time, int objectCount) {
  FrameParams params = DemoFrameParams(viewportSize, time);
  params.camera = CameraParams::LookAt({0.0f, 16.0f, -22.0f}, {0.0f, 0.0f, 4.0f});
  r.BeginFrame(params);
  DrawSea(r);
  DrawIsland(r, 11.0f);

  const std::array<MeshDesc, 8> kinds = {{
      {MeshKind::Box, {0.8f, 0.8f, 0.8f}},
      {MeshKind::RoundedBox, {0.8f, 0.8f, 0.8f}, 0.12f},
      {MeshKind::Sphere, {0.8f, 0.8f, 0.8f}},
      {MeshKind::Capsule, {0.5f, 1.0f, 0.5f}},
      {MeshKind::Cylinder, {0.7f, 0.8f, 0.7f}},
      {MeshKind::Cone, {0.7f, 0.9f, 0.7f}},
      {MeshKind::Torus, {0.8f, 0.0f, 0.8f}, 0.12f},
      {MeshKind::RoundedBox, {1.6f, 0.3f, 0.5f}, 0.08f},
  }};
  const std::array<glm::vec4, 7> colors = {kRed, kYellow, kPurple, kOrange, kCyan, kPink, kWood};
  std::array<MeshId, 8> meshes;
  for (size_t i = 0; i < kinds.size(); ++i) meshes[i] = r.GetMesh(kinds[i]);
  int side = int(std::ceil(std::sqrt(float(objectCount))));
  for (int i = 0; i < objectCount; ++i) {
    int gx = i % side, gz = i / side;
    glm::vec3 p(-10.0f + 20.0f * float(gx) / float(std::max(side - 1, 1)), 0.55f,
                14.0f - 22.0f * float(gz) / float(std::max(side - 1, 1)));
    Material m = Outlined(colors[size_t(i) % colors.size()]);
    DrawFlags flags = DrawFlags::Default;
    if (i % 10 == 0) flags = flags | DrawFlags::Outline;
    r.DrawMesh(meshes[size_t(i) % meshes.size()], m, At(p, float(i * 37 % 360)), flags);
  }
  for (int i = 0; i < 6; ++i) {
    // Formatted rather than "x" + std::string, on which GCC 12 at -O3 warns
    // falsely (-Wrestrict). The label only views its text: keep it alive.
    const std::string text = fmt::format("x{}", i + 1);
    LabelDef label;
    label.text = text;
    label.position = {-7.5f + 3.0f * float(i), 2.0f, -9.0f};
    label.size = 1.0f;
    r.DrawLabel(label);
  }
  std::vector<Particle> particles(300);
  for (size_t i = 0; i < particles.size(); ++i) {
    float a = float(i) * 0.37f + time;
    particles[i] = {{std::cos(a) * 8.0f, 1.0f + float(i % 7) * 0.3f, std::sin(a) * 8.0f},
                    0.25f,
                    {1.0f, 0.9f, 0.4f, 0.8f}};
  }
  r.DrawParticles(particles);

  // A full game screen: top bar, coin counter, level progress, buttons.
  UiQuad bar;
  bar.rect = {0.0f, 0.0f, 1080.0f, 180.0f};
  bar.color = {0.10f, 0.12f, 0.25f, 0.55f};
  r.DrawUiRect(bar);
  TextStyle big;
  big.size = 70.0f;
  big.outlineWidth = 0.08f;
  r.DrawUiText("LEVEL 12", {340.0f, 40.0f, 400.0f, 100.0f}, big);
  for (int i = 0; i < 5; ++i) {
    UiQuad dot;
    dot.rect = {290.0f + float(i) * 110.0f, 150.0f, 60.0f, 60.0f};
    dot.color = i < 3 ? glm::vec4(0.3f, 0.85f, 0.35f, 1.0f) : glm::vec4(0.8f, 0.8f, 0.85f, 1.0f);
    dot.cornerRadius = 30.0f;
    r.DrawUiRect(dot);
  }
  UiQuad coins;
  coins.rect = {760.0f, 40.0f, 280.0f, 90.0f};
  coins.color = {0.0f, 0.0f, 0.0f, 0.35f};
  coins.cornerRadius = 45.0f;
  r.DrawUiRect(coins);
  TextStyle coinText = big;
  coinText.size = 56.0f;
  r.DrawUiText("1,250", coins.rect, coinText);
  for (int i = 0; i < 3; ++i) {
    UiQuad button;
    button.rect = {90.0f + float(i) * 320.0f, 1650.0f, 260.0f, 150.0f};
    button.color = i == 1 ? kYellow : glm::vec4(0.25f, 0.55f, 0.98f, 1.0f);
    button.cornerRadius = 40.0f;
    r.DrawUiRect(button);
    r.DrawUiText(i == 1 ? "开始" : (i == 0 ? "Shop" : "Skins"), button.rect, coinText);
  }
  UiQuad gauge;
  gauge.rect = {440.0f, 1400.0f, 200.0f, 200.0f};
  gauge.color = {1.0f, 0.5f, 0.2f, 1.0f};
  gauge.cornerRadius = 100.0f;
  gauge.fill = {FillMethod::Radial360, 2, 0.4f + 0.3f * std::sin(time), true};
  r.DrawUiRect(gauge);
  TextStyle hint;
  hint.size = 44.0f;
  hint.color = {1.0f, 1.0f, 1.0f, 0.95f};
  hint.outlineWidth = 0.1f;
  r.DrawUiText("Swipe to move, tap to punch. Eat food to grow and evolve!",
               {140.0f, 1240.0f, 800.0f, 140.0f}, hint);
  r.EndFrame();
}

}  // namespace engine
