// Renders known scenes in a real GL context and checks the pictures: under
// Xvfb, or with no display at all through SDL's offscreen driver (Mesa EGL).
// Every case runs with a desktop 3.3 core and an ES 3.0 context, so the
// phone's shader path is exercised on every build. Skips only when no GL
// context can be had at all.
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <glm/gtc/matrix_transform.hpp>

#include "engine/platform/window.h"
#include "engine/render/demo_scene.h"
#include "engine/render/dev_overlay.h"
#include "engine/render/renderer.h"
#include "engine/render/utf8.h"
#include "tests/engine/render/test_window.h"

namespace engine {
namespace {

// Turns the test parameter into text for test names and picture file names, so runs of the two
// contexts can be told apart and do not overwrite each other's pictures.
std::string ProfileName(GlProfile profile) {
  return profile == GlProfile::Core33 ? "Core33" : "Es30";
}

// Weights sum to 1, so channels in 0 to 1 give a brightness in 0 to 1. Green counts most: pure
// green is 0.587, pure blue 0.114.
float Luminance(glm::vec4 c) {
  return 0.299f * c.r + 0.587f * c.g + 0.114f * c.b;
}

// Mean colour of a small square, so one odd pixel (an edge) does not decide.
glm::vec4 Sample(const Bitmap& image, glm::vec2 pixel, int radius = 2) {
  // A radius of 2 averages 5 x 5 = 25 pixels and a radius of 1 averages 9. The pixel position is
  // truncated to whole numbers first, so a caller has to keep it at least radius pixels away from
  // the picture's edges.
  glm::vec4 sum(0.0f);
  int n = 0;
  for (int dy = -radius; dy <= radius; ++dy) {
    for (int dx = -radius; dx <= radius; ++dx) {
      sum += image.At(int(pixel.x) + dx, int(pixel.y) + dy);
      ++n;
    }
  }
  return sum / float(n);
}

bool Matches(ProbeColor expected, glm::vec4 c) {
  // The ranges are wide because lighting shifts the colours, and they may overlap: (0.5, 0.7, 0.9)
  // passes both Sea and Sky, its luminance being about 0.66. Use this to check an expected colour,
  // not to find out which colour a pixel has.
  switch (expected) {
    case ProbeColor::Red:
      return c.r > 0.55f && c.g < 0.4f && c.b < 0.4f;
    case ProbeColor::Yellow:
      return c.r > 0.6f && c.g > 0.5f && c.b < 0.4f;
    case ProbeColor::Green:
      return c.g > 0.5f && c.g > c.r + 0.15f && c.g > c.b + 0.15f;
    case ProbeColor::Purple:
      return c.b > 0.5f && c.r > 0.3f && c.g < c.r && c.g < c.b;
    case ProbeColor::Sea:
      return c.b > 0.6f && c.b > c.r + 0.2f;
    case ProbeColor::Sky:
      return c.b > 0.75f && c.r > 0.3f && Luminance(c) > 0.6f;
    case ProbeColor::White:
      return c.r > 0.85f && c.g > 0.85f && c.b > 0.85f;
  }
  // Reached for a value outside the cases above, which then counts as a mismatch. With no default
  // label, compilers can warn when an enumerator is added without a range.
  return false;
}

std::string Describe(glm::vec4 c) {
  return "(" + std::to_string(c.r) + ", " + std::to_string(c.g) + ", " + std::to_string(c.b) + ")";
}

class RenderSceneTest : public ::testing::TestWithParam<GlProfile> {
 protected:
  void SetUp() override {
    window = CreateTestWindow(GetParam(), log);
    // Skipping leaves SetUp at once and the test body does not run, but TearDown still does, with
    // renderer null.
    if (!window) GTEST_SKIP() << "no display and no GL context here";
    // Drops whatever was logged while opening the window, which may include a failed try on the
    // display before the offscreen driver worked. TearDown then judges what came after.
    capture.Clear();
    renderer = Renderer::Create(RendererDef{}, log);
    ASSERT_NE(renderer, nullptr) << testing::PrintToString(capture.Errors());
    // The pixel checks use the real drawable size, which may differ from the size the window was
    // asked for.
    size = window->DrawableSize();
  }

