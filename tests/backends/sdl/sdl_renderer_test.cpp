// The desktop renderer on a software renderer: a small scene of every kind of element, drawn
// into a surface and checked at chosen pixels.
#include "backends/sdl/sdl_renderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "backends/desktop/desktop_test_util.h"
#include "engine/camera.h"
#include "backends/headless/headless_host.h"
#include "engine/log.h"
#include "engine/ui.h"
#include "backends/sdl/sdl_test_util.h"

namespace {

using engine::Color;
using engine::Vec2;
using engine::Vec3;
using sdltest::Near;
using sdltest::Rgb;
using sdltest::ToRgb;

const Color kBackground = backends::sdl::SdlRendererOptions{}.background;
// The same colour as the "#2060c0" that the fixture writes into blue.svg: 0x20 = 32, 0x60 = 96,
// 0xc0 = 192.
const Rgb kBlue{32, 96, 192};

// A square picture of one colour, full bleed.
void WriteSvg(const std::filesystem::path& file, const char* colour) {
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before a renderer can read it.
  std::ofstream(file) << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\" "
                         "viewBox=\"0 0 64 64\"><rect width=\"64\" height=\"64\" fill=\""
                      << colour << "\"/></svg>";
}

class SdlRendererTest : public ::testing::Test {
 protected:
  // Derived fixtures pass another canvas size or ask for worker decoding. Options() is static
  // because it runs here, while the members are still being built.
  explicit SdlRendererTest(int width = 540, int height = 960, bool worker = false)
      : canvas(width, height), renderer(canvas.renderer(), Options(worker)) {
    WriteSvg(dir.path() / "blue.svg", "#2060c0");
    host.engine.SetRenderer(&renderer);
    // The screen has to be registered before LoadNow() can build it by name, and the camera can be
    // looked up after that.
    host.engine.screens().Register("Test", [](engine::Screen& s) {
      s.CreateRoot("Camera").AddComponent<engine::Camera>(8);
    });
    host.engine.screens().LoadNow("Test");
    camera = host.engine.screens().Find("Test")->Find("Camera")->GetComponent<engine::Camera>();
  }

  static backends::sdl::SdlRendererOptions Options(bool worker) {
    backends::sdl::SdlRendererOptions o;
    o.pictureDir = sdltest::AssetsDir() / "ui";
    o.labels = backends::sdl::ReadPictureLabels(sdltest::AssetsDir() / "ui" / "labels.json");
    o.decodeOnWorker = worker;
    return o;
  }

  // Roots are drawn in the order they are created, so the order of these calls in a test decides
  // what covers what.
  engine::Node& Root(const char* name, Vec3 at = {}) {
    engine::Node& node = host.engine.screens().Find("Test")->CreateRoot(name);
    node.SetLocalPosition(at);
    return node;
  }
  // Gives node and sprite the same size. The default colour leaves the picture's own colours as
  // they are, which the checks against kBlue rely on.
  engine::Image& Picture(engine::Node& node, std::string name, Vec2 size, Color colour = {}) {
    node.SetSize(size);
    auto& image = node.AddComponent<engine::Image>();
    image.sprite = {std::move(name), size.x, size.y};
    image.color = colour;
    return image;
  }
  // An image without a sprite is drawn as a plain rectangle of its colour.
  engine::Image& Fill(engine::Node& node, Vec2 size, Color colour) {
    node.SetSize(size);
    auto& image = node.AddComponent<engine::Image>();
    image.color = colour;
    return image;
  }
  // Valid for a canvas of the display's own size. The letterbox test reads canvas pixels directly,
  // since there the bars shift the columns.
  Rgb At(Vec2 world) const { return canvas.AtWorld(*camera, world); }
  void Draw() { host.Frame(); }

