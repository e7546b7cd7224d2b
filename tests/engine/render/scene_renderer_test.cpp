// The SceneRenderer drawing real scenes: meshes from MeshRenderers seen by
// the main camera, labels, widgets of engine/ui, and batching of many
// renderers. Needs a GL context (Xvfb or Mesa's EGL); skips without one.

#include <gtest/gtest.h>

#include "engine/camera/camera.h"
#include "engine/core/engine.h"
#include "engine/core/transform.h"
#include "engine/platform/window.h"
#include "engine/render/dev_overlay.h"
#include "engine/render/render_components.h"
#include "engine/render/renderer.h"
#include "engine/render/scene_renderer.h"
#include "engine/ui/ui.h"
#include "tests/engine/render/test_window.h"

namespace engine {
namespace {

class SceneRendererTest : public ::testing::TestWithParam<GlProfile> {
 protected:
  void SetUp() override {
    window = CreateTestWindow(GetParam(), log);
    if (!window) GTEST_SKIP() << "no display and no GL context here";
    renderer = Renderer::Create(RendererDef{}, log);
    ASSERT_NE(renderer, nullptr);
    size = window->DrawableSize();

    engine = std::make_unique<Engine>(EngineDef{.logToConsole = false});
    // The engine has a log of its own, separate from the fixture's, and messages from scene code
    // land there. It is captured before the scene is built, so errors during setup count as well.
    engineLog = std::make_unique<LogCapture>(engine->GetLog());
    engine->Scenes().CreateScene("Test");
    // The camera looks along +Z at the origin from behind and above.
    GameObject& eye = engine->CreateGameObject("Main Camera");
    eye.GetTransform().SetLocalPosition({0.0f, 2.0f, -8.0f});
    eye.GetTransform().LookAt({0.0f, 0.0f, 0.0f});
    eye.AddComponent<Camera>();
    SceneRendererDef sceneDef;
    sceneDef.viewportSize = size;
    // Installed last, when the scene and its camera exist. It is given references to both the
    // engine and the renderer, which is why TearDown has an order to keep.
    scenes = &SceneRenderer::Install(*engine, *renderer, sceneDef);
  }

  void TearDown() override {
    // Null when SetUp skipped or failed before the engine was made, in which case there is no
    // engine log to judge.
    if (engineLog) {
      EXPECT_TRUE(engineLog->Errors().empty()) << testing::PrintToString(engineLog->Errors());
    }
    // Released from the outside in: the capture before the engine whose log it watches, the engine
    // before the renderer its scene draws with, and the renderer before the window that holds the
    // GL context.
    engineLog.reset();
    engine.reset();
    renderer.reset();
    window.reset();
  }

  // Returns the component by reference so that a test can go on to set its size, outline or
  // material. Changes made before the next Frame show in that picture.
  MeshRenderer& AddMesh(const std::string& name, glm::vec3 position, glm::vec4 color,
                        MeshKind kind = MeshKind::Box) {
    GameObject& o = engine->CreateGameObject(name);
    o.GetTransform().SetLocalPosition(position);
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = kind;
    r.color = color;
    return r;
  }

  // A single step of 1/60 s both updates the scene and draws it through the installed
  // SceneRenderer. The pixels read back are therefore those of the scene as it stands now.
  Bitmap Frame() {
    engine->Step(1.0f / 60.0f);
    return renderer->ReadPixels();
  }

  // The tests call Frame first, because the renderer is handed its camera along with a frame.
  glm::vec2 PixelOf(glm::vec3 world) {
    auto p = renderer->WorldToUi(world);
    // EXPECT rather than ASSERT, since ASSERT can be used only in functions that return void. On
    // failure the test goes on with (-1, -1).
    EXPECT_TRUE(p.has_value());
    return p ? *p * renderer->UiScale() : glm::vec2(-1.0f);
  }