  void TearDown() override {
    // Null when SetUp skipped or the renderer could not be created, cases that SetUp has already
    // reported. Otherwise an error logged during a test fails it even if the picture was right.
    if (renderer) {
      EXPECT_TRUE(capture.Errors().empty()) << testing::PrintToString(capture.Errors());
    }
    // The renderer goes first because its GL objects belong to the window's context, which has to
    // be alive while they are released.
    renderer.reset();
    window.reset();
  }

  // Draws consecutive frames at times 0, 1/60, 2/60 and so on, then reads back the last one. The
  // times restart at 0 with each call, so equal frame counts ask for the same moments.
  Bitmap RenderDemo(int frames = 3) {
    for (int i = 0; i < frames; ++i) DrawDemoScene(*renderer, size, float(i) / 60.0f);
    return renderer->ReadPixels();
  }

  // Canvas units to picture pixels.
  glm::vec2 ToPixels(glm::vec2 canvas) const { return canvas * renderer->UiScale(); }

  // Pixels in a canvas rectangle that satisfy a test.
  template <class Pred>
  int Count(const Bitmap& image, UiRect rect, Pred pred) const {
    // Both corners are scaled and truncated, and the far edges are left out, so rectangles that
    // touch share no pixels. At a scale of 0.5, {10, 10, 20, 20} covers pixels 5 to 14 both ways,
    // 100 in all. Results are therefore in pixels, not canvas units.
    glm::vec2 a = ToPixels({rect.x, rect.y}),
              b = ToPixels({rect.x + rect.width, rect.y + rect.height});
    int n = 0;
    for (int y = int(a.y); y < int(b.y); ++y)
      for (int x = int(a.x); x < int(b.x); ++x) n += pred(image.At(x, y)) ? 1 : 0;
    return n;
  }

  void SaveForLooking(const Bitmap& image, const std::string& name) {
    // The picture is for a person to open after a run. The result of SavePng is not checked here,
    // but an error it logs lands in capture and fails the test in TearDown.
    std::string dir = ::testing::TempDir() + "/chompion-render";
    SavePng(image, dir + "/" + name + "-" + ProfileName(GetParam()) + ".png", log);
  }