  sdltest::DummyVideo video;
  desktoptest::TempDir dir;
  sdltest::Canvas canvas;
  backends::sdl::SdlSceneRenderer renderer;
  backends::headless::HeadlessHost host;
  engine::Camera* camera = nullptr;
};

TEST_F(SdlRendererTest, PicturesMarkersLineButtonAndTextLandWhereTheSceneSaysAndShowAfterTheHint) {
  // Four units square around (0, 2), so it covers x from -2 to 2 and y from 0 to 4; (-1.5, 3.5) is
  // inside and (2.5, 2) outside.
  Picture(Root("Question", {0, 2, 0}), (dir.path() / "blue.svg").string(), {4, 4});
  engine::Node& holder = Root("Points", {0, 2, 0});
  std::vector<engine::Image*> markers;
  for (float x : {-1.0f, 0.0f, 1.0f}) {
    engine::Node& m = holder.CreateChild("Point");
    m.SetLocalPosition({x, 0, 0});
    // Alpha 0 hides the marker at first. Its colour is what the second half expects: 0.95, 0.3 and
    // 0.25 of 255 round to 242, 77 and 64.
    markers.push_back(&Picture(m, "point", {0.5f, 0.5f}, {0.95f, 0.3f, 0.25f, 0}));
  }
  auto& line = Root("Line").AddComponent<engine::Polyline>();
  // Half the width is 0.15, so a point 0.12 below the centre line is ink and one 0.35 below is
  // background.
  line.width = 0.3f;
  line.color = {0.1f, 0.1f, 0.1f, 1};
  line.SetPositionCount(3);
  line.SetPosition(0, {-3, -2, 0});
  line.SetPosition(1, {3, -2, 0});
  line.SetPosition(2, {3, -4, 0});
  engine::Node& next = Root("Next", {0, -6, 0});
  Picture(next, "button_next", {3, 1.2f});
  next.AddComponent<engine::Button>();
  engine::Node& caption = Root("Caption", {0, 6.4f, 0});
  caption.SetSize({6, 1});
  auto& text = caption.AddComponent<engine::Text>();
  text.text = "Level 07";
  text.fontSize = 0.8f;

  Draw();
  canvas.Save(dir.path() / "before_hint.png");
  EXPECT_TRUE(Near(At({-1.5f, 3.5f}), kBlue)) << At({-1.5f, 3.5f});
  EXPECT_TRUE(Near(At({2.5f, 2}), ToRgb(kBackground))) << "the picture ends at its edge";
  for (const auto* m : markers) {
    const Vec3 p = m->node().WorldPosition();
    EXPECT_TRUE(Near(At({p.x, p.y}), kBlue)) << "an invisible marker shows the picture";
  }
  const Rgb ink = ToRgb(line.color);
  // Both ends, the middle of the first segment, a point near its lower edge, and the middle of the
  // second segment.
  for (Vec2 p : {Vec2{-3, -2}, Vec2{0, -2}, Vec2{0, -2.12f}, Vec2{3, -3}, Vec2{3, -4}})
    EXPECT_TRUE(Near(At(p), ink)) << p.x << "," << p.y << " " << At(p);
  EXPECT_TRUE(Near(At({0, -2.35f}), ToRgb(kBackground))) << "the line is 0.3 units wide";
  // The face is 3 units wide, so x = -1.2 is inside its left edge at -1.5 and clear of the label
  // in the middle.
  EXPECT_TRUE(Near(At({-1.2f, -6}), Rgb{63, 174, 90})) << "the Next button's face" << At({-1.2f, -6});
  // The label and the caption: white glyphs inside their rectangles, none beside them.
  const Rgb white{255, 255, 255};
  // The button's centre is at row 480 + 6 x 60 = 840, and its height of 1.2 units is 72 pixels,
  // hence 36 either way. The wide tolerance also counts glyph pixels slightly blended with the
  // face.
  EXPECT_GT(canvas.Count(270 - 45, 960 - 120 - 36, 270 + 45, 960 - 120 + 36, white, 40), 100);
  // The caption's centre at 6.4 units up is row 480 - 384 = 96, and one unit of height gives 30
  // pixels either way.
  EXPECT_GT(canvas.Count(270 - 150, 96 - 30, 270 + 150, 96 + 30, white, 40), 300);
  EXPECT_EQ(canvas.Count(0, 96 - 30, 100, 96 + 30, white, 40), 0);

  // Changes the nodes already in the scene, so the next Draw() has to pick up the new alpha.
  for (auto* m : markers) m->SetAlpha(1);
  Draw();
  canvas.Save(sdltest::ScreenshotDir() / "sdl_renderer_scene.png");
  for (const auto* m : markers) {
    const Vec3 p = m->node().WorldPosition();
    EXPECT_TRUE(Near(At({p.x, p.y}), Rgb{242, 77, 64}, 8)) << "a shown marker: " << At({p.x, p.y});
    // A marker reaches 0.25 from its centre and its neighbour starts 0.75 away, so 0.4 falls in
    // the gap, where the blue picture shows.
    EXPECT_TRUE(Near(At({p.x + 0.4f, p.y}), kBlue)) << "a marker is 0.5 units across";
  }
}

TEST_F(SdlRendererTest, DrawingOrderGroupsHiddenNodesAndPivots) {
  // Later siblings on top; a child over its parent.
  Fill(Root("Under", {-2, 0, 0}), {2, 2}, {1, 0, 0, 1});
  // Spans x from -2 to 0 while "Under" spans -3 to -1: at -2.5 there is just red, and at -1.5 both
  // overlap and the later green one wins.
  engine::Node& over = Root("Over", {-1, 0, 0});
  Fill(over, {2, 2}, {0, 1, 0, 1});
  Fill(over.CreateChild("Child"), {0.5f, 0.5f}, {0, 0, 1, 1});
  // Half a white square through a UI group at alpha 0.5, on the background.
  engine::Node& group = Root("Group", {3, 0, 0});
  // The alpha sits on the group and not on the white square, so the blend shows that a child
  // inherits it.
  group.AddComponent<engine::UIGroup>().alpha = 0.5f;
  Fill(group.CreateChild("White"), {1, 1}, {1, 1, 1, 1});
  // Hidden: neither the node nor its children.
  engine::Node& hidden = Root("Hidden", {0, 4, 0});
  Fill(hidden, {1, 1}, {1, 0, 0, 1});
  hidden.SetActive(false);
  // Pivot bottom left: the rectangle grows up and right from the node's position; its child
  // sits at the rectangle's centre.
  engine::Node& corner = Root("Corner", {-4, -6, 0});
  // With size 2 x 1 the rectangle covers x from -4 to -2 and y from -6 to -5, which puts the
  // child's centre at (-3, -5.5).
  corner.SetPivot({0, 0});
  Fill(corner, {2, 1}, {1, 1, 0, 1});
  Fill(corner.CreateChild("Middle"), {0.2f, 0.2f}, {0, 0, 0, 1});
  // A rectangle with nothing to draw.
  Root("Empty", {0, -3, 0}).SetSize({3, 3});

  Draw();
  EXPECT_EQ(At({-2.5f, 0}), (Rgb{255, 0, 0}));
  EXPECT_EQ(At({-1.5f, 0.5f}), (Rgb{0, 255, 0})) << "the later sibling covers the earlier";
  EXPECT_EQ(At({-1, 0}), (Rgb{0, 0, 255})) << "a child over its parent";
  const Rgb bg = ToRgb(kBackground);
  // White at alpha 0.5 is the mean of 255 and the background in each channel; the check allows 3
  // for rounding.
  const Rgb half{(255 + bg.r) / 2, (255 + bg.g) / 2, (255 + bg.b) / 2};
  EXPECT_TRUE(Near(At({3, 0}), half, 3)) << At({3, 0});
  EXPECT_TRUE(Near(At({0, 4}), bg));
  EXPECT_EQ(At({-3.8f, -5.8f}), (Rgb{255, 255, 0}));
  EXPECT_TRUE(Near(At({-4.2f, -6.2f}), bg)) << "nothing below and left of a bottom-left pivot";
  EXPECT_EQ(At({-3, -5.5f}), (Rgb{0, 0, 0})) << "children anchor at the rectangle's centre";
  EXPECT_TRUE(Near(At({0, -3}), bg)) << "an empty rectangle draws nothing";

  // Moving the pivot moves the subtree (the toast slides in this way).
  corner.SetPivot({0, 1});
  Draw();
  EXPECT_EQ(At({-3, -6.5f}), (Rgb{0, 0, 0}));
  EXPECT_EQ(At({-3.8f, -6.2f}), (Rgb{255, 255, 0}));
}

TEST_F(SdlRendererTest, AMissingOrRefusedPictureShowsAPlaceholderAndIsLoggedOnce) {
  std::ofstream(dir.path() / "notes.svg") << "just text";
  Picture(Root("Missing", {-2, 0, 0}), (dir.path() / "gone.svg").string(), {1, 1});
  Picture(Root("NotAPicture", {2, 0, 0}), (dir.path() / "notes.svg").string(), {1, 1});
  Picture(Root("Unknown", {0, 3, 0}), "no_such_ui_picture", {1, 1});
  engine::LogCapture log;
  // Three frames over three bad pictures: logging on every frame would give nine lines instead of
  // the three expected below.
  for (int i = 0; i < 3; ++i) Draw();
  const Rgb magenta{255, 0, 255};
  for (Vec2 p : {Vec2{-2.3f, 0.1f}, Vec2{2.3f, 0.1f}, Vec2{-0.3f, 3.1f}})
    EXPECT_TRUE(Near(At(p), magenta)) << At(p);
  int lines = 0;
  for (const auto& l : log.Lines()) lines += l.text.find("not drawn") != std::string::npos;
  EXPECT_EQ(lines, 3);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "gone.svg"));
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "neither a PNG, a JPEG nor an SVG"));
}

