// The render components without a GPU: authored fields, material assets and
// the sharing rules between renderers.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

#include "engine/assets/assets.h"
#include "engine/assets/templates.h"
#include "engine/core/engine.h"
#include "engine/render/material_asset.h"
#include "engine/render/render_components.h"

namespace engine {
namespace {

// Gives each test an engine with one scene, an asset loader and an empty folder to load from. A
// test first writes its JSON with Write, then loads a material or instantiates a template by a
// path relative to that folder and without the extension.
class RenderComponentsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and the test's name keep test runs that happen at the same time out of each
    // other's files.
    root = std::filesystem::path(::testing::TempDir()) /
           ("render-components-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // A process id can come round again, so leftovers under the same name are removed before the
    // folders are made.
    std::filesystem::remove_all(root);
    std::filesystem::create_directories(root / "materials");
    std::filesystem::create_directories(root / "templates");
    // Registration comes before any template is instantiated, because templates refer to component
    // types by name.
    RegisterRenderComponents(engine.Registry());
    engine.Scenes().CreateScene("Test");
    assets = std::make_unique<Assets>(root, engine.GetLog());
    RegisterRenderAssets(*assets);
  }
  void TearDown() override { std::filesystem::remove_all(root); }

  void Write(const std::string& path, const std::string& text) {
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything loads it. The folder must exist already, and SetUp makes just materials
    // and templates; a failed write is not reported.
    std::ofstream(root / path) << text;
  }

  // Declared first because capture and assets are both built on this engine's log; they are
  // destroyed before it.
  Engine engine{EngineDef{.logToConsole = false}};
  LogCapture capture{engine.GetLog()};
  std::filesystem::path root;
  std::unique_ptr<Assets> assets;
};

TEST_F(RenderComponentsTest, MaterialAssetBecomesOneSharedMaterial) {
  // colorProperty tells BaseColor which named colour to use, so the base colour here is read from
  // and written to Color_1FA96F15 instead of _Color.
  Write("materials/floor.json", R"({
    "shading": "Lit", "colorProperty": "Color_1FA96F15",
    "colors": [ { "name": "Color_1FA96F15", "value": [0.2, 0.8, 0.3, 1] } ],
    "floats": [ { "name": "_OutlineWidth", "value": 5 } ] })");
  auto& a = engine.CreateGameObject("A").AddComponent<MeshRenderer>();
  auto& b = engine.CreateGameObject("B").AddComponent<MeshRenderer>();
  AssetErrors errors;
  // Both renderers resolve the same path, and one error list collects the problems of both.
  for (MeshRenderer* r : {&a, &b}) {
    r->material.SetPath("materials/floor");
    ASSERT_TRUE(r->material.Resolve(*assets, errors));
  }
  EXPECT_TRUE(errors.empty());
  ASSERT_EQ(a.SharedMaterial(), b.SharedMaterial()) << "one live material per asset";
  EXPECT_EQ(a.SharedMaterial()->BaseColor(), glm::vec4(0.2f, 0.8f, 0.3f, 1.0f));
  EXPECT_EQ(a.SharedMaterial()->GetFloat("_OutlineWidth"), 5.0f);

  // Setting the content's own colour name recolours both (the floor's rule).
  a.SharedMaterial()->SetColor("Color_1FA96F15", {1, 0, 0, 1});
  EXPECT_EQ(b.SharedMaterial()->BaseColor(), glm::vec4(1, 0, 0, 1));

  // An instance is this renderer's alone.
  a.GetMaterial().SetBaseColor({0, 0, 1, 1});
  EXPECT_TRUE(a.HasOwnMaterial());
  EXPECT_EQ(a.SharedMaterial()->BaseColor(), glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(b.SharedMaterial()->BaseColor(), glm::vec4(1, 0, 0, 1));
  // The private material is not counted in the library, which still holds just the one loaded from
  // the file.
  EXPECT_EQ(MaterialLibrary::Of(engine).Count(), 1);
}

TEST_F(RenderComponentsTest, InlineMaterialComesFromTheAuthoredFields) {
  auto& r = engine.CreateGameObject("Box").AddComponent<MeshRenderer>();
  // No path is set on the material, so it is built from these fields. They are filled in before
  // the first SharedMaterial call; the test says nothing about changing them later.
  r.color = {1, 0.5f, 0, 1};
  r.emissionColor = {0.1f, 0.1f, 0.1f, 1};
  r.shading = Shading::Unlit;
  r.outlineWidth = 6.0f;
  const Material& m = *r.SharedMaterial();
  EXPECT_EQ(m.shading, Shading::Unlit);
  EXPECT_EQ(m.BaseColor(), glm::vec4(1, 0.5f, 0, 1));
  EXPECT_EQ(m.GetColor("_EmissionColor"), glm::vec4(0.1f, 0.1f, 0.1f, 1));
  EXPECT_EQ(m.GetFloat("_OutlineWidth"), 6.0f);
  auto& other = engine.CreateGameObject("Other").AddComponent<MeshRenderer>();
  EXPECT_NE(other.SharedMaterial(), r.SharedMaterial()) << "inline materials are not shared";
}

TEST_F(RenderComponentsTest, BrokenMaterialFilesNameTheFileAndField) {
  struct Case {
    const char* name;
    const char* json;
    const char* expected;  // in the error text
  };
  // The case name doubles as the file name, so it has to be unique and usable as one. A repeated
  // name is reported at its second entry, hence index 1 in the first case.
  const Case cases[] = {
      {"twice", R"({"colors": [{"name": "_Color", "value": [1,1,1,1]},
                               {"name": "_Color", "value": [0,0,0,1]}]})",
       "colors[1].name"},
      {"nameless", R"({"floats": [{"name": "", "value": 1}]})", "floats[0].name"},
      {"shading", R"({"shading": "Glossy"})", "shading"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string path = std::string("materials/") + c.name;
    Write(path + ".json", c.json);
    AssetErrors errors;
    const MaterialAsset* asset = assets->Load<MaterialAsset>(path, errors);
    ASSERT_NE(asset, nullptr) << "a bad field still gives a record with defaults";
    ASSERT_FALSE(errors.empty());
    bool named = false;
    // One single error must name both the file and the field; the field may appear in its JSON
    // path or in its message.
    for (const AssetError& e : errors)
      named |= e.file.find(c.name) != std::string::npos &&
               (e.jsonPath.find(c.expected) != std::string::npos ||
                e.message.find(c.expected) != std::string::npos);
    EXPECT_TRUE(named) << errors.front().file << " " << errors.front().jsonPath << ": "
                       << errors.front().message;
  }
}