  Log log;
  LogCapture capture{log};
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<LogCapture> engineLog;
  SceneRenderer* scenes = nullptr;
  glm::ivec2 size{540, 960};
};

// The bounds are wide enough for a lit (1, 0.1, 0.1) surface. Several tests also use this to show
// that nothing red is left, so loosening it could make them see red in the background.
bool Reddish(glm::vec4 c) {
  return c.r > 0.5f && c.g < 0.35f && c.b < 0.35f;
}
// The blue used by these tests carries 0.2 of green, against 0.1 in the red, and green has a wider
// bound here than in Reddish.
bool Bluish(glm::vec4 c) {
  return c.b > 0.5f && c.r < 0.35f && c.g < 0.45f;
}

// The developer overlay says which GL renderer draws and what it leaves out;
// a renderer that draws on the CPU is named as one.
TEST_P(SceneRendererTest, TheOverlayNamesTheRendererAndASoftwareOneAsSuch) {
  const std::string line = renderer->Overlay().QualityLine();
  EXPECT_EQ(line, renderer->DescribeQuality());
  // Compares two yes or no answers instead of expecting one of them, so the test holds on a
  // machine with a GPU as well as on one that draws on the CPU.
  EXPECT_EQ(line.find("(software)") != std::string::npos,
            IsSoftwareRendererName(renderer->DescribeContext()))
      << line;
  EXPECT_EQ(renderer->SoftwareRenderer(), IsSoftwareRendererName(renderer->DescribeContext()));
}

TEST_P(SceneRendererTest, DrawsRenderersFromTheMainCameraWithPlusXOnTheRight) {
  // Boxes 0.8 wide centred at -0.8 and 0.8 span -1.2 to -0.4 and 0.4 to 1.2. They leave a gap
  // around the middle, so neither can cover the other's centre.
  AddMesh("Red", {-0.8f, 0, 0}, {1, 0.1f, 0.1f, 1}).size = glm::vec3(0.8f);
  AddMesh("Blue", {0.8f, 0, 0}, {0.1f, 0.2f, 1, 1}).size = glm::vec3(0.8f);
  Bitmap image = Frame();
  glm::vec2 red = PixelOf({-0.8f, 0, 0}), blue = PixelOf({0.8f, 0, 0});
  // Comparing the projected points catches a mirrored projection. The colour checks below then
  // show that the drawn boxes agree with that projection.
  EXPECT_GT(blue.x, red.x + 50.0f) << "+X is to the right of a camera looking along +Z";
  EXPECT_TRUE(Reddish(image.At(int(red.x), int(red.y))));
  glm::vec4 c = image.At(int(blue.x), int(blue.y));
  EXPECT_TRUE(Bluish(c)) << c.r << " " << c.g << " " << c.b;
}

TEST_P(SceneRendererTest, DisabledInactiveAndDestroyedRenderersAreNotDrawn) {
  MeshRenderer& box = AddMesh("Box", {0, 0, 0}, {1, 0.1f, 0.1f, 1});
  glm::vec2 centre;
  {
    // The first picture proves that the box is visible at this pixel. Without it the checks for
    // absence below could pass on a box that was never drawn.
    Bitmap image = Frame();
    centre = PixelOf({0, 0, 0});
    ASSERT_TRUE(Reddish(image.At(int(centre.x), int(centre.y))));
  }
  box.SetEnabled(false);
  EXPECT_FALSE(Reddish(Frame().At(int(centre.x), int(centre.y))));
  box.SetEnabled(true);
  // The component is enabled again before its owner is switched off, so each of the two switches
  // is tested alone.
  box.Owner().SetActive(false);
  EXPECT_FALSE(Reddish(Frame().At(int(centre.x), int(centre.y))));
  box.Owner().SetActive(true);
  // Coming back into view shows that the box vanished because of the switches and that the
  // renderer still finds it afterwards.
  EXPECT_TRUE(Reddish(Frame().At(int(centre.x), int(centre.y))));
  // The reference box points into the object destroyed here, so nothing below may use it. The
  // pixel to look at was saved in centre beforehand.
  engine->Destroy(box.Owner());
  EXPECT_FALSE(Reddish(Frame().At(int(centre.x), int(centre.y))));
}

TEST_P(SceneRendererTest, RecolouringTheSharedMaterialShowsOnEveryRenderer) {
  auto shared = std::make_shared<Material>(MakeLitMaterial({1, 0.1f, 0.1f, 1}));
  MeshRenderer& left = AddMesh("Left", {-1.5f, 0, 0}, {});
  MeshRenderer& right = AddMesh("Right", {1.5f, 0, 0}, {});
  left.SetSharedMaterial(shared);
  right.SetSharedMaterial(shared);
  // The material was red when it was assigned and turns blue afterwards. Blue on both boxes shows
  // that the renderers use the shared material as it is at drawing time, not a copy of its colour
  // from the assignment.
  shared->SetBaseColor({0.1f, 0.2f, 1, 1});
  Bitmap image = Frame();
  for (glm::vec3 p : {glm::vec3(-1.5f, 0, 0), glm::vec3(1.5f, 0, 0)}) {
    glm::vec2 px = PixelOf(p);
    EXPECT_TRUE(Bluish(image.At(int(px.x), int(px.y))));
  }
}

TEST_P(SceneRendererTest, ManyRenderersBatchIntoAFewDrawCalls) {
  const MeshKind kinds[] = {MeshKind::Box, MeshKind::Sphere, MeshKind::Capsule};
  // Lays out 15 rows of 20. For i = 45, x is 5 - 10 = -5 and z is 2 * 1.2 = 2.4, so the object
  // stands at (-3, 0, 2.4) and, as 45 % 3 is 0, it is a box.
  for (int i = 0; i < 300; ++i) {
    float x = float(i % 20) - 10.0f, z = float(i / 20) * 1.2f;
    // The three remainders give 7 * 5 * 3 = 105 different colours. Batching has to carry colour
    // per instance, since splitting by colour would exceed the limits below many times over.
    glm::vec4 color(float(i % 7) / 7.0f, float(i % 5) / 5.0f, float(i % 3) / 3.0f, 1.0f);
    MeshRenderer& r = AddMesh("Thing" + std::to_string(i), {x * 0.6f, 0, z}, color, kinds[i % 3]);
    r.size = glm::vec3(0.5f);
    // Thirty objects get an outline. As 0, 10 and 20 leave the remainders 0, 1 and 2 by three, all
    // three mesh kinds have some, which is the worst case for the number of outline batches.
    r.outline = i % 10 == 0;
  }
  Frame();
  const RenderStats& stats = renderer->Stats();
  EXPECT_EQ(stats.meshesSubmitted, 300);
  // Per kind: one opaque batch, one outline batch and one shadow batch.
  EXPECT_LE(stats.meshDrawCalls, 6);
  EXPECT_LE(stats.shadowDrawCalls, 3);
  // Six mesh and three shadow calls plus one for the sky make 10, which leaves two to spare.
  EXPECT_LE(stats.drawCalls, 12);
}

TEST_P(SceneRendererTest, TextLabelsStandInTheWorld) {
  GameObject& block = engine->CreateGameObject("Block");
  auto& label = block.AddComponent<TextLabel>();
  label.text = "x2";
  label.size = 1.5f;
  // The block stays at the world's origin, so this offset puts the text at (0, 1, 0), the point
  // projected below.
  label.offset = {0, 1, 0};
  Bitmap image = Frame();
  glm::vec2 at = PixelOf({0, 1, 0});
  int white = 0;
  // Searches 120 x 80 = 9600 pixels around the projected point. Requiring more than 300 white ones
  // proves that there are letters, without depending on their exact shapes.
  for (int y = int(at.y) - 40; y < int(at.y) + 40; ++y)
    for (int x = int(at.x) - 60; x < int(at.x) + 60; ++x) {
      glm::vec4 c = image.At(x, y);
      white += c.r > 0.9f && c.g > 0.9f && c.b > 0.9f;
    }
  EXPECT_GT(white, 300);
}

TEST_P(SceneRendererTest, WidgetTreesDrawOverTheSceneAtTheScreenSize) {
  RegisterUiComponents(engine->Registry());
  // The size given here is wrong on purpose for this window. The check after the frame then shows
  // that the viewport's size replaced it.
  auto& ui = UiEventSystem::Install(*engine, {.screenSize = {100.0f, 100.0f}});
  AddMesh("Red", {0, 0, 0}, {1, 0.1f, 0.1f, 1});
  GameObject& canvasObject = engine->CreateGameObject("Canvas");
  canvasObject.AddComponent<RectTransform>();
  auto& canvas = canvasObject.AddComponent<Canvas>();
  // With the reference resolution equal to the picture size, one canvas unit is one pixel, and the
  // sizes below can be compared with pixel positions directly.
  canvas.referenceResolution = glm::vec2(size);
  GameObject& panel = engine->CreateGameObject("Panel", &canvasObject);
  auto& rect = panel.AddComponent<RectTransform>();
  rect.sizeDelta = {240.0f, 120.0f};  // centred on the screen
  auto& image = panel.AddComponent<Image>();
  image.color = {0.2f, 0.9f, 0.3f, 1.0f};
  image.cornerRadius = 20.0f;
  GameObject& caption = engine->CreateGameObject("Caption", &panel);
  auto& captionRect = caption.AddComponent<RectTransform>();
  captionRect.sizeDelta = {240.0f, 120.0f};
  auto& text = caption.AddComponent<Text>();
  // Mixes Latin letters with a Chinese character, so the widget's text also needs a glyph from
  // outside the Latin range.
  text.text = "OK 好";
  text.fontSize = 60.0f;
  text.color = {0, 0, 0, 1};

  Bitmap picture = Frame();
  EXPECT_EQ(ui.ScreenSize(), glm::vec2(size)) << "the UI follows the viewport";
  // Green panel around the centre, black ink in it, the red box hidden under it.
  int green = 0, ink = 0;
  // The searched area stays 10 pixels inside the panel's sides and 5 inside its top and bottom,
  // 220 x 110 = 24200 pixels. That keeps the edges and most of the rounding out of the count.
  for (int y = size.y / 2 - 55; y < size.y / 2 + 55; ++y)
    for (int x = size.x / 2 - 110; x < size.x / 2 + 110; ++x) {
      glm::vec4 c = picture.At(x, y);
      green += c.g > 0.8f && c.r < 0.35f;
      ink += c.r < 0.15f && c.g < 0.15f && c.b < 0.15f;
      // Checked pixel by pixel, because the red box stands at the point the camera aims at, right
      // behind the panel. Any gap in the panel would show it.
      EXPECT_FALSE(Reddish(c)) << x << "," << y;
    }
  EXPECT_GT(green, 10000);
  EXPECT_GT(ink, 500);
  EXPECT_GE(renderer->Stats().uiDrawCalls, 1);
  // The rounded corner leaves the panel's very corner to the scene.
  glm::vec4 corner = picture.At(size.x / 2 - 119, size.y / 2 - 59);
  EXPECT_FALSE(corner.g > 0.8f && corner.r < 0.35f);
}

TEST_P(SceneRendererTest, ModelViewDrawsItsModelsInsideItsRectangleUnderLaterWidgets) {
  RegisterUiComponents(engine->Registry());
  UiEventSystem::Install(*engine, {.screenSize = glm::vec2(size)});
  GameObject& canvasObject = engine->CreateGameObject("Canvas");
  canvasObject.AddComponent<RectTransform>();
  canvasObject.AddComponent<Canvas>().referenceResolution = glm::vec2(size);
  // A view on the left of the screen, well clear of the centre where the
  // scene's camera looks.
  GameObject& view = engine->CreateGameObject("View", &canvasObject);
  auto& viewRect = view.AddComponent<RectTransform>();
  // Equal anchors pin the view to the middle of the left screen edge, so sizeDelta is its full
  // size. With the pivot on its own left edge and an offset of 20, it covers x 20 to 180 and 80
  // pixels above and below the middle.
  viewRect.anchorMin = viewRect.anchorMax = {0.0f, 0.5f};
  viewRect.pivot = {0.0f, 0.5f};
  viewRect.sizeDelta = {160.0f, 160.0f};
  viewRect.SetAnchoredPosition({20.0f, 0.0f});
  view.AddComponent<UiModelView>();
  // The model: a small red ball at the world's origin, in front of the
  // scene's camera, were that camera to draw it.
  GameObject& model = engine->CreateGameObject("Ball", &view);
  auto& ball = model.AddComponent<MeshRenderer>();
  ball.mesh = MeshKind::Sphere;
  ball.size = glm::vec3(0.3f);
  ball.color = {1, 0.1f, 0.1f, 1};
  // A widget after the view covers its right half.
  GameObject& cover = engine->CreateGameObject("Cover", &canvasObject);
  auto& coverRect = cover.AddComponent<RectTransform>();
  coverRect.anchorMin = coverRect.anchorMax = {0.0f, 0.5f};
  coverRect.pivot = {0.0f, 0.5f};
  coverRect.sizeDelta = {80.0f, 160.0f};
  coverRect.SetAnchoredPosition({100.0f, 0.0f});
  cover.AddComponent<Image>().color = {0.2f, 0.9f, 0.3f, 1.0f};

  Bitmap picture = Frame();
  const int top = size.y / 2 - 80, bottom = size.y / 2 + 80;
  int redInside = 0, redCovered = 0, redOutside = 0, green = 0;
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) {
      glm::vec4 c = picture.At(x, y);
      const bool red = Reddish(c);
      const bool inRows = y >= top && y < bottom;
      // Sorts the pixels of the whole picture into three zones: the open half of the view, the
      // covered half, and the rest. Red belongs in the first alone.
      if (inRows && x >= 20 && x < 100) {
        redInside += red;
      } else if (inRows && x >= 100 && x < 180) {
        redCovered += red;
        green += c.g > 0.8f && c.r < 0.35f;
      } else {
        redOutside += red;
      }
    }
  // Framed to fill the view (its mesh's bounds are the box around it), half
  // the ball shows left of the cover.
  EXPECT_GT(redInside, 80 * 160 / 6);
  EXPECT_EQ(redCovered, 0) << "the later widget covers the model";
  // At least nine tenths of the covered half, more than 11520 pixels, must be the cover's green,
  // so a missing model cannot be mistaken for a covered one.
  EXPECT_GT(green, 80 * 160 * 9 / 10);
  EXPECT_EQ(redOutside, 0) << "nothing of the model outside its view, none by the scene camera";
  EXPECT_GE(renderer->Stats().meshDrawCalls, 1);

