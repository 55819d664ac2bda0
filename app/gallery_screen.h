// The gallery: the answer pictures of the levels solved so far, the first pass of the
// catalogue in order, as thumbnails; levels not solved yet show a locked tile. A solved tile
// replays its level (nothing stored, no progress reported); Back returns to the lobby.
//
// Layout (world units, 9 x 16 visible): the title at the top, a grid of six columns and six
// rows, Back at the bottom. A catalogue of more than 36 levels is shown 36 tiles a page, with
// a page caption and the buttons to the previous and the next page under the grid; the
// gallery opens on the page of the first level not solved yet.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "engine/engine.h"
#include "engine/ui.h"

namespace engine {
class Button;
class Camera;
}  // namespace engine

namespace app {

inline constexpr const char* kGalleryScreen = "Gallery";

struct GalleryTile {
  int level = 0;  // 1-based: its number on the first pass
  bool solved = false;
  engine::Button* button = nullptr;
};

inline constexpr int kGalleryPageSize = 36;

struct GalleryParts {
  engine::Camera* camera = nullptr;
  std::vector<GalleryTile> tiles;  // every level's, on every page (hidden off the page shown)
  engine::Button* back = nullptr;
  // With more than one page: the page buttons (null otherwise), and the page shown (0-based).
  engine::Button* previousPage = nullptr;
  engine::Button* nextPage = nullptr;
  int pages = 1;
  std::shared_ptr<const int> page;
};

// `levelCount` tiles; `solved[i]` is the answer picture of solved level i (the first pass,
// in order: one entry per solved level), or nothing for a solved level whose file cannot be
// read, whose tile stays locked. `onReplay(index)` runs for a solved tile's click with its
// catalogue index; `onBack` for Back.
GalleryParts BuildGalleryScreen(engine::Screen& screen, int levelCount,
                                const std::vector<std::optional<engine::Sprite>>& solved,
                                std::function<void(int)> onReplay, std::function<void()> onBack);

}  // namespace app
