/*
 * Builds the gallery as one root with a child node per page and spreads the tiles over those pages
 * by index. With several pages, the show function keeps one page active and updates the caption
 * and arrow buttons to match. The click handlers outlive the builder, so they own what they need
 * through shared pointers and copies, while GalleryParts hands the caller raw pointers to the
 * components.
 */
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
// Six columns take 5 * 1.42 + 1.3 = 8.4 units, which fits the 9 visible.
constexpr float kTile = 1.3f, kGap = 0.12f;

// A page button: the picture of a plain button, which carries no caption, and a caption.
engine::Button& PageButton(engine::Node& parent, const char* name, float x, const char* text) {
  engine::Node& node = Element(parent, name, {x, -4.1f, 0}, {2, 1});
  node.AddComponent<engine::Image>().sprite = {"button_Play", 2, 1};  // a plain blue button
  auto& label = Element(node, "Label", {}, {2, 1}).AddComponent<engine::Text>();
  label.text = text;
  label.fontSize = 0.6f;
  label.color = {1, 1, 1, 1};
  return node.AddComponent<engine::Button>();
}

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
  // Centres the grid on x = 0: the columns run from -3.55 to 3.55.
  const float left = -step * (kColumns - 1) / 2;
  // Rounds up, so 36 levels make one page and 37 make two; an empty catalogue still gets one page.
  const int pages = std::max(1, (levelCount + kGalleryPageSize - 1) / kGalleryPageSize);
  std::vector<engine::Node*> pageNodes;
  for (int p = 0; p < pages; ++p)
    pageNodes.push_back(&root.CreateChild("Page" + std::to_string(p + 1)));
  for (int i = 0; i < levelCount; ++i) {
    // For i = 40 this gives place 4 on the second page: column 4, row 0, centred at x = 2.13, y =
    // 5.
    const int onPage = i % kGalleryPageSize;
    const int column = onPage % kColumns, row = onPage / kColumns;
    const std::size_t at = static_cast<std::size_t>(i);
    // Solved and shown differ for a solved level without a picture: its tile is reported as solved
    // but looks locked and cannot be pressed.
    const bool isSolved = at < solved.size();
    const bool shown = isSolved && solved[at].has_value();
    engine::Node& tile = Element(*pageNodes[static_cast<std::size_t>(i / kGalleryPageSize)],
                                 "Tile" + std::to_string(i + 1),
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
    // Passes the 0-based catalogue index, whereas GalleryTile::level is 1-based.
    button.onClick.Subscribe([replay, i] {
      if (*replay) (*replay)(i);
    });
    parts.tiles.push_back({i + 1, isSolved, &button});
  }

  // One page shown at a time: the one with the first level not solved yet.
  auto page = std::make_shared<int>(
      std::min(static_cast<int>(solved.size()), std::max(levelCount - 1, 0)) / kGalleryPageSize);
  // Shares the integer that show updates, so the caller can read the current page but not set it.
  // The start index is capped at the last level: with 72 of 72 solved it is 71 / 36 = 1, not a
  // page 2 that does not exist.
  parts.page = page;
  parts.pages = pages;
  if (pages > 1) {
    auto& caption =
        Element(root, "PageCaption", {0, -4.1f, 0}, {3, 1}).AddComponent<engine::Text>();
    caption.fontSize = 0.5f;
    parts.previousPage = &PageButton(root, "PreviousPage", -2.9f, "<");
    parts.nextPage = &PageButton(root, "NextPage", 2.9f, ">");
    // The button pointers are copied because parts is a local; the caption reference stays good
    // while the screen owns that component.
    auto show = [page, pageNodes, pages, &caption, prev = parts.previousPage,
                 next = parts.nextPage](int to) {
      *page = std::clamp(to, 0, pages - 1);
      for (int p = 0; p < pages; ++p) pageNodes[static_cast<std::size_t>(p)]->SetActive(p == *page);
      caption.text = std::to_string(*page + 1) + " / " + std::to_string(pages);
      prev->interactable = *page > 0;
      next->interactable = *page < pages - 1;
    };
    // Page nodes are all created active, so this first call is what hides the others.
    show(*page);
    parts.previousPage->onClick.Subscribe([show, page] { show(*page - 1); });
    parts.nextPage->onClick.Subscribe([show, page] { show(*page + 1); });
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