  // Hidden with its panel, the model is drawn nowhere.
  view.SetActive(false);
  Bitmap hidden = Frame();
  // Counts over the whole picture, because a ball that fell back to the scene camera would appear
  // at the centre of the screen, outside the view.
  int red = 0;
  for (int y = 0; y < size.y; ++y)
    for (int x = 0; x < size.x; ++x) red += Reddish(hidden.At(x, y));
  EXPECT_EQ(red, 0);
}

TEST_P(SceneRendererTest, NoCameraWarnsOnceAndStillDraws) {
  // Main is dereferenced without a check, relying on the camera that SetUp adds. The scene has no
  // camera from here on.
  engine->Destroy(*Camera::Main(*engine));
  AddMesh("Box", {0, 0, 0}, {1, 0.1f, 0.1f, 1});
  Frame();
  Frame();
  // Two frames were drawn, so a warning given once per frame would count as 2.
  int warnings = 0;
  for (const auto& m : engineLog->Messages())
    warnings += m.text.find("no enabled Camera") != std::string::npos;
  // The message must also stay out of the captured errors, because TearDown accepts none.
  EXPECT_EQ(warnings, 1);
  EXPECT_GE(renderer->Stats().meshesSubmitted, 1);
}

INSTANTIATE_TEST_SUITE_P(Contexts, SceneRendererTest,
                         ::testing::Values(GlProfile::Core33, GlProfile::Es30),
                         [](const auto& info) {
                           return info.param == GlProfile::Core33 ? "Core33" : "Es30";
                         });

}  // namespace
}  // namespace engine