TEST_F(SdlRendererTest, ConfettiShowsOnlyWhilePlayingAndIsTheSameEveryRun) {
  engine::Node& node = Root("Confetti", {0, 4, 0});
  node.SetSize({9, 4});
  auto& confetti = node.AddComponent<engine::ParticleEffect>();
  const Rgb bg = ToRgb(kBackground);
  // Counts the pixels in the upper 480 rows that differ from the background. The effect's node
  // covers y from 2 to 6, which lies in that half, and nothing else in the scene is drawn.
  auto coloured = [&] {
    return canvas.width() * 480 - canvas.Count(0, 0, canvas.width(), 480, bg, 2);
  };
  Draw();
  EXPECT_EQ(coloured(), 0);
  confetti.Play();
  host.Seconds(0.5f);
  const int pieces = coloured();
  // Sixty pieces of 60 pixels come to about 3600, so the bound leaves ample room for overlap and
  // for pieces outside the counted rows.
  EXPECT_GT(pieces, 500) << "sixty pieces of about 10 x 6 pixels";
  canvas.Save(sdltest::ScreenshotDir() / "sdl_renderer_confetti.png");
  // One pixel and the total count stand in for comparing the whole picture with the second burst.
  const Rgb sample = canvas.At(270, 300);
  // The same node name and time draw the same burst.
  confetti.Play();
  host.Seconds(0.5f);
  EXPECT_EQ(coloured(), pieces);
  EXPECT_EQ(canvas.At(270, 300), sample);
  confetti.Stop();
  Draw();
  EXPECT_EQ(coloured(), 0);
}

