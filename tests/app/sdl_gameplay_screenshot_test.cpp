// The real game (every module, the bundled first level) drawn by the desktop renderer into a
// surface, checked where a player would look: the question picture with its missing part,
// markers that only a hint shows, the line under a stroke, and the answer picture with the
// Next button once the stroke solved the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "app_options.h"
#include "game_app.h"
#include "gameplay/gameplay_manager.h"
#include "gameplay/ui_manager.h"
#include "gameplay_screen.h"
#include "engine/camera.h"
#include "engine/pointer_buttons.h"
#include "backends/sdl/sdl_renderer.h"
#include "backends/sdl/sdl_test_util.h"
#include "backends/headless/headless_host.h"
#include "engine/ui.h"
#include "ui/toast_message.h"

namespace {

using engine::Vec2;
using engine::Vec3;
using sdltest::Near;
using sdltest::Rgb;

const Rgb kCream{255, 248, 236};      // the pictures' paper
const Rgb kOutline{51, 48, 46};       // the pictures' ink, the missing part's too
const Rgb kLine{26, 26, 26};          // the stroke's line
const Rgb kMarker{242, 77, 64};       // a shown marker's centre
const Rgb kHintFace{244, 166, 42};    // the Hint button
const Rgb kNextFace{63, 174, 90};     // the Next button

class SdlGameplayScreenshot : public ::testing::Test {
 protected:
  SdlGameplayScreenshot() : canvas(540, 960), renderer(canvas.renderer(), Options()) {
    options.assetsDir = sdltest::AssetsDir();
    game = std::make_unique<app::GameApp>(host, options);
    game->Configure();
    game->Start();
    if (!game->RunUntilReady()) throw std::runtime_error("the game did not start");
    host.engine.SetRenderer(&renderer);
    parts = game->context().parts.Get<app::GameplayParts>();
    for (const engine::Image* m : parts.board->currentPoints) {
      const Vec3 p = m->node().WorldPosition();
      points.push_back({p.x, p.y});
    }
  }

  static backends::sdl::SdlRendererOptions Options() {
    backends::sdl::SdlRendererOptions o;
    o.pictureDir = sdltest::AssetsDir() / "ui";
    o.labels = backends::sdl::ReadPictureLabels(o.pictureDir / "labels.json");
    o.decodeOnWorker = false;
    return o;
  }

  Rgb At(Vec2 world) const { return canvas.AtWorld(*parts.camera, world); }
  Vec2 Screen(Vec2 world) const {
    const Vec3 s = parts.camera->WorldToScreenPoint({world.x, world.y, 0});
    return {s.x, s.y};
  }
  // The pointer dragged from points[from] to points[to], in steps of at most 0.1 units.
  void Drag(std::size_t from, std::size_t to) {
    for (std::size_t i = from; i < to; ++i) {
      const Vec2 a = points[i], b = points[i + 1];
      const int steps = std::max(1, static_cast<int>(std::ceil(engine::Distance(a, b) / 0.1f)));
      for (int k = 1; k <= steps; ++k) {
        const float t = static_cast<float>(k) / steps;
        host.input.Move(Screen({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}));
        host.Frame();
      }
    }
  }
  Vec2 Midpoint(std::size_t i) const {
    return {(points[i].x + points[i + 1].x) / 2, (points[i].y + points[i + 1].y) / 2};
  }

