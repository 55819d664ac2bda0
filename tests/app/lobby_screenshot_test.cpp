// The lobby and the loading bar drawn by the desktop renderer into a surface, checked where a
// player would look: the Play button, the switches' faces for on and off, and the bar's fill
// half way through the count after Play.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <stdexcept>
#include <utility>

#include <unistd.h>

#include "app_options.h"
#include "editor_screen.h"
#include "editor_session.h"
#include "gallery_screen.h"
#include "game_app.h"
#include "gameplay/editor_tool.h"
#include "gameplay/level_editor_manager.h"
#include "gameplay/level_pack.h"
#include "lobby_screen.h"
#include "engine/camera.h"
#include "engine/pointer_buttons.h"
#include "backends/sdl/sdl_renderer.h"
#include "backends/sdl/sdl_test_util.h"
#include "backends/headless/headless_host.h"
#include "engine/ui.h"
#include "ui/loading_bar.h"

namespace {

using engine::Vec2;
using sdltest::Near;
using sdltest::Rgb;

const Rgb kPlayFace{63, 174, 90};
const Rgb kOnFace{63, 174, 90};
const Rgb kOffFace{122, 135, 151};
const Rgb kFill{77, 191, 89};
const Rgb kTrack{89, 89, 89};

class SdlLobbyScreenshot : public ::testing::Test {
 public:
  static backends::sdl::SdlRendererOptions Options();

 protected:
  SdlLobbyScreenshot() : canvas(540, 960), renderer(canvas.renderer(), Options()) {
    options.assetsDir = sdltest::AssetsDir();
    host.prefs().SetInt("setting_data_music", 0);
    game = std::make_unique<app::GameApp>(host, options);
    game->context().startSceneOverride.clear();  // as the desktop starts: at the lobby
    game->Configure();
    game->Start();
    if (!game->RunUntilReady()) throw std::runtime_error("the lobby did not come up");
    host.engine.SetRenderer(&renderer);
    camera = game->context().parts.Get<app::LobbyParts>().camera;
  }
  Rgb At(Vec2 world) const { return canvas.AtWorld(*camera, world); }