// The same scene on an output twice as wide: (1080 - 540) / 2 leaves a bar of 270 pixels on either
// side.
class SdlRendererLetterboxTest : public SdlRendererTest {
 protected:
  SdlRendererLetterboxTest() : SdlRendererTest(1080, 960) {}
};

TEST_F(SdlRendererLetterboxTest, AWideOutputKeepsThePortraitPictureCentredBetweenBars) {
  Fill(Root("Square"), {1, 1}, {1, 0, 0, 1});
  Draw();
  EXPECT_EQ(canvas.At(100, 480), (Rgb{0, 0, 0})) << "left bar";
  EXPECT_EQ(canvas.At(980, 480), (Rgb{0, 0, 0})) << "right bar";
  EXPECT_TRUE(Near(canvas.At(300, 100), ToRgb(kBackground)));
  EXPECT_EQ(canvas.At(540, 480), (Rgb{255, 0, 0})) << "the origin in the middle";
  // The square is 60 pixels wide and reaches 30 from the centre, so 35 is just past its edge.
  EXPECT_TRUE(Near(canvas.At(540 + 35, 480), ToRgb(kBackground))) << "one unit is 60 pixels";
}

class SdlRendererThreadedTest : public SdlRendererTest {
 protected:
  SdlRendererThreadedTest() : SdlRendererTest(540, 960, true) {}
};

