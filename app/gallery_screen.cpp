#include "gallery_screen.h"

#include <algorithm>
#include <string>
#include <utility>

#include "engine/camera.h"
#include "engine/ui.h"
#include "gameplay_screen.h"
#include "scene_element.h"

namespace app {

namespace {

constexpr int kColumns = 6;
constexpr float kTile = 1.3f, kGap = 0.12f;

}  // namespace

GalleryParts BuildGalleryScreen(engine::Screen& screen, int levelCount,
                                const std::vector<std::optional<engine::Sprite>>& solved,
                                std::function<void(int)> onReplay, std::function<void()> onBack) {
  GalleryParts parts;
  parts.camera =
      &screen.CreateRoot("Camera").AddComponent<engine::Camera>(BoardLayout::kOrthographicSize);
  engine::Node& root = screen.CreateRoot("Gallery");
  auto& title = Element(root, "Title", {0, 6.6f, 0}, {8, 1.2f}).AddComponent<engine::Text>();
  title.text = "Gallery";
  title.fontSize = 0.9f;

  auto replay = std::make_shared<std::function<void(int)>>(std::move(onReplay));
  const float step = kTile + kGap;
  const float left = -step * (kColumns - 1) / 2;
  for (int i = 0; i < levelCount; ++i) {
    const int column = i % kColumns, row = i / kColumns;
    const std::size_t at = static_cast<std::size_t>(i);
    const bool isSolved = at < solved.size();
    const bool shown = isSolved && solved[at].has_value();
    engine::Node& tile = Element(root, "Tile" + std::to_string(i + 1),
                                 {left + column * step, 5.0f - row * step, 0}, {kTile, kTile});
    auto& picture = tile.AddComponent<engine::Image>();
    if (shown) {
      picture.sprite = *solved[at];
      picture.sprite.width = picture.sprite.height = kTile;
    } else {
      picture.sprite = {"tile_locked", kTile, kTile};
    }
    auto& button = tile.AddComponent<engine::Button>();
    button.interactable = shown;  // a locked tile takes the press and does nothing
    button.onClick.Subscribe([replay, i] {
      if (*replay) (*replay)(i);
    });
    parts.tiles.push_back({i + 1, isSolved, &button});
  }

  engine::Node& back = Element(root, "Back", {0, -6.6f, 0}, {3, 1.2f});
  back.AddComponent<engine::Image>().sprite = {"button_back", 3, 1.2f};
  parts.back = &back.AddComponent<engine::Button>();
  auto leave = std::make_shared<std::function<void()>>(std::move(onBack));
  parts.back->onClick.Subscribe([leave] {
    if (*leave) (*leave)();
  });
  return parts;
}

}  // namespace app