TEST_F(RenderComponentsTest, TemplatesAuthorRenderersLightsAndLabels) {
  // The water material has to be on disk before the template is instantiated, because the Sea
  // child refers to it.
  Write("materials/water.json", R"({"shading": "Water"})");
  Write("templates/block.json", R"({
    "name": "Block",
    "components": [
      { "type": "MeshRenderer", "mesh": "RoundedBox", "size": [2, 0.5, 1], "radius": 0.2,
        "color": [1, 0, 0, 1], "outline": true, "castShadows": false },
      { "type": "TextLabel", "text": "x2", "size": 1.5, "offset": [0, 1, 0] } ],
    "children": [
      { "name": "Sea", "components": [ { "type": "MeshRenderer", "mesh": "Plane",
                                          "material": "materials/water" } ] },
      { "name": "Sun", "rotation": [50, 30, 0], "components": [ { "type": "Light" } ] } ] })");
  Templates templates(engine, *assets);
  GameObject* block = templates.Instantiate("templates/block");
  ASSERT_NE(block, nullptr);
  EXPECT_TRUE(capture.Errors().empty()) << testing::PrintToString(capture.Errors());
  auto* r = block->GetComponent<MeshRenderer>();
  ASSERT_NE(r, nullptr);
  EXPECT_EQ(r->mesh, MeshKind::RoundedBox);
  EXPECT_EQ(r->size, glm::vec3(2, 0.5f, 1));
  EXPECT_TRUE(r->OutlineEnabled());
  EXPECT_FALSE(r->castShadows);
  // This renderer names no material, so its colour comes from the template's own field, while Sea
  // below takes its shading from the asset.
  EXPECT_EQ(r->SharedMaterial()->BaseColor(), glm::vec4(1, 0, 0, 1));
  EXPECT_EQ(block->GetComponent<TextLabel>()->text, "x2");
  auto* sea = block->Find("Sea")->GetComponent<MeshRenderer>();
  EXPECT_EQ(sea->SharedMaterial()->shading, Shading::Water);
  LightParams light;
  block->Find("Sun")->GetComponent<Light>()->Apply(light);
  // A forward direction pitched down by 50 degrees has a y of -sin(50), about -0.77, and the turn
  // about the vertical axis does not change it.
  EXPECT_LT(light.direction.y, -0.5f) << "a sun pitched down shines downwards";
}

TEST_F(RenderComponentsTest, UnknownMeshKindIsAnError) {
  Write("templates/bad.json", R"({"name": "Bad", "components": [
    { "type": "MeshRenderer", "mesh": "Teapot" } ]})");
  Templates templates(engine, *assets);
  GameObject* bad = templates.Instantiate("templates/bad");
  // An unknown name is logged but does not stop the template: the object and its renderer are
  // still created, with the mesh left at its default.
  ASSERT_NE(bad, nullptr);
  EXPECT_TRUE(capture.Contains("Teapot"));
  EXPECT_EQ(bad->GetComponent<MeshRenderer>()->mesh, MeshKind::Box) << "falls back to the default";
}

TEST_F(RenderComponentsTest, SkyMaterialSetsTheGradient) {
  auto& settings = engine.CreateGameObject("Env").AddComponent<RenderSettings>();
  Material sky;
  sky.SetColor("_TopColor", {0, 0, 1, 1});
  sky.SetColor("_HorizonColor", {1, 1, 1, 1});
  // The sky material has to be set before Apply, which carries its named colours over into the sky
  // parameters.
  settings.SetSkyMaterial(sky);
  SkyParams params;
  LightParams light;
  settings.Apply(params, light);
  EXPECT_EQ(params.topColor, glm::vec4(0, 0, 1, 1));
  EXPECT_EQ(params.horizonColor, glm::vec4(1, 1, 1, 1));
  // The material names just two colours, so the third is compared with that of a freshly made
  // SkyParams.
  EXPECT_EQ(params.bottomColor, SkyParams{}.bottomColor) << "unset names keep their colour";
}

}  // namespace
}  // namespace engine