TEST_F(SdlRendererThreadedTest, PicturesDecodeOnTheWorkerAndShowInALaterFrame) {
  Picture(Root("Question"), (dir.path() / "blue.svg").string(), {4, 4});
  Draw();
  // The frame that asked did not wait for the file; a later one draws it.
  renderer.WaitForPictures();
  EXPECT_EQ(renderer.pendingPictures(), 0u);
  Draw();
  EXPECT_TRUE(Near(At({0, 0}), kBlue));
  // Four units at 60 pixels each make a 240 x 240 picture, with 4 bytes to a pixel.
  EXPECT_GE(renderer.decodedBytes(), 240u * 240u * 4u);
}

// Each renderer opens its font on a thread of its own, and the first text it draws waits for
// it: renderers made at once (their threads start SDL_ttf together) both draw their caption in
// their first frame, and one whose font cannot be opened logs it, naming the file, and draws
// no text.
TEST(SdlRendererThreaded, TheFirstTextWaitsForTheFontItsRendererOpensOnItsThread) {
  sdltest::DummyVideo video;
  engine::LogCapture log;
  struct Window {
    explicit Window(std::filesystem::path font) : canvas(540, 960) {
      backends::sdl::SdlRendererOptions options;
      options.fontFile = std::move(font);
      renderer = std::make_unique<backends::sdl::SdlSceneRenderer>(canvas.renderer(), options);
      host.engine.SetRenderer(renderer.get());
      host.engine.screens().Register("Test", [](engine::Screen& s) {
        s.CreateRoot("Camera").AddComponent<engine::Camera>(8);
        engine::Node& caption = s.CreateRoot("Caption");
        caption.SetSize({6, 1});
        auto& text = caption.AddComponent<engine::Text>();
        text.text = "Level 07";
        text.fontSize = 0.8f;
      });
      host.engine.screens().LoadNow("Test");
    }
    int WhitePixels() const { return canvas.Count(120, 420, 420, 540, Rgb{255, 255, 255}, 40); }
    sdltest::Canvas canvas;
    std::unique_ptr<backends::sdl::SdlSceneRenderer> renderer;
    backends::headless::HeadlessHost host;
  };
  const std::filesystem::path missing = "/nonexistent/onestroke-no-such-font.ttf";
  Window first(backends::sdl::kDefaultFontFile), second(backends::sdl::kDefaultFontFile),
      none(missing);
  for (Window* w : {&first, &second, &none}) w->host.Frame();
  EXPECT_GT(first.WhitePixels(), 300);
  EXPECT_GT(second.WhitePixels(), 300);
  EXPECT_EQ(none.WhitePixels(), 0);
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "font '" + missing.string() + "' cannot be opened"));
}

TEST(SdlRendererLabels, ALabelsFileMustBeAnObjectOfTexts) {
  desktoptest::TempDir dir;
  struct Case {
    const char* text;
    const char* error;  // empty: accepted
  } cases[] = {
      {R"({"button_next": "Next"})", ""},
      {R"({"button_next": 3})", "key \"button_next\": expected text, got a number"},
      {R"(["Next"])", "expected a JSON object of key -> text, got a list"},
      {R"({"a": {"b": "c"}})", "key \"a\": expected text, got an object"},
      {"{", "parse"},
  };
  for (const Case& c : cases) {
    const auto file = dir.path() / "labels.json";
    std::ofstream(file) << c.text;
    if (*c.error == 0) {
      EXPECT_EQ(backends::sdl::ReadPictureLabels(file).at("button_next"), "Next");
      continue;
    }
    try {
      backends::sdl::ReadPictureLabels(file);
      ADD_FAILURE() << c.text << " was accepted";
    } catch (const std::runtime_error& e) {
      EXPECT_NE(std::string(e.what()).find(c.error), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find("labels.json"), std::string::npos) << e.what();
    }
  }
}

}  // namespace

