// Where the real game's things are in its window, from the screens' own builders and camera:
// the lobby's Play button and the first level's hidden points, in window pixels (origin top
// left) of a window of the display's size, which shows the display one to one. Shared by the
// window tests and the window benchmarks, which drive the game with a mouse.
#pragma once

#include <cmath>
#include <filesystem>
#include <utility>
#include <vector>

#include "engine/camera.h"
#include "engine/engine.h"
#include "gameplay/level_pack.h"
#include "gameplay_screen.h"
#include "lobby_screen.h"

namespace windowpoints {

using Point = std::pair<int, int>;

inline Point InWindow(const engine::Camera& camera, engine::Vec3 world, int windowHeight) {
  const engine::Vec3 s = camera.WorldToScreenPoint(world);
  return {static_cast<int>(std::lround(s.x)), windowHeight - static_cast<int>(std::lround(s.y))};
}

// The first level's points: the board's point holder sits at the gameplay camera's origin.
inline std::vector<Point> FirstLevelInWindow(const std::filesystem::path& assets,
                                             int windowHeight) {
  const LevelPack pack = LoadLevelPack(assets / "levels");
  engine::Engine engine;
  engine.screens().Register("View", [](engine::Screen& s) {
    s.CreateRoot("Camera").AddComponent<engine::Camera>(app::BoardLayout::kOrthographicSize);
  });
  engine::Camera& camera =
      *engine.screens().LoadNow("View").Find("Camera")->GetComponent<engine::Camera>();
  std::vector<Point> pixels;
  for (engine::Vec2 p : pack.levels.front().positions)
    pixels.push_back(InWindow(camera, {p.x, p.y, 0}, windowHeight));
  return pixels;
}

// The lobby's Play button.
inline Point PlayInWindow(int windowHeight) {
  engine::Engine engine;
  app::LobbyParts lobby;
  engine.screens().Register(app::kLobbyScreen,
                            [&lobby](engine::Screen& s) { lobby = app::BuildLobbyScreen(s); });
  engine.screens().LoadNow(app::kLobbyScreen);
  return InWindow(*lobby.camera, lobby.play->node().WorldPosition(), windowHeight);
}

}  // namespace windowpoints