  // Declared before capture, which is constructed from it. Members are built in this order and
  // destroyed in reverse, so the log outlives its capture, the renderer and the window.
  Log log;
  LogCapture capture{log};
  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  glm::ivec2 size{540, 960};
};

TEST_P(RenderSceneTest, DemoSceneIsBrightAndHasItsColoursWhereExpected) {
  // Ensures the ES run really goes through the ES shaders, rather than passing on the desktop
  // dialect.
  EXPECT_EQ(renderer->Dialect(),
            GetParam() == GlProfile::Es30 ? GlslDialect::Es300 : GlslDialect::Core330);
  Bitmap image = RenderDemo();
  SaveForLooking(image, "demo");
  ASSERT_EQ(image.width, size.x);
  ASSERT_EQ(image.height, size.y);

  // Not blank: many colours, a real spread of brightness, and bright overall.
  double sum = 0.0, sumSq = 0.0;
  int n = 0;
  // A grid of every fourth pixel both ways is plenty for statistics: 540 x 960 gives 135 x 240 =
  // 32400 samples.
  for (int y = 0; y < image.height; y += 4) {
    for (int x = 0; x < image.width; x += 4) {
      float l = Luminance(image.At(x, y));
      sum += l;
      sumSq += double(l) * l;
      ++n;
    }
  }
  // Spread is the standard deviation, from the mean of the squares minus the square of the mean.
  // If half the samples were 0.4 and half 0.6, the mean would be 0.5 and the spread sqrt(0.26 -
  // 0.25) = 0.1. The max keeps rounding on a flat picture from putting a tiny negative number
  // under the root, which would give NaN.
  double mean = sum / n, spread = std::sqrt(std::max(sumSq / n - mean * mean, 0.0));
  EXPECT_GT(mean, 0.45) << "the scene should read bright";
  EXPECT_GT(spread, 0.08) << "the picture is nearly one flat colour";

  for (const DemoProbe& probe : DemoProbes()) {
    auto canvas = renderer->WorldToUi(probe.world);
    ASSERT_TRUE(canvas) << probe.name;
    glm::vec2 pixel = ToPixels(*canvas);
    // The margin of 2 equals Sample's default radius. On a picture 540 wide the last accepted
    // pixel column is 537, whose square ends at 539, the last column.
    ASSERT_TRUE(pixel.x >= 2 && pixel.y >= 2 && pixel.x < size.x - 2 && pixel.y < size.y - 2)
        << probe.name << " is off screen";
    glm::vec4 c = Sample(image, pixel);
    EXPECT_TRUE(Matches(probe.expected, c))
        << probe.name << " at " << pixel.x << "," << pixel.y << " is " << Describe(c);
  }
}

TEST_P(RenderSceneTest, UiPanelAndItsTextDrawWhereTheyBelong) {
  Bitmap image = RenderDemo();
  auto dark = [](glm::vec4 c) { return Luminance(c) < 0.4f; };
  // The panel is white between the title and the bar.
  UiRect gap{kDemoPanelRect.x + 60.0f, kDemoTitleRect.y + kDemoTitleRect.height + 5.0f, 400.0f,
             20.0f};
  // Count returns pixels, so the canvas area is scaled by the square of the UI scale: 400 x 20
  // units at a scale of 0.5 make 2000 pixels, of which more than 1800 must be white. The spare
  // tenth absorbs truncated edges.
  int area = int(gap.width * gap.height * renderer->UiScale() * renderer->UiScale());
  EXPECT_GT(Count(image, gap, [](glm::vec4 c) { return Matches(ProbeColor::White, c); }),
            area * 9 / 10);

  // The title's glyphs, as the renderer laid them out: dark ink in each.
  TextStyle style;
  style.size = 92.0f;
  // The layout is computed again here, so the size, width and alignment have to agree with how the
  // demo scene draws its title. Otherwise the boxes below would miss the glyphs.
  TextLayoutParams params;
  params.size = style.size;
  params.maxWidth = kDemoTitleRect.width;
  params.align = TextAlign::Center;
  TextLayout layout = renderer->Fonts().Layout(kDemoTitle, params);
  ASSERT_EQ(layout.quads.size(), 11u);  // "Chompion", two Chinese characters, "1"
  // Centres the text block vertically in the title's rectangle: a block 100 high in a rectangle of
  // 120 starts 10 below its top.
  float top = kDemoTitleRect.y + (kDemoTitleRect.height - layout.size.y) * 0.5f;
  for (size_t i = 0; i < layout.quads.size(); ++i) {
    const GlyphQuad& q = layout.quads[i];
    // Quad corners are relative to the layout's origin. Horizontal centring is already in them
    // through maxWidth and align, so x needs just the rectangle's left edge, while y needs the
    // computed top.
    UiRect box{kDemoTitleRect.x + q.min.x, top + q.min.y, q.max.x - q.min.x, q.max.y - q.min.y};
    EXPECT_GT(Count(image, box, dark), 8) << "glyph " << i << " drew no ink";
  }
  // The two Chinese characters came from the fallback font and drew plenty.
  for (size_t i : {8u, 9u}) {
    const GlyphQuad& q = layout.quads[i];
    UiRect box{kDemoTitleRect.x + q.min.x, top + q.min.y, q.max.x - q.min.x, q.max.y - q.min.y};
    EXPECT_GT(Count(image, box, dark), 60);
  }
  // No ink in the panel outside the title's block.
  UiRect belowTitle{kDemoPanelRect.x + 40.0f, top + layout.size.y + 4.0f, 500.0f, 10.0f};
  EXPECT_EQ(Count(image, belowTitle, dark), 0);

  // The bar is filled 65% from the left with green; the rest is the track.
  glm::vec2 filled = ToPixels(
      {kDemoBarRect.x + kDemoBarRect.width * 0.3f, kDemoBarRect.y + kDemoBarRect.height * 0.5f});
  glm::vec2 empty = ToPixels(
      {kDemoBarRect.x + kDemoBarRect.width * 0.85f, kDemoBarRect.y + kDemoBarRect.height * 0.5f});
  EXPECT_TRUE(Matches(ProbeColor::Green, Sample(image, filled))) << Describe(Sample(image, filled));
  glm::vec4 track = Sample(image, empty);
  // The track is tested by relations between channels: a high blue with red and green nearly
  // equal. The green fill would fail the second check.
  EXPECT_GT(track.b, 0.8f);
  EXPECT_LT(std::abs(track.r - track.g), 0.05f) << Describe(track);
}

TEST_P(RenderSceneTest, WorldLabelIsWhiteWithADarkOutline) {
  Bitmap image = RenderDemo();
  auto canvas = renderer->WorldToUi(DemoLabelPosition());
  ASSERT_TRUE(canvas);
  glm::vec2 centre = *canvas;
  // A box of 300 x 200 canvas units centred on the label's projected position, so the counts
  // include both the letters and the outline around them.
  UiRect around{centre.x - 150.0f, centre.y - 100.0f, 300.0f, 200.0f};
  int white = Count(image, around, [](glm::vec4 c) { return Matches(ProbeColor::White, c); });
  int outline = Count(image, around, [](glm::vec4 c) { return Luminance(c) < 0.25f; });
  EXPECT_GT(white, 400);
  EXPECT_GT(outline, 200);
}

TEST_P(RenderSceneTest, MaterialColourChangesShowOnTheNextFrame) {
  MeshId box = renderer->GetMesh({MeshKind::Box, {2, 2, 2}});
  Material material = MakeLitMaterial({1.0f, 0.1f, 0.1f, 1.0f});
  // Draws one complete frame and returns the colour at the picture's middle. The camera aims at
  // the origin, where the box stands, so the box covers that spot. The material is captured by
  // reference, so a call sees the colours set just before it.
  auto frame = [&]() {
    FrameParams params;
    params.viewportSize = size;
    params.camera = CameraParams::LookAt({0, 1, -6}, {0, 0, 0});
    renderer->BeginFrame(params);
    renderer->DrawMesh(box, material, glm::mat4(1.0f));
    renderer->EndFrame();
    return Sample(renderer->ReadPixels(), glm::vec2(size) * 0.5f);
  };
  EXPECT_TRUE(Matches(ProbeColor::Red, frame()));
  material.SetColor("_Color", {0.1f, 0.3f, 1.0f, 1.0f});
  glm::vec4 blue = frame();
  EXPECT_GT(blue.b, 0.6f);
  EXPECT_LT(blue.r, 0.35f) << Describe(blue);
  // The base colour is still the blue with 0.1 red, so red and green above 0.9 can come only from
  // the emission being added on top.
  material.SetColor("_EmissionColor", {1.0f, 1.0f, 0.0f, 1.0f});
  glm::vec4 glowing = frame();
  EXPECT_GT(glowing.r, 0.9f);
  EXPECT_GT(glowing.g, 0.9f);
}

TEST_P(RenderSceneTest, OutlineIsDrawnOnlyForDrawsThatAskForIt) {
  MeshId sphere = renderer->GetMesh({MeshKind::Sphere, {2, 2, 2}});
  Material material = MakeLitMaterial({1.0f, 0.8f, 0.1f, 1.0f});
  material.SetColor("_OutlineColor", {0, 0, 0, 1});
  material.SetFloat("_OutlineWidth", 8.0f);
  // Colour just inside the sphere's right silhouette, found by walking in
  // from the right edge of the picture until it stops being sky.
  auto edge = [&](DrawFlags flags) {
    FrameParams params;
    params.viewportSize = size;
    params.camera = CameraParams::LookAt({0, 0, -8}, {0, 0, 0});
    renderer->BeginFrame(params);
    renderer->DrawMesh(sphere, material, glm::mat4(1.0f), flags);
    renderer->EndFrame();
    Bitmap image = renderer->ReadPixels();
    int y = size.y / 2;
    // Two pixels in from the right edge, at mid height, the sphere does not reach, so this pixel
    // serves as the sky reference for the walk inwards.
    glm::vec4 sky = image.At(size.x - 2, y);
    for (int x = size.x - 2; x > size.x / 2; --x) {
      // The distance is taken over RGB with alpha left out. The sample is then centred two pixels
      // further in with radius 1, covering columns x - 3 to x - 1, so the blended pixel on the
      // boundary itself is not part of it.
      if (glm::length(glm::vec3(image.At(x, y) - sky)) > 0.2f)
        return Sample(image, {float(x - 2), float(y)}, 1);
    }
    return glm::vec4(-1.0f);
  };
  glm::vec4 outlined = edge(DrawFlags::Default | DrawFlags::Outline);
  glm::vec4 plain = edge(DrawFlags::Default);
  EXPECT_LT(Luminance(outlined), 0.15f) << Describe(outlined);
  EXPECT_GT(Luminance(plain), 0.4f) << Describe(plain);
  EXPECT_GT(plain.r, plain.b + 0.2f) << "the sphere's own yellow at its edge";
}

TEST_P(RenderSceneTest, LevelSizedSceneStaysWithinTheDrawCallBudget) {
  DrawBenchScene(*renderer, size, 0.0f, 500);
  DrawBenchScene(*renderer, size, 0.1f, 500);
  // The counts describe the latest frame, not a running total, so the first of the two frames does
  // not add to them.
  const RenderStats& stats = renderer->Stats();
  EXPECT_GE(stats.meshesSubmitted, 500);
  // The limit covers all passes together. 500 meshes fit in it only when many of them share a draw
  // call.
  EXPECT_LE(stats.drawCalls, 100);
  EXPECT_GT(stats.shadowDrawCalls, 0);
  EXPECT_GT(stats.uiDrawCalls, 0);
  // For example, 3 shadow, 6 mesh, 2 UI and no overlay calls need a total of 12. A new pass has to
  // be added to this sum.
  EXPECT_EQ(stats.drawCalls, stats.shadowDrawCalls + stats.meshDrawCalls + stats.uiDrawCalls +
                                 stats.overlayDrawCalls + 1)  // + the sky
      << "every draw call is counted in one pass";
}

TEST_P(RenderSceneTest, ScreenshotWritesThePictureAsPng) {
  RenderDemo(1);
  std::string path =
      ::testing::TempDir() + "/chompion-render/shot/" + ProfileName(GetParam()) + ".png";
  // A file left by an earlier run would let the test pass even if nothing were written now.
  // Removing a file that does not exist is not an error.
  std::filesystem::remove(path);
  ASSERT_TRUE(renderer->SaveScreenshot(path));
  auto loaded = LoadBitmapFile(path, log);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->width, size.x);
  EXPECT_EQ(loaded->height, size.y);
  // PNG is lossless and nothing is drawn between saving and reading back, so the pixels must be
  // identical. This also catches swapped channels and a picture saved upside down.
  EXPECT_EQ(loaded->pixels, renderer->ReadPixels().pixels);
}

TEST_P(RenderSceneTest, ScreenshotToAnUnwritablePlaceIsAnErrorNotACrash) {
  RenderDemo(1);
  LogCapture errors(log);
  // No directory can be created under /proc, not even by root, so the write fails whichever user
  // runs the tests.
  EXPECT_FALSE(renderer->SaveScreenshot("/proc/no-such-dir/shot.png"));
  EXPECT_TRUE(errors.Contains("render: cannot write PNG /proc/no-such-dir/shot.png"));
  // The fixture's own capture listens to the same log and has received the expected error too.
  // Without this, TearDown would fail the test.
  capture.Clear();
}

TEST_P(RenderSceneTest, DeveloperOverlayTogglesWithF1AndDrawsOverTheFrame) {
  Bitmap plain = RenderDemo(1);
  PlatformEvent f1;
  f1.type = PlatformEventType::KeyDown;
  f1.key = Key::F1;
  // True means that the overlay consumed the key. The same event is sent again below to hide it.
  EXPECT_TRUE(renderer->Overlay().HandleEvent(f1));
  EXPECT_TRUE(renderer->Overlay().Visible());
  renderer->Overlay().SetStatusLine("phase: Island");
  bool panelRan = false;
  // The callback runs while a visible overlay is drawn, so the flag stays false until the next
  // RenderDemo.
  renderer->Overlay().AddPanel("Debug", [&] { panelRan = true; });
  Bitmap withOverlay = RenderDemo(2);
  EXPECT_TRUE(panelRan);
  EXPECT_GT(renderer->Stats().overlayDrawCalls, 0);
  // The panel sits at the top-left corner.
  int changed = 0;
  // The block is 190 x 50 = 9500 pixels, and more than 2000 must differ. The comparison is exact,
  // but the threshold leaves room for the small step in scene time between the two pictures.
  for (int y = 10; y < 60; ++y)
    for (int x = 10; x < 200; ++x) changed += plain.At(x, y) != withOverlay.At(x, y);
  EXPECT_GT(changed, 2000);
  EXPECT_TRUE(renderer->Overlay().HandleEvent(f1));
  EXPECT_FALSE(renderer->Overlay().Visible());
  RenderDemo(1);
  EXPECT_EQ(renderer->Stats().overlayDrawCalls, 0);
}

TEST_P(RenderSceneTest, ClipsAndRadialFillsShapeTheUi) {
  FrameParams params;
  params.viewportSize = size;
  params.ui.referenceResolution = glm::vec2(size);  // one canvas unit per pixel
  renderer->BeginFrame(params);
  UiQuad red;
  red.rect = {0, 0, 200, 200};
  red.color = {1, 0, 0, 1};
  // The rectangle is 200 wide and the clip 100, so (50, 50) lies in both while (150, 150) lies in
  // the rectangle alone. The clip has to be popped before the pie is drawn, or the pie at (300,
  // 300) would be cut away entirely.
  renderer->PushUiClip({0, 0, 100, 100});
  renderer->DrawUiRect(red);
  renderer->PopUiClip();
  UiQuad pie;
  pie.rect = {300, 300, 200, 200};
  pie.color = {0, 0, 1, 1};
  // A clockwise quarter from the top covers x 400 to 500 and y 300 to 400, with y running down the
  // picture. Hence (450, 350) is filled and (350, 450), in the opposite quarter, is empty.
  pie.fill = {FillMethod::Radial360, 2, 0.25f, true};  // the top-right quarter
  renderer->DrawUiRect(pie);
  renderer->EndFrame();
  Bitmap image = renderer->ReadPixels();
  EXPECT_TRUE(Matches(ProbeColor::Red, image.At(50, 50)));
  EXPECT_FALSE(Matches(ProbeColor::Red, image.At(150, 150))) << "outside the clip";
  glm::vec4 filled = image.At(450, 350), empty = image.At(350, 450);
  EXPECT_TRUE(filled.b > 0.9f && filled.r < 0.1f) << Describe(filled);
  // The pie's colour has no red at all, so a clear amount of red here means that the sky shows
  // through.
  EXPECT_GT(empty.r, 0.3f) << "sky where the pie is not filled: " << Describe(empty);
}

INSTANTIATE_TEST_SUITE_P(Contexts, RenderSceneTest,
                         ::testing::Values(GlProfile::Core33, GlProfile::Es30),
                         [](const auto& info) { return ProfileName(info.param); });

}  // namespace
}  // namespace engine