namespace {

// A slanting stroke, black on white: across its edge the pixels step through greys (the
// feather) instead of jumping from ink to paper, and its core stays full ink.
TEST_F(SdlRendererTest, TheStrokeIsAntiAliasedItsEdgePixelsTakeIntermediateColours) {
  // 9 x 16 units cover the whole canvas, so any pixel that is not white comes from the stroke.
  Fill(Root("Paper"), {9, 16}, {1, 1, 1, 1});
  auto& line = Root("Line").AddComponent<engine::Polyline>();
  // At 60 pixels a unit this is about 7 pixels, wide enough to have a solid core between its two
  // soft edges.
  line.width = 0.12f;  // the game's stroke
  line.color = {0, 0, 0, 1};
  line.SetPositionCount(3);
  line.SetPosition(0, {-3.3f, -2.1f, 0});
  line.SetPosition(1, {3.1f, 1.7f, 0});
  line.SetPosition(2, {2.2f, 4.4f, 0});
  Draw();
  canvas.Save(dir.path() / "stroke_aa.png");
  // Black on white gives greys with equal channels, so red alone sorts the pixels: below 16 is
  // ink, 16 to 239 is an edge, and the rest is paper.
  int ink = 0, between = 0;
  for (int y = 0; y < canvas.height(); ++y)
    for (int x = 0; x < canvas.width(); ++x) {
      const Rgb c = canvas.At(x, y);
      if (c.r < 16) ++ink;
      else if (c.r < 240) ++between;
    }
  EXPECT_GT(ink, 300) << "the core";
  // A jagged line has no grey at all; a feathered one grays its whole outline.
  EXPECT_GT(between, ink / 4) << "edge pixels with intermediate colours";
  // The midpoint of the first segment: (-3.3 + 3.1) / 2 = -0.1 and (-2.1 + 1.7) / 2 = -0.2.
  const Rgb centre = At({-0.1f, -0.2f});  // on the first segment
  EXPECT_LT(centre.r, 16) << centre;
}

}  // namespace

// However long a text, it stays inside its box: wrapped, shrunk, and at the smallest size cut
// with an ellipsis (a promotion tile's 3,000-character game name once ran across the tiles
// below it).
TEST_F(SdlRendererTest, ATextTooLongForItsBoxIsShrunkThenCutAndNeverLeavesIt) {
  std::string words;
  while (words.size() < 3000) words += "Puzzle Adventure ";
  std::string accents;
  while (accents.size() < 3000) accents += "\xC3\xA9t\xC3\xA9 ";
  const struct {
    const char* name;
    std::string text;
    Vec2 box;
  } cases[] = {
      {"words in a one-line box", words, {5, 1}},
      {"one endless word", std::string(3000, 'W'), {5, 1}},
      {"two-byte characters", accents, {5, 1}},
      {"words in a taller box", words, {5, 2.5f}},
  };
  const Rgb white{255, 255, 255};
  for (const auto& c : cases) {
    engine::Node& caption = Root(c.name);
    caption.SetSize(c.box);
    auto& text = caption.AddComponent<engine::Text>();
    text.text = c.text;
    text.fontSize = 0.5f;
    Draw();
    // 60 pixels a unit, the box centred at (270, 480); a pixel of slack for anti-aliasing.
    const int halfW = static_cast<int>(c.box.x * 30) + 1,
              halfH = static_cast<int>(c.box.y * 30) + 1;
    const int x0 = 270 - halfW, x1 = 270 + halfW, y0 = 480 - halfH, y1 = 480 + halfH;
    EXPECT_GT(canvas.Count(x0, y0, x1, y1, white, 40), 50) << c.name << ": nothing drawn";
    const int outside =
        canvas.Count(0, 0, 540, y0, white, 40) + canvas.Count(0, y1, 540, 960, white, 40) +
        canvas.Count(0, y0, x0, y1, white, 40) + canvas.Count(x1, y0, 540, y1, white, 40);
    EXPECT_EQ(outside, 0) << c.name;
    canvas.Save(dir.path() / (std::string(c.name) + ".png"));
    caption.Destroy();
    Draw();
  }
}
