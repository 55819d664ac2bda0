#include "system_screen.h"

#include "crosspromo/cross_game.h"
#include "crosspromo/cross_promo_manager.h"
#include "crosspromo/promo_pages.h"
#include "engine/node.h"
#include "engine/ui.h"
#include "hub/system_manager.h"
#include "network/network_debug.h"
#include "scene_element.h"
#include "ui/group_layout.h"
#include "ui/loading_bar.h"
#include "ui/toast_message.h"

namespace app {

using CrossPromo::CrossGame;
using CrossPromo::CrossPromoManager;
using CrossPromo::PromoPages;

namespace {

constexpr float kTileWidth = 7, kTileHeight = 1.6f, kTileSpacing = 1.9f;
// Tiles a page holds: four tiles in a column centred on the holder (y 1) span -2.65 to 4.65,
// clear of the title (from 5.4 up) and of the page row (from -3.9 down), which is clear of
// Close (from -5.3 down).
constexpr int kTilesPerPage = 4;

}  // namespace

ToastMessage& BuildToast(engine::Node& systemRoot) {
  // A panel hanging from the top of the screen: pivot 0 puts it just above the edge, 1 just
  // below it.
  engine::Node& panel = systemRoot.CreateChild("Toast");
  panel.SetLocalPosition({0, 8, 0});
  panel.SetSize({8, 1.2f});
  panel.SetPivot({0.5f, 0});
  auto& group = panel.AddComponent<engine::UIGroup>();
  group.alpha = 0;
  group.blocksRaycasts = false;
  // Over the ad break, under the placeholder ad: a full-screen ad covers the whole screen,
  // toasts included, as a real one does.
  group.sortingOrder = 150;
  auto& background = panel.AddComponent<engine::Image>();
  background.color = {0.1f, 0.1f, 0.1f, 0.85f};
  // The message's box: a long one wraps and shrinks inside the panel, never past the window.
  engine::Node& message = panel.CreateChild("Message");
  message.SetSize({7.6f, 1.1f});
  auto& text = message.AddComponent<engine::Text>();
  text.fontSize = 0.45f;
  auto& toast = systemRoot.AddComponent<ToastMessage>();
  toast.canvasGroup = &group;
  toast.holder = &panel;
  toast.messageText = &text;
  toast.hidePivot = 0;
  toast.showPivot = 1;
  return toast;
}

LoadingBar& BuildLoadingBar(engine::Node& systemRoot) {
  constexpr float kTrack = 6;
  engine::Node& holder = systemRoot.CreateChild("Loading");
  engine::Node& panel = Element(holder, "Panel", {}, {7, 2.4f});
  panel.AddComponent<engine::Image>().color = {0.1f, 0.1f, 0.1f, 0.85f};
  panel.AddComponent<engine::PointerTarget>();  // a press on it starts no stroke
  auto& title = Element(panel, "Title", {0, 0.6f, 0}, {6, 0.8f}).AddComponent<engine::Text>();
  title.text = "Loading";
  title.fontSize = 0.5f;
  engine::Node& track = Element(panel, "Track", {0, -0.2f, 0}, {kTrack, 0.4f});
  track.AddComponent<engine::Image>().color = {0.35f, 0.35f, 0.35f, 1};
  engine::Node& fill = Element(track, "Fill", {-kTrack / 2, 0, 0}, {0, 0.4f});
  fill.SetPivot({0, 0.5f});
  fill.AddComponent<engine::Image>().color = {0.3f, 0.75f, 0.35f, 1};
  auto& label = Element(panel, "Percent", {0, -0.8f, 0}, {3, 0.5f}).AddComponent<engine::Text>();
  label.fontSize = 0.35f;
  auto& bar = holder.AddComponent<LoadingBar>();
  bar.panel = &panel;
  bar.fill = &fill;
  bar.label = &label;
  bar.fullWidth = kTrack;
  return bar;
}

// One tile: a dark plate that is the button, the icon on the left, the name beside it.
engine::Node& BuildCrossPromoTile(engine::Node& parent) {
  engine::Node& tile = Element(parent, "CrossGame", {}, {kTileWidth, kTileHeight});
  tile.AddComponent<engine::Image>().color = {0.2f, 0.27f, 0.36f, 1};
  auto& button = tile.AddComponent<engine::Button>();
  engine::Node& icon = Element(tile, "Icon", {-2.6f, 0, 0}, {1.3f, 1.3f});
  auto& image = icon.AddComponent<engine::Image>();
  auto& name = Element(tile, "Name", {0.8f, 0, 0}, {5, 1}).AddComponent<engine::Text>();
  name.fontSize = 0.5f;
  auto& game = tile.AddComponent<CrossGame>();
  game.actionButton = &button;
  game.gameName = &name;
  game.gameIcon = &image;
  return tile;
}

CrossPromoManager& BuildCrossPromoPanel(engine::Node& systemRoot) {
  engine::Node& panel = Element(systemRoot, "CrossPromo", {}, {9, 16});
  auto& canvas = panel.AddComponent<engine::UIGroup>();
  canvas.alpha = 0;
  canvas.blocksRaycasts = false;
  canvas.sortingOrder = 80;  // over the content screens and the banner, under the ad break
  panel.AddComponent<engine::Image>().color = {0.06f, 0.08f, 0.12f, 0.94f};
  panel.AddComponent<engine::PointerTarget>();  // the backdrop takes the presses meant for what it
                                                // covers
  auto& title = Element(panel, "Title", {0, 6, 0}, {8, 1.2f}).AddComponent<engine::Text>();
  title.text = "More games";
  title.fontSize = 0.9f;
  engine::Node& holder = Element(panel, "Holder", {0, 1, 0}, {8, 10});
  auto& layout = holder.AddComponent<GroupLayout>(true);
  layout.LayoutType = LayoutType::VERTICAL;
  layout.Spacing = kTileSpacing;
  engine::Node& close = Element(panel, "Close", {0, -6, 0}, {4, 1.4f});
  close.AddComponent<engine::Image>().color = {0.85f, 0.33f, 0.31f, 1};
  auto& closeButton = close.AddComponent<engine::Button>();
  auto& closeLabel = Element(close, "Label", {}, {4, 1.4f}).AddComponent<engine::Text>();
  closeLabel.text = "Close";
  closeLabel.fontSize = 0.6f;
  closeButton.onClick.Subscribe([] { CustomSystem::SystemManager::CrossPromo(false); });

  auto& manager = panel.AddComponent<CrossPromoManager>();
  manager.crossGame = [](engine::Node& parent) -> engine::Node& {
    return BuildCrossPromoTile(parent);
  };
  manager.holder = &holder;
  manager.placeHolderImage = {"icon_placeholder", 1.3f, 1.3f};
  manager.promoCanvas = &canvas;

  // After the manager: the pages start once the tiles are made.
  engine::Node& row = Element(panel, "Pages", {0, -4.5f, 0}, {8, 1.2f});
  auto pageButton = [&row](const char* name, float x, const char* label) -> engine::Button& {
    engine::Node& node = Element(row, name, {x, 0, 0}, {1.6f, 1.2f});
    node.AddComponent<engine::Image>().color = {0.2f, 0.27f, 0.36f, 1};
    auto& text = Element(node, "Label", {}, {1.6f, 1.2f}).AddComponent<engine::Text>();
    text.text = label;
    text.fontSize = 0.6f;
    return node.AddComponent<engine::Button>();
  };
  auto& pages = panel.AddComponent<PromoPages>();
  pages.panel = &manager;
  pages.perPage = kTilesPerPage;
  pages.pageRow = &row;
  pages.previous = &pageButton("Previous", -3, "<");
  pages.next = &pageButton("Next", 3, ">");
  pages.pageLabel = &Element(row, "Page", {}, {3, 1.2f}).AddComponent<engine::Text>();
  pages.pageLabel->fontSize = 0.5f;
  return manager;
}

NetworkDebug& BuildNetworkDebugPanel(engine::Node& systemRoot) {
  engine::Node& panel = Element(systemRoot, "NetworkDebug", {0, 0, 0}, {9, 16});
  auto& group = panel.AddComponent<engine::UIGroup>();
  group.sortingOrder = 400;  // over everything, the toast included
  group.blocksRaycasts = false;
  group.interactable = false;
  engine::Node& holder = Element(panel, "Lines", {}, {9, 16});
  engine::Node& model = Element(panel, "Line", {0, 7.6f, 0}, {8.6f, 0.3f});
  auto& label = model.AddComponent<engine::Text>();
  label.fontSize = 0.22f;
  model.SetActive(false);
  auto& debug = panel.AddComponent<NetworkDebug>();
  debug.holder = &holder;
  debug.signalStrengthText = &label;
  panel.SetActive(false);
  return debug;
}

}  // namespace app