  sdltest::DummyVideo video;
  sdltest::Canvas canvas;
  backends::sdl::SdlSceneRenderer renderer;
  backends::headless::HeadlessHost host;
  app::AppOptions options;
  std::unique_ptr<app::GameApp> game;
  app::GameplayParts parts;
  std::vector<Vec2> points;
};

TEST_F(SdlGameplayScreenshot, QuestionHintStrokeThenAnswerWithNext) {
  ASSERT_GE(points.size(), 5u);
  host.Frame();
  canvas.Save(sdltest::ScreenshotDir() / "gameplay_question.png");
  // The question: paper where the missing part goes; the markers on it cannot be seen.
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    EXPECT_TRUE(Near(At(Midpoint(i)), kCream, 12)) << "midpoint " << i << " " << At(Midpoint(i));
  for (Vec2 p : points) EXPECT_FALSE(Near(At(p), kMarker, 40)) << At(p);
  EXPECT_TRUE(Near(At({-1.2f, -6}), kHintFace, 8)) << "the Hint button " << At({-1.2f, -6});

  parts.board->ShowHint();  // what a rewarded ad's reward does
  host.Seconds(0.2f);
  canvas.Save(sdltest::ScreenshotDir() / "gameplay_hint.png");
  for (Vec2 p : points) EXPECT_TRUE(Near(At(p), kMarker, 8)) << "after the hint " << At(p);

  // Halfway through the stroke: the line lies along the part already drawn.
  const std::size_t half = points.size() / 2;
  host.input.Down(Screen(points[0]));
  host.Frame();
  Drag(0, half);
  canvas.Save(sdltest::ScreenshotDir() / "gameplay_stroke.png");
  for (std::size_t i = 0; i < half; ++i)
    EXPECT_TRUE(Near(At(Midpoint(i)), kLine, 12)) << "under the line " << i << " " << At(Midpoint(i));
  EXPECT_FALSE(Near(At(Midpoint(half + 1)), kLine, 60)) << "not drawn yet";

  Drag(half, points.size() - 1);
  host.input.Up();
  host.Frame();
  host.Seconds(1.5f);  // the complete menu after 0.3 s, Next pops in after 0.5 s more
  canvas.Save(sdltest::ScreenshotDir() / "gameplay_answer.png");
  ASSERT_TRUE(parts.board->answerImage->node().activeInHierarchy());
  // The answer: the missing part drawn in ink where the paper was; the Next button in place
  // of the Hint button.
  for (std::size_t i = 0; i + 1 < points.size(); ++i)
    EXPECT_TRUE(Near(At(Midpoint(i)), kOutline, 30)) << "answer " << i << " " << At(Midpoint(i));
  EXPECT_TRUE(Near(At({1.2f, -6}), kNextFace, 8)) << "the Next button " << At({1.2f, -6});
}

}  // namespace

namespace {

TEST_F(SdlGameplayScreenshot, AToastSlidesInFromTheTopEdgeOverTheGame) {
  host.Frame();
  // The panel hangs above the screen's top edge until a toast slides it in.
  const Rgb before = canvas.At(270, 20);
  ToastMessage::Show("Ads Break!", {1, 1, 1, 1}, 1.0f, 0.3f);
  host.Seconds(0.5f);
  canvas.Save(sdltest::ScreenshotDir() / "gameplay_toast.png");
  // A dark panel 1.2 units (72 pixels) high under the edge, its text white on it (sampled on
  // the right, clear of the home button in the top-left corner).
  const Rgb panel = canvas.At(480, 36);
  EXPECT_LT(panel.r + panel.g + panel.b, before.r + before.g + before.b) << panel;
  EXPECT_TRUE(Near(canvas.At(480, 90), before, 6)) << "below the panel, the game as it was";
  EXPECT_GT(canvas.Count(150, 10, 390, 62, Rgb{255, 255, 255}, 60), 150) << "the message";
  host.Seconds(2.0f);
  EXPECT_TRUE(Near(canvas.At(480, 36), canvas.At(480, 90), 6)) << "gone again";
}

}  // namespace

namespace {

// The picture's pixels along one row across the board.
std::vector<Rgb> BoardRow(const sdltest::Canvas& canvas, const engine::Camera& camera, float y) {
  std::vector<Rgb> row;
  for (float x = -4; x <= 4; x += 0.02f) row.push_back(canvas.AtWorld(camera, {x, y}));
  return row;
}

int Differing(const std::vector<Rgb>& a, const std::vector<Rgb>& b) {
  int n = 0;
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += !Near(a[i], b[i], 10);
  return n;
}

// A stroke that touched two of the seven markers: a few frames after the release the whole
// picture stands shifted sideways; a moment later it is back where it was.
TEST_F(SdlGameplayScreenshot, AMissedStrokeShakesThePicture) {
  host.Frame();
  const std::vector<Rgb> rest = BoardRow(canvas, *parts.camera, 0.5f);
  host.input.Down(Screen(points[0]));
  host.Frame();
  Drag(0, 1);
  host.input.Up();
  host.Frame();
  host.Frames(2);
  canvas.Save(sdltest::ScreenshotDir() / "gameplay_shake.png");
  EXPECT_GT(Differing(rest, BoardRow(canvas, *parts.camera, 0.5f)), 10) << "the picture moved";
  host.Seconds(0.5f);
  EXPECT_EQ(Differing(rest, BoardRow(canvas, *parts.camera, 0.5f)), 0) << "back at rest";
}

}  // namespace