  sdltest::DummyVideo video;
  sdltest::Canvas canvas;
  backends::sdl::SdlSceneRenderer renderer;
  backends::headless::HeadlessHost host;
  app::AppOptions options;
  std::unique_ptr<app::GameApp> game;
  engine::Camera* camera = nullptr;
};

backends::sdl::SdlRendererOptions SdlLobbyScreenshot::Options() {
  backends::sdl::SdlRendererOptions o;
  o.pictureDir = sdltest::AssetsDir() / "ui";
  o.labels = backends::sdl::ReadPictureLabels(o.pictureDir / "labels.json");
  o.decodeOnWorker = false;
  return o;
}

TEST_F(SdlLobbyScreenshot, PlayAndTheSwitchesThenTheLoadingBarAfterPlay) {
  host.Frame();
  canvas.Save(sdltest::ScreenshotDir() / "lobby.png");
  EXPECT_TRUE(Near(At({-1.6f, 1.5f}), kPlayFace, 8)) << "Play " << At({-1.6f, 1.5f});
  EXPECT_TRUE(Near(At({1.4f, -1.5f}), kOnFace, 8)) << "sound on " << At({1.4f, -1.5f});
  EXPECT_TRUE(Near(At({1.4f, -3}), kOffFace, 8)) << "music off " << At({1.4f, -3});
  EXPECT_TRUE(Near(At({1.4f, -4.5f}), kOffFace, 8)) << "vibration off " << At({1.4f, -4.5f});

  // The lobby and its camera go before the count starts: take the bar's pixels now.
  auto pixel = [&](Vec2 world) {
    const engine::Vec3 s = camera->WorldToScreenPoint({world.x, world.y, 0});
    return std::pair{static_cast<int>(s.x), canvas.height() - 1 - static_cast<int>(s.y)};
  };
  const auto [fx, fy] = pixel({-2.5f, -0.2f});
  const auto [tx, ty] = pixel({2.5f, -0.2f});
  ASSERT_TRUE(game->context().parts.Get<app::LobbyParts>().play->Click());
  while (LoadingBar::Instance->progress() < 50 || !LoadingBar::Instance->shown()) host.Frame();
  canvas.Save(sdltest::ScreenshotDir() / "loading.png");
  EXPECT_TRUE(Near(canvas.At(fx, fy), kFill, 8)) << "the filled half " << canvas.At(fx, fy);
  EXPECT_TRUE(Near(canvas.At(tx, ty), kTrack, 8)) << "the half to go " << canvas.At(tx, ty);
}

// Play held down is drawn smaller than Play at rest (its edge shows the backdrop), springs
// back when the press slides off, and a hovering mouse lifts it a little past its edge.
TEST_F(SdlLobbyScreenshot, PlayHeldDownShrinksAndAHoveringMouseLiftsIt) {
  host.Frame();
  const app::LobbyParts lobby = game->context().parts.Get<app::LobbyParts>();
  const auto centre = engine::PointerButtons::CentreOf(host.engine, *lobby.play);
  ASSERT_TRUE(centre.has_value());
  const Vec2 nearEdge{-1.9f, 1.5f}, pastEdge{-2.07f, 1.5f};
  const Rgb backdrop = At({-3.5f, 1.5f});
  EXPECT_TRUE(Near(At(nearEdge), kPlayFace, 8)) << "at rest " << At(nearEdge);
  EXPECT_TRUE(Near(At(pastEdge), backdrop, 8)) << "at rest, past the edge " << At(pastEdge);

  host.input.Down(*centre);
  host.Seconds(0.3f);
  canvas.Save(sdltest::ScreenshotDir() / "lobby_play_pressed.png");
  EXPECT_TRUE(Near(At(nearEdge), backdrop, 8)) << "held down " << At(nearEdge);
  EXPECT_TRUE(Near(At({0.6f, 1.9f}), kPlayFace, 8)) << "the face, smaller";

  host.input.Move({centre->x, centre->y - 300});  // slid off: released look, no click
  host.Seconds(0.3f);
  EXPECT_TRUE(Near(At(nearEdge), kPlayFace, 8)) << "sprung back " << At(nearEdge);
  host.input.Up();
  host.Frame();
  EXPECT_TRUE(lobby.play->interactable) << "no click";

  host.input.Hover(*centre);
  host.Seconds(0.3f);
  canvas.Save(sdltest::ScreenshotDir() / "lobby_play_hover.png");
  EXPECT_FALSE(Near(At(pastEdge), backdrop, 30)) << "hovered: the rim is there " << At(pastEdge);
  host.input.Hover({centre->x, centre->y - 300});
  host.Seconds(0.3f);
  EXPECT_TRUE(Near(At(pastEdge), backdrop, 8)) << "left " << At(pastEdge);
}

// The gallery after two solved levels: their answer pictures in the first two tiles, the
// padlock on the rest.
TEST_F(SdlLobbyScreenshot, TheGalleryShowsSolvedPicturesAndLockedTiles) {
  host.prefs().SetInt("game_level", 3);
  host.Frame();
  const app::LobbyParts lobby = game->context().parts.Get<app::LobbyParts>();
  ASSERT_NE(lobby.gallery, nullptr);
  ASSERT_TRUE(lobby.gallery->Click());
  host.Seconds(2.5f);
  const app::GalleryParts gallery = game->context().parts.Get<app::GalleryParts>();
  ASSERT_GE(gallery.tiles.size(), 3u);
  canvas.Save(sdltest::ScreenshotDir() / "gallery.png");
  const engine::Camera& cam = *gallery.camera;
  auto centreOf = [&](std::size_t i) {
    const engine::Vec3 p = gallery.tiles[i].button->node().WorldPosition();
    return Vec2{p.x, p.y};
  };
  const Rgb lockFace{61, 74, 92}, lockMetal{138, 151, 168};
  for (std::size_t i : {0u, 1u}) {
    const Vec2 c = centreOf(i);
    // A picture's paper in the tile's corner area, not the locked card's slate.
    EXPECT_FALSE(Near(canvas.AtWorld(cam, {c.x - 0.45f, c.y + 0.45f}), lockFace, 12)) << i;
  }
  for (std::size_t i : {2u, 3u, 10u}) {
    const Vec2 c = centreOf(i);
    EXPECT_TRUE(Near(canvas.AtWorld(cam, {c.x - 0.45f, c.y + 0.45f}), lockFace, 12))
        << "locked " << i << " " << canvas.AtWorld(cam, {c.x - 0.45f, c.y + 0.45f});
    EXPECT_TRUE(Near(canvas.AtWorld(cam, {c.x + 0.18f, c.y - 0.2f}), lockMetal, 16))
        << "the padlock " << i << " " << canvas.AtWorld(cam, {c.x + 0.18f, c.y - 0.2f});
  }
}

// The level editor as the window shows it: the question picture, the markers where the file
// puts them, and a marker dragged with the pointer drawn where it was dropped.
TEST(SdlEditorScreenshot, TheMarkersAreDrawnWhereTheFileAndTheDragPutThem) {
  sdltest::DummyVideo video;
  sdltest::Canvas canvas(540, 960);
  backends::sdl::SdlSceneRenderer renderer(canvas.renderer(), SdlLobbyScreenshot::Options());
  backends::headless::HeadlessHost host;
  app::AppOptions options;
  options.assetsDir = sdltest::AssetsDir();
  app::GameApp game(host, options);
  game.context().startSceneOverride = "NONE";
  const LevelPack pack = LoadLevelPack(options.levels());
  LevelData level = pack.levels.front();
  level.positions = {{-2, 2}, {2, -2}};
  // The level file and copies of its pictures in a folder of this run's own (two builds' tests
  // may run at once on one machine).
  const auto dir = std::filesystem::temp_directory_path() /
                   ("onestroke_sdl_editor_test-" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  for (engine::Sprite* sprite : {&level.questionSprite, &level.answerSprite}) {
    const std::filesystem::path copy = dir / std::filesystem::path(sprite->name).filename();
    std::filesystem::copy_file(sprite->name, copy);
    sprite->name = copy.string();
  }
  const auto beside = dir / "level.json";
  SaveLevelFile(beside, level);
  {
    app::EditorSession session(game.context(), beside);
    game.Configure();
    session.RegisterScreens();
    game.Start();
    session.Open();
    host.engine.SetRenderer(&renderer);
    const app::EditorParts parts = game.context().parts.Get<app::EditorParts>();
    const engine::Camera& camera = *parts.tool->camera;
    auto screen = [&](Vec2 w) {
      const engine::Vec3 s = camera.WorldToScreenPoint({w.x, w.y, 0});
      return Vec2{s.x, s.y};
    };
    host.input.Down(screen({2, -2}));
    host.Frame();
    host.input.Move(screen({1, 3}));
    host.Frame();
    host.input.Up();
    host.Frame();
    canvas.Save(sdltest::ScreenshotDir() / "editor.png");
    const Rgb marker = sdltest::ToRgb(
        parts.editor->pointHolder->children()[0]->GetComponent<engine::Image>()->color);
    EXPECT_TRUE(Near(canvas.AtWorld(camera, {-2, 2}), marker, 12))
        << canvas.AtWorld(camera, {-2, 2});
    EXPECT_TRUE(Near(canvas.AtWorld(camera, {1, 3}), marker, 12)) << canvas.AtWorld(camera, {1, 3});
    EXPECT_FALSE(Near(canvas.AtWorld(camera, {2, -2}), marker, 40)) << "moved away";
  }
  std::filesystem::remove_all(dir);
}

}  // namespace
