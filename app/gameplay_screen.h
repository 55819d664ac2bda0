// The gameplay screen: camera, level catalogue, board, drawing input, HUD and the level
// controller, wired together. The board's geometry is shared with the authoring screen, so
// positions captured there land on the same spot here.
//
// Layout (world units): an orthographic camera of half height 8 on the portrait display
// (9 x 16 units at 540 x 960); the pictures, about 8 x 8, centred on the point holder at the
// origin; the caption and done icon above the board, Hint (left) and Next (right) below it,
// clear of the banner strip along the bottom edge.
//
// Roots are created in dependency order (what is referenced before what references it), so
// a screen unload, which destroys the last root first, takes every referrer down before the
// things it listens to.
#pragma once

#include <vector>

#include "gameplay/level_data.h"
#include "gameplay/level_pack.h"
#include "gameplay/level_store.h"
#include "engine/engine.h"

namespace engine {
class Button;
class Camera;
class Image;
}  // namespace engine
class DrawCursor;
class DrawManager;
class GameManager;
class GameplayManager;
class FirstLevelGuide;
class LevelManager;
class StrokeFeedback;
class UIManager;

namespace app {

inline constexpr const char* kGameplayScreen = "Gameplay";

struct BoardLayout {
  static constexpr float kOrthographicSize = 8;  // half the visible height
  static constexpr float kPictureSize = kBoardSize;  // the pack's pictures: 8 x 8 units
  static constexpr float kPointRadius = 0.25f;   // a marker's collider
  static constexpr float kCursorRadius = 0.1f;   // the drawing cursor's collider
  static constexpr float kLineWidth = 0.12f;
};

// The board's pictures and point holder under `root` (shared with the authoring screen).
struct BoardNodes {
  engine::Image* question = nullptr;
  engine::Image* answer = nullptr;
  engine::Node* pointHolder = nullptr;
};
BoardNodes BuildBoard(engine::Node& root);

// One point marker: an image (alpha animated by the board) and a resting collider.
engine::Node& MakePoint(engine::Node& parent);
// The stroke: a polyline and the DrawLine that feeds it.
engine::Node& MakeLine(engine::Node& parent);

// What the gameplay screen's builder made, for whoever composes it (the gameplay module keeps
// it while the screen is up: screen_parts.h).
struct GameplayParts {
  engine::Camera* camera = nullptr;
  LevelManager* levels = nullptr;
  GameplayManager* board = nullptr;
  DrawCursor* cursor = nullptr;
  DrawManager* draw = nullptr;
  UIManager* hud = nullptr;
  engine::Button* hint = nullptr;
  engine::Button* next = nullptr;
  GameManager* game = nullptr;
  StrokeFeedback* feedback = nullptr;
  FirstLevelGuide* guide = nullptr;
  engine::Button* home = nullptr;  // back to the lobby
};

// Builds the gameplay screen with `levels` as its catalogue (a store shared with whoever
// passed it: levels read once stay read for the next screen).
GameplayParts BuildGameplayScreen(engine::Screen& screen, LevelStore levels);
// The same with levels already in memory.
GameplayParts BuildGameplayScreen(engine::Screen& screen, std::vector<LevelData> levels);

}  // namespace app