namespace {

// Light (lettering) pixels in the band under the picture where the new player's guide stands.
int GuideInk(const sdltest::Canvas& canvas, const engine::Camera& camera) {
  int n = 0;
  for (float y = -4.8f; y <= -4.3f; y += 0.02f)
    for (float x = -4.3f; x <= 4.3f; x += 0.02f) {
      const Rgb c = canvas.AtWorld(camera, {x, y});
      n += c.r + c.g + c.b > 500;  // the backdrop is dark navy
    }
  return n;
}

TEST_F(SdlGameplayScreenshot, TheGuideLineStandsUnderThePictureUntilTheFirstStroke) {
  host.Frame();
  canvas.Save(sdltest::ScreenshotDir() / "gameplay_guide.png");
  EXPECT_GT(GuideInk(canvas, *parts.camera), 200) << "the guide's letters";
  host.input.Down(Screen(points[0]));
  host.Frame();
  Drag(0, 1);
  host.input.Up();
  host.Frame();
  host.Seconds(0.7f);
  EXPECT_EQ(GuideInk(canvas, *parts.camera), 0) << "faded out after the stroke";
}

}  // namespace

namespace {

// The home button in the top-left corner: a light disc with a dark house on it, clear of the
// caption; pressing it leaves the level for the lobby.
TEST_F(SdlGameplayScreenshot, TheHomeButtonStandsInTheTopLeftCorner) {
  host.Frame();
  canvas.Save(sdltest::ScreenshotDir() / "gameplay_home.png");
  const Rgb disc{244, 239, 228};
  EXPECT_TRUE(Near(At({-3.7f - 0.33f, 6.2f}), disc, 12)) << At({-4.03f, 6.2f});
  int ink = 0;
  for (float x = -4.2f; x <= -3.2f; x += 0.02f)
    for (float y = 5.7f; y <= 6.7f; y += 0.02f) ink += Near(At({x, y}), kOutline, 30);
  EXPECT_GT(ink, 100) << "the house drawn on it";
  ASSERT_NE(parts.home, nullptr);
  const auto centre = engine::PointerButtons::CentreOf(host.engine, *parts.home);
  ASSERT_TRUE(centre.has_value());
  host.input.Down(*centre);
  host.Frame();
  host.input.Up();
  host.Frame();
  host.Seconds(2.5f);
  EXPECT_NE(host.engine.screens().Find("Lobby"), nullptr);
  EXPECT_EQ(host.engine.screens().Find(app::kGameplayScreen), nullptr);
}

}  // namespace

namespace {

// The longest notices the editor makes (a save naming a deep path, the refusal) stay inside
// the toast panel: wrapped and shrunk, no letter beyond the panel's edges, none cut by the
// window.
TEST_F(SdlGameplayScreenshot, ALongToastWrapsAndShrinksInsideThePanel) {
  const std::string deep =
      "/home/someone/projects/onestroke/level-packs/spring-collection-2027/drafts/second-pass/"
      "reviewed-by-design/levels/cup.json";
  const std::string messages[] = {"Saved 32 markers to " + deep,
                                  "Cannot save: the level has no shown markers"};
  for (const std::string& message : messages) {
    SCOPED_TRACE(message);
    ToastMessage::Show(message, {1, 1, 1, 1}, 2.0f, 0.3f);
    host.Seconds(0.6f);
    if (message == messages[0]) canvas.Save(sdltest::ScreenshotDir() / "gameplay_toast_long.png");
    // The panel spans x 30..510 and the top 72 rows; the text's box is 456 pixels wide.
    int inside = 0, beyond = 0;
    for (int y = 0; y < 72; ++y)
      for (int x = 0; x < 540; ++x) {
        const Rgb c = canvas.At(x, y);
        if (c.r + c.g + c.b < 600) continue;  // not the white lettering
        (x >= 38 && x <= 502 ? inside : beyond) += 1;
      }
    EXPECT_GT(inside, 200) << "the message is there";
    EXPECT_EQ(beyond, 0) << "letters beyond the panel's inner edge";
    host.Seconds(3.0f);
  }
}

}  // namespace
